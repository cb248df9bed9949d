// The video object in a launched game on a manual run clock: its states and times, start, end and
// set times, seeking, repeat, the whole-window video that pauses the game, the names it plays, the
// media it cannot play, and its events.
#include <gtest/gtest.h>

#include "AudioDevice.h"
#include "CCndExtension.h"
#include "CFile.h"
#include "Extensions/Widgets/VideoFixture.h"
#include "Support/LogCapture.h"

namespace videotest {
namespace {

// Runs a small game around one video object and checks it step by step. A test fills a block,
// builds a VideoGame from it, calls start, and only then asks for the object, whose moviePlayer
// holds the state and time while its view holds the place on the window. Time moves by step and
// steps alone: 20 ms a step unless a second argument gives another length. A game's first update
// just reads the clock, so five steps after start make 80 ms of playing. Answers come straight
// from the object through expression and condition, or from board values that the game's own
// events wrote.
gvdwriter::VideoBlock clipBlock(int32_t flags, std::u16string url = u"clip.mkv") {
    gvdwriter::VideoBlock b;
    b.width = 64;
    b.height = 48;
    b.flags = flags;
    b.url = std::move(url);
    return b;
}

TEST(VideoObject, PlaysOnTheRunClockToItsEnd) {
    VideoGame g(clipBlock(CRuniOSVideo::FLAG_AUTOPLAY));
    g.start();
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->moviePlayer, nullptr);
    g.step();
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_DURATION), 2000);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_PLAYABLE), 2000) << "a file is playable whole";
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_STATE), CMoviePlayer::PLAYING);
    EXPECT_TRUE(v->condition(CRuniOSVideo::CND_PLAYING, nullptr));
    EXPECT_FALSE(v->condition(CRuniOSVideo::CND_STOPPED, nullptr));
    g.steps(25);
    // The step before these 25 only read the clock, so they give 25 x 20 = 500 ms. The 15 steps of
    // 40 ms that follow add 600 and reach 1100, in the clip's blue part.
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 500);
    EXPECT_TRUE(nearColour(middleColour(v->moviePlayer->picture()), RED));
    g.steps(15, 40);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 1100);
    EXPECT_TRUE(nearColour(middleColour(v->moviePlayer->picture()), BLUE));
    // This overshoots on purpose: 1100 + 25 x 40 = 2100, past the 2000 ms of the clip. The time
    // must be held at 2000 and the finish counted once, although steps may still follow the end.
    g.steps(25, 40);
    // The end: stopped on the last picture, the player kept (no whole-window flag).
    EXPECT_EQ(v->finishedCount, 1);
    EXPECT_EQ(v->lastFinish, CMoviePlayer::Finish::Ended);
    EXPECT_NE(v->moviePlayer, nullptr);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_STATE), CMoviePlayer::STOPPED);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 2000);
    EXPECT_TRUE(v->condition(CRuniOSVideo::CND_STOPPED, nullptr));
    EXPECT_TRUE(nearColour(middleColour(v->moviePlayer->picture()), BLUE));
    // Playing again starts over.
    v->moviePlayer->play();
    g.step();
    // The clock was read long before, so this step counts in full. An answer of 20 means that play
    // went back to 0 first and did not go on from 2000.
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 20);
}

TEST(VideoObject, WithoutAutoplayItStopsOnTheFirstPicture) {
    VideoGame g(clipBlock(0));
    g.start();
    g.steps(10);
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->moviePlayer, nullptr);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_STATE), CMoviePlayer::STOPPED);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 0);
    // A picture version above 0 shows that a picture was fetched although playback was never asked
    // for; the time stays at 0 through the ten steps.
    EXPECT_GT(v->moviePlayer->pictureVersion(), 0u);
    EXPECT_TRUE(nearColour(middleColour(v->moviePlayer->picture()), RED));
    // Play, pause (time held), play again, stop (back to the start).
    v->moviePlayer->play();
    g.steps(10);
    // All ten steps count here, 10 x 20 = 200, because the clock was already read while the player
    // stood stopped.
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 200);
    v->moviePlayer->pause();
    g.steps(10);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 200);
    EXPECT_TRUE(v->condition(CRuniOSVideo::CND_PAUSED, nullptr));
    v->moviePlayer->stop();
    g.step();
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 0);
    EXPECT_TRUE(v->condition(CRuniOSVideo::CND_STOPPED, nullptr));
    EXPECT_EQ(v->finishedCount, 0) << "stopping is no end of playback";
    // State 3 and condition 3 never hold.
    EXPECT_FALSE(v->condition(CRuniOSVideo::CND_WIRELESS, nullptr));
}

// Value 0 of the board: the time; value 1: the state; value 2: the duration (every tick).
EventProgramWriter readingProgram(std::vector<EventRecord> once) {
    EventProgramWriter w = videoProgram();
    // With an empty list no such event is written, so a test can have the readings alone.
    if (!once.empty()) w.event({videoOnce()}, std::move(once));
    w.event({videoAlways()}, {videoSetValue(0, videoExpression(CRuniOSVideo::EXP_TIME)),
                              videoSetValue(1, videoExpression(CRuniOSVideo::EXP_STATE)),
                              videoSetValue(2, videoExpression(CRuniOSVideo::EXP_DURATION))});
    return w;
}

TEST(VideoObject, AStartTimeSetBeforeTheFirstPlayIsWherePlaybackStartsAndRepeats) {
    // No name in the block: no player until action 0, after actions 1, 2 and 3.
    VideoGame g(clipBlock(CRuniOSVideo::FLAG_AUTOPLAY, u""),
                readingProgram({videoAction(CRuniOSVideo::ACT_SETSTART, {videoInt(1200)}),
                                videoAction(CRuniOSVideo::ACT_SETEND, {videoInt(1500)}),
                                videoAction(CRuniOSVideo::ACT_REPEAT, {videoInt(1)}),
                                videoAction(CRuniOSVideo::ACT_PLAYFILE, {videoText(u"clip.mkv")})}));
    g.start();
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->initialPlayback, 1200);
    EXPECT_EQ(v->endPlayback, 1500);
    EXPECT_NE(v->flags & CRuniOSVideo::FLAG_REPEAT, 0);
    ASSERT_NE(v->moviePlayer, nullptr);
    g.step();
    // The first update reads the clock without moving the time, so the start time itself is seen.
    // Ten steps later it is 1200 + 200 = 1400, and five more reach the end time of 1500, where the
    // same tick already answers 1200 again.
    EXPECT_EQ(g.value(0), 1200);
    EXPECT_TRUE(nearColour(middleColour(v->moviePlayer->picture()), BLUE));
    g.steps(10);
    EXPECT_EQ(g.value(0), 1400);
    // At the end time it starts again from the start time, still playing.
    g.steps(5);
    EXPECT_EQ(g.value(0), 1200);
    EXPECT_EQ(g.value(1), CMoviePlayer::PLAYING);
    EXPECT_EQ(v->finishedCount, 0);
    // Without repeat the end time ends playback.
    v->action(CRuniOSVideo::ACT_REPEAT, nullptr);  // no reader: nothing happens
    EXPECT_TRUE(v->moviePlayer->repeats());
    v->moviePlayer->setRepeat(false);
    // From 1200, fifteen steps reach 1500 and the sixteenth would give 1520. The time stays at the
    // end time that was set, well short of the clip's own 2000.
    g.steps(16);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 1500);
    EXPECT_EQ(v->lastFinish, CMoviePlayer::Finish::Ended);
}

TEST(VideoObject, SeekingScansAtFourTimesTheClockAndTimeNeverAnswersBelowZero) {
    VideoGame g(clipBlock(CRuniOSVideo::FLAG_AUTOPLAY));
    g.start();
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->moviePlayer, nullptr);
    g.steps(5);
    // The reference stays valid to the end of the test because, without the whole-window flag, the
    // end of playback keeps the player.
    CMoviePlayer& p = *v->moviePlayer;
    p.beginSeekingForward();
    g.steps(10);
    EXPECT_EQ(p.state(), CMoviePlayer::SEEKING_FORWARD);
    // The first update only reads the clock: 4 ticks of playing, then 10 of seeking.
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 80 + 800);
    p.beginSeekingBackward();
    g.steps(5);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_STATE), CMoviePlayer::SEEKING_BACKWARD);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 880 - 400);
    EXPECT_TRUE(nearColour(middleColour(p.picture()), RED));
    g.steps(20);
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 0) << "past the start";
    // Seeking ends in the state it began in; the time is set directly too.
    p.endSeeking();
    // Backward seeking began while forward seeking was still on, yet the state returned to is
    // PLAYING. The state kept is the one from before the first seek, not the seek that was
    // replaced.
    EXPECT_EQ(p.state(), CMoviePlayer::PLAYING);
    p.setCurrentTime(1.5);
    g.step();
    // setCurrentTime takes seconds and the expression answers milliseconds: 1.5 becomes 1500, and
    // the step adds 20.
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 1520);
    EXPECT_TRUE(nearColour(middleColour(p.picture()), BLUE));
    p.pause();
    p.beginSeekingForward();
    g.steps(3);
    p.endSeeking();
    EXPECT_EQ(p.state(), CMoviePlayer::PAUSED);
    // Seeking forward past the end ends playback.
    p.beginSeekingForward();
    // The three paused seeking steps above led from 1520 to 1760. At 80 ms a step the end at 2000
    // is three steps away, so ten are more than enough, and seeking out of a pause ends playback
    // just as playing does.
    g.steps(10);
    EXPECT_EQ(v->lastFinish, CMoviePlayer::Finish::Ended);
}

TEST(VideoObject, AWholeWindowVideoPausesTheGameUntilItEnds) {
    VideoGame g(clipBlock(CRuniOSVideo::FLAG_AUTOPLAY | CRuniOSVideo::FLAG_FULLWINDOW), readingProgram({}));
    g.start();
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->moviePlayer, nullptr);
    // Made as the frame starts, whose start clears the pause counter: the pause comes with the
    // first tick.
    g.step();
    EXPECT_EQ(g.run()->rh2PauseCompteur, 1);
    EXPECT_EQ(v->view.frame[0], 0);
    EXPECT_EQ(v->view.frame[2], g.app->gaCxWin);
    EXPECT_EQ(v->view.frame[3], g.app->gaCyWin);
    // The paused game runs no events, but the video plays on.
    g.steps(50);
    // The time is asked of the object directly. The board values would be stale here, since the
    // event that writes them does not run while the game is paused.
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 1000);
    g.steps(50);
    EXPECT_EQ(v->lastFinish, CMoviePlayer::Finish::Ended);
    EXPECT_EQ(v->moviePlayer, nullptr) << "the end removes the player";
    EXPECT_FALSE(g.app->host->controlLayer()->contains(&v->view));
    EXPECT_EQ(g.run()->rh2PauseCompteur, 0);
    // The pause was lifted during the last tick, so one more is run for the events to write the
    // board values again.
    g.step();
    EXPECT_EQ(g.value(1), 0) << "no player: the expressions answer 0";
}

TEST(VideoObject, DestroyedEarlyAWholeWindowVideoLeavesTheGamePaused) {
    VideoGame g(clipBlock(CRuniOSVideo::FLAG_AUTOPLAY | CRuniOSVideo::FLAG_FULLWINDOW));
    g.start();
    g.steps(5);
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    // The number is read before the object goes. After destroy_List the old pointer is not used
    // again, and the object is looked up anew through the game.
    g.run()->destroy_Add(v->ho->hoNumber);
    g.run()->destroy_List();
    g.step();
    EXPECT_EQ(g.video(), nullptr);
    // In the test above it is the end of playback that takes the counter back to 0. Here playback
    // is cut off before its end, so the counter keeps its 1, while the view does leave the control
    // layer.
    EXPECT_EQ(g.run()->rh2PauseCompteur, 1);
    EXPECT_TRUE(g.view->controls.controls().empty());
}

TEST(VideoObject, ASecondPlayKeepsThePlayerItsPlaceAndItsPicture) {
    VideoGame g(clipBlock(CRuniOSVideo::FLAG_AUTOPLAY));
    std::string error;
    gvdwriter::VideoClip other = testClip();
    other.colours = {0x00FF00};
    ASSERT_TRUE(other.write(g.tmp.file("green.mkv"), &error)) << error;
    g.start();
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    g.steps(10);
    // The raw pointer is kept to compare identities: startVideo must load the new name into this
    // player and not make another.
    CMoviePlayer* first = v->moviePlayer.get();
    ASSERT_NE(first, nullptr);
    const double frame[4] = {v->view.frame[0], v->view.frame[1], v->view.frame[2], v->view.frame[3]};
    v->url = u"green.mkv";
    v->startVideo();
    EXPECT_EQ(v->moviePlayer.get(), first);
    EXPECT_TRUE(nearColour(middleColour(first->picture()), RED)) << "the picture stays until the new one comes";
    g.step();
    EXPECT_TRUE(nearColour(middleColour(first->picture()), 0x00FF00));
    // The old clip stood at 9 x 20 = 180 ms after its ten steps. An answer of 20 shows that the
    // new clip did not take over that time.
    EXPECT_EQ(g.expression(CRuniOSVideo::EXP_TIME), 20) << "from the start";
    for (int k = 0; k < 4; k++) EXPECT_EQ(v->view.frame[k], frame[k]);
}

TEST(VideoObject, NamesAreAddressesOrBundleFiles) {
    VideoGame g(clipBlock(0, u""));
    g.start();
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    struct Case {
        std::u16string text;
        bool plays, address;
        const char* logged;  // the log line, or null for none
    } cases[] = {
        {u"clip.mkv", true, false, nullptr},
        {u"HTTP://example.invalid/clip.mkv", true, true, nullptr},
        {u"hTtP://example.invalid/a", true, true, nullptr},
        {u"http://", false, false, nullptr},  // no point: no log line either
        {u"http://.mkv", true, true, nullptr},
        {u"https://example.invalid/clip.mkv", false, false,
         "The video file https://example.invalid/clip.mkv was not found"},
        {u"http://bad address.mkv", false, false, "The video file http://bad address.mkv was not found"},
        {u"clip.mkv.old", false, false, "The video file clip.mkv.old was not found"},
        {u"missing.mkv", false, false, "The video file missing.mkv was not found"},
        {u"clip", false, false, nullptr},
        {u"../clip.mkv", false, false, "The video file ../clip.mkv was not found"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::optional<CRuniOSVideo::Resolved> r = v->getURL(c.text);
        // Taking each 16-bit unit as one char is enough because the names in the table are plain
        // ASCII.
        const std::string text(c.text.begin(), c.text.end());
        EXPECT_EQ(r.has_value(), c.plays) << text;
        if (r) {
            EXPECT_EQ(r->address, c.address) << text;
            // An address comes back exactly as written, capitals included, while a file name
            // becomes the full path in the game's folder.
            EXPECT_EQ(r->name, c.address ? text : g.tmp.file("clip.mkv")) << text;
        }
        if (c.logged != nullptr)
            EXPECT_EQ(log.lines, std::vector<std::string>{c.logged}) << text;
        else
            EXPECT_TRUE(log.lines.empty()) << text;
    }
    // Nothing to play: no player is made.
    v->url = u"missing.mkv";
    v->startVideo();
    EXPECT_EQ(v->moviePlayer, nullptr);
    EXPECT_TRUE(v->condition(CRuniOSVideo::CND_STOPPED, nullptr));
    v->moviePlayer.reset();
}

TEST(VideoObject, MediaItCannotPlayEndsPlaybackAsAnError) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t flags;
    } cases[] = {
        {"noise", std::vector<uint8_t>(2048, 0xA7), CRuniOSVideo::FLAG_AUTOPLAY},
        {"an empty file", {}, 0},
        {"noise in the whole window", std::vector<uint8_t>(64, 0x1A),
         CRuniOSVideo::FLAG_AUTOPLAY | CRuniOSVideo::FLAG_FULLWINDOW},
    };
    // The game is built anew for each kind of bytes, which are put in place of the clip. The empty
    // file has no autoplay flag and still ends as an error, because the first picture is fetched
    // even for a video that does not play.
    for (const Case& c : cases) {
        VideoGame g(clipBlock(c.flags), videoProgram(), &c.bytes);
        g.start();
        CRuniOSVideo* v = g.video();
        ASSERT_NE(v, nullptr) << c.what;
        g.steps(3);
        EXPECT_EQ(v->lastFinish, CMoviePlayer::Finish::Error) << c.what;
        EXPECT_EQ(v->finishedCount, 1) << c.what;
        // The whole-window case has lost its player by now, and the expression then answers 0,
        // which must equal STOPPED for this to hold. The same case needs the check of the player
        // pointer below.
        EXPECT_EQ(g.expression(CRuniOSVideo::EXP_STATE), CMoviePlayer::STOPPED) << c.what;
        EXPECT_EQ(g.run()->rh2PauseCompteur, 0) << c.what << ": the game goes on";
        // Asked to play, pause or seek afterwards, it stays stopped: there is nothing to move.
        if (CMoviePlayer* p = v->moviePlayer.get()) {
            p->beginSeekingBackward();
            p->beginSeekingForward();
            p->pause();
            p->play();
            g.steps(1);
            EXPECT_EQ(p->state(), CMoviePlayer::STOPPED) << c.what;
        }
    }
}

TEST(VideoObject, BlocksCutShortReadZeros) {
    for (size_t length : {0u, 6u, 13u}) {
        gvdwriter::VideoBlock b = clipBlock(CRuniOSVideo::FLAG_FULLWINDOW | CRuniOSVideo::FLAG_AUTOPLAY);
        std::vector<uint8_t> bytes = b.bytes(true);
        bytes.resize(length);
        CRuniOSVideo v;
        std::unique_ptr<CFile> file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        file->setUnicode(true);
        v.createRunObject(file.get(), nullptr, 0);
        // The flags are complete once 12 bytes are there. A length of 6 therefore reads them as 0,
        // while 13 keeps both flags but loses the name, and autoplay without a name makes no
        // player.
        EXPECT_EQ(v.flags, length >= 12 ? b.flags : 0) << length;
        EXPECT_EQ(v.url, u"") << length;
        EXPECT_EQ(v.moviePlayer, nullptr) << length;
        EXPECT_EQ(v.initialPlayback, -1);
    }
}

}  // namespace
}  // namespace videotest
