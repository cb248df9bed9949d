/*
 * Drives the sound player through its channel rules and compares its bookkeeping with what OpenAL
 * or the streaming player reports. Each test begins with a new game from the fixture, starts
 * sounds on chosen or automatic channels, then applies steps by channel, by sample or by name. The
 * results are read at up to three levels: the player's channel table, the CSound on the channel,
 * and the OpenAL source or streaming player beneath it. The end-of-sound poll is not called
 * directly here, so channels change hands through plays and stops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "Banks/SoundFixtures.h"

namespace {

// Two more than the 32 channels, so handles 32 and 33 are still unplayed when every channel is
// busy. The value is also the handle of the long sound, which follows the tones.
constexpr int kSounds = 34;

// A frame with 34 two-second tones (handles 0 to 33, named "s0" to "s33") and one long sound
// (handle 34, "music") on OpenAL Soft's null back end: what plays keeps playing through a test.
class SoundPlayerTest : public ::testing::Test {
protected:
    // Builds the game anew for each test, so locks, volumes and pauses do not carry over from one
    // test to the next.
    void SetUp() override {
        std::vector<SoundRecord> records;
        std::vector<MarkedSound> marks;
        std::vector<uint8_t> tone = toneWav(2.0, 440, 8000);
        for (int h = 0; h < kSounds; h++) {
            // Each record states its own duration, 2000 plus the handle, so a duration query also
            // tells which sound answered: 2005 can only come from handle 5. The queries return
            // this stated number, not the length of the tone.
            records.push_back(soundRecord(h, tone, 2000 + h, u"s" + utf16(h)));
            marks.push_back({h});
        }
        // The stated 30000 differs from the tone's real 3 seconds on purpose of the checks below:
        // durations come from the record, while positions move within the real data.
        records.push_back(soundRecord(kSounds, toneWav(3.0, 220, 8000), 30000, u"music"));
        marks.push_back({kSounds});
        app = startedGame(soundGame(records, {marks}));
        ASSERT_NE(app, nullptr);
        player = app->soundPlayer.get();
    }
    // Widens the number's characters one by one. That is enough because to_string gives plain
    // ASCII digits here: 12 becomes u"12".
    static std::u16string utf16(int n) {
        std::u16string s;
        for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
        return s;
    }
    // The handle on each occupied channel.
    std::map<int, int> occupied() const {
        // Free channels are left out of the map, so an equality check against it also proves that
        // no other channel is taken.
        std::map<int, int> out;
        for (int c = 0; c < CSoundPlayer::NCHANNELS; c++)
            if (player->channels[c] != nullptr) out[c] = player->channels[c]->handle;
        return out;
    }
    CSound* sound(int handle) { return app->soundBank->getSoundFromHandle(static_cast<int16_t>(handle)); }

    std::unique_ptr<CRunApp> app;
    // Borrowed from app, which owns it. A test that replaces app must fetch this pointer again
    // before using it.
    CSoundPlayer* player = nullptr;
};

// Runs a table of short play sequences and compares the whole channel table after each one. The
// cases share one game, so the loop below puts the player back to a known state before each case.
TEST_F(SoundPlayerTest, PlayRules) {
    struct Case {
        const char* name;
        std::function<void(CSoundPlayer&)> plays;
        std::map<int, int> channels;  // channel -> handle
    };
    // In the case of the moving sound, handle 0 first takes channel 5. The automatic play then
    // stops it there and puts it on channel 0, the first free one, so the map holds {0, 0} and
    // nothing on 5. With multiple sounds off, the requested channel 9 is ignored and both plays
    // compete for channel 0.
    const Case cases[] = {
        {"automatic plays take the first free channels", [](CSoundPlayer& p) { p.play(0, 1, -1, false); p.play(1, 1, -1, false); },
         {{0, 0}, {1, 1}}},
        {"a play by number takes that channel", [](CSoundPlayer& p) { p.play(2, 1, 17, false); }, {{17, 2}}},
        {"a playing sound moves to the new channel", [](CSoundPlayer& p) { p.play(0, 1, 5, false); p.play(0, 1, -1, false); },
         {{0, 0}}},
        {"an uninterruptible playing sound ignores a new play", [](CSoundPlayer& p) { p.play(0, 1, 5, true); p.play(0, 1, 2, false); },
         {{5, 0}}},
        {"another sound on the channel is replaced", [](CSoundPlayer& p) { p.play(0, 1, 3, false); p.play(1, 1, 3, false); },
         {{3, 1}}},
        {"an uninterruptible sound keeps its channel", [](CSoundPlayer& p) { p.play(0, 1, 3, true); p.play(1, 1, 3, false); },
         {{3, 0}}},
        {"a channel above 31 plays nothing", [](CSoundPlayer& p) { p.play(0, 1, 32, false); }, {}},
        {"an unknown handle plays nothing", [](CSoundPlayer& p) { p.play(99, 1, -1, false); p.play(-1, 1, 0, false); }, {}},
        {"locks steer only the automatic choice",
         [](CSoundPlayer& p) { p.lockChannel(0); p.lockChannel(1); p.play(0, 1, -1, false); p.play(1, 1, 1, false); },
         {{1, 1}, {2, 0}}},
        {"reset unlocks every channel", [](CSoundPlayer& p) { p.lockChannel(0); p.reset(); p.play(0, 1, -1, false); }, {{0, 0}}},
        {"with multiple sounds off the second play replaces the first on channel 0",
         [](CSoundPlayer& p) { p.setMultipleSounds(false); p.play(0, 1, 9, false); p.play(1, 1, -1, false); }, {{0, 1}}},
        {"with multiple sounds off an uninterruptible first play blocks the second",
         [](CSoundPlayer& p) { p.setMultipleSounds(false); p.play(0, 1, 9, true); p.play(1, 1, -1, false); }, {{0, 0}}},
        {"sounds turned off stop and play nothing",
         [](CSoundPlayer& p) { p.play(0, 1, -1, false); p.setOnOff(false); p.play(1, 1, -1, false); }, {}},
        {"stopping by sample, by channel and all",
         [](CSoundPlayer& p) {
             // Fills channels 0 to 3 with the handles of the same numbers. Stopping sample 1 and
             // channel 2 then leaves {0, 0} and {3, 3}.
             for (int h = 0; h < 4; h++) p.play(static_cast<int16_t>(h), 1, -1, false);
             p.stopSample(1);
             p.stopChannel(2);
             // Channel numbers just outside 0 to 31 must stop nothing; in particular, -1 does not
             // mean all channels here.
             p.stopChannel(-1);
             p.stopChannel(32);
         },
         {{0, 0}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopping has to remove uninterruptible sounds as well, or one left by an earlier case
        // would block the next. The reset then drops the locks, and the two setters undo the cases
        // that switched multiple sounds or all sound off.
        player->stopAllSounds();
        player->reset();
        player->setMultipleSounds(true);
        player->setOnOff(true);
        c.plays(*player);
        EXPECT_EQ(occupied(), c.channels);
        // The OpenAL slot is expected to have the channel's own number, so the same index serves
        // the channel table, pSounds and the source.
        for (const auto& [channel, handle] : c.channels) {
            EXPECT_TRUE(player->isChannelPlaying(channel));
            EXPECT_EQ(app->ALPlayer->pSounds[channel], sound(handle));
            EXPECT_EQ(sourceState(*app->ALPlayer, channel), AL_PLAYING);
        }
    }
    player->stopAllSounds();
    EXPECT_TRUE(occupied().empty());
    EXPECT_FALSE(player->isSoundPlaying());
}

// Channels 0 to 31 hold handles 0 to 31, with 4 uninterruptible and 7 locked. The automatic play
// of 32 finds no free channel: it clears the other 30 but does not start itself. Only the next
// automatic play, of 33, benefits and takes channel 0.
TEST_F(SoundPlayerTest, WithEveryChannelBusyAnAutomaticPlayStopsTheInterruptibleUnlockedSoundsAndPlaysNothing) {
    for (int c = 0; c < CSoundPlayer::NCHANNELS; c++) player->play(static_cast<int16_t>(c), 1, c, c == 4);
    // Locked after the plays: a lock does not stop the sound already there, it only keeps the
    // automatic choice away from the channel.
    player->lockChannel(7);
    player->play(32, 1, -1, false);
    EXPECT_EQ(occupied(), (std::map<int, int>{{4, 4}, {7, 7}}));
    EXPECT_FALSE(player->isSamplePlaying(32));
    EXPECT_FALSE(sound(9)->bUninterruptible);
    EXPECT_FALSE(sound(9)->bPlaying);
    // Stopping also gives up the OpenAL source: the slot holds 0 instead of a source name.
    EXPECT_EQ(app->ALPlayer->pSources[9], 0u);
    player->play(33, 1, -1, false);
    EXPECT_EQ(occupied(), (std::map<int, int>{{0, 33}, {4, 4}, {7, 7}}));
}

TEST_F(SoundPlayerTest, VolumesAndFrequenciesByChannel) {
    // The main volume must come first, because setting it overwrites the volume of each channel.
    // Set the other way round, channel 3 would lose its 30.
    player->setMainVolume(70);
    // Channel 3 is still free here. The value waits in the channel and is used by the play by
    // number below.
    player->setVolumeChannel(3, 30);
    player->play(0, 1, -1, false);  // automatic: the main volume
    player->play(1, 1, 3, false);   // by number: the channel's volume
    EXPECT_EQ(player->getVolumeChannel(0), 70);
    EXPECT_EQ(player->getVolumeChannel(3), 30);
    EXPECT_FLOAT_EQ(sourceGain(*app->ALPlayer, 0), 0.7f);
    EXPECT_FLOAT_EQ(sourceGain(*app->ALPlayer, 3), 0.3f);
    // The query answers 0 for a channel without a sound, although a volume is stored for it.
    EXPECT_EQ(player->getVolumeChannel(5), 0);  // free

    struct Volume {
        int32_t given, stored;
    };
    // Volumes are held within 0 to 100, and the gain is the volume over 100: 150 is stored as 100
    // and gives 1.0, -20 gives 0, 45 gives 0.45.
    for (Volume v : {Volume{150, 100}, Volume{-20, 0}, Volume{45, 45}}) {
        player->setVolumeChannel(3, v.given);
        EXPECT_EQ(player->getVolumeChannel(3), v.stored);
        EXPECT_FLOAT_EQ(sourceGain(*app->ALPlayer, 3), v.stored / 100.0f);
        EXPECT_EQ(sound(1)->getVolume(), v.stored);
    }

    struct Frequency {
        int32_t given;
        float pitch;
    };
    // The pitch is the frequency over 42000, so 84000 doubles it and 21000 halves it. Zero and
    // negative values mean the sound's own rate, pitch 1. Frequencies stop at 100000, so 500000
    // gives about 2.38.
    for (Frequency f : {Frequency{84000, 2.0f}, Frequency{0, 1.0f}, Frequency{21000, 0.5f}, Frequency{-5, 1.0f},
                        Frequency{500000, 100000.0f / 42000.0f}}) {
        SCOPED_TRACE(f.given);
        EXPECT_FLOAT_EQ(CSoundPlayer::pitchOf(f.given), f.pitch);
        player->setFreqChannel(3, f.given);
        float pitch = 0;
        alGetSourcef(app->ALPlayer->pSources[3], AL_PITCH, &pitch);
        EXPECT_FLOAT_EQ(pitch, f.pitch);
        // A frequency change leaves the volume alone; 45 is the last value of the loop above.
        EXPECT_EQ(player->getVolumeChannel(3), 45);
    }

    // Clamped like a channel's volume, then copied over the channels: the 45 of channel 3 is lost
    // and both playing sources follow at once.
    player->setMainVolume(150);
    EXPECT_EQ(player->getMainVolume(), 100);
    for (int c = 0; c < CSoundPlayer::NCHANNELS; c++) EXPECT_EQ(player->volumes[c], 100);
    EXPECT_FLOAT_EQ(sourceGain(*app->ALPlayer, 0), 1.0f);
    EXPECT_FLOAT_EQ(sourceGain(*app->ALPlayer, 3), 1.0f);
}

TEST_F(SoundPlayerTest, ChannelQueriesAndStepsAcceptChannelsFrom0To31Only) {
    player->play(5, 1, 0, false);
    player->play(kSounds, 1, 31, false);
    EXPECT_TRUE(player->isChannelPlaying(0));
    EXPECT_TRUE(player->isChannelPlaying(31));
    EXPECT_EQ(player->getDurationChannel(0), 2005);
    EXPECT_EQ(player->getDurationChannel(31), 30000);
    // The first three numbers are out of range, while 1 is a valid channel with no sound. Both
    // kinds must ignore the steps and answer false or 0.
    for (int c : {-1, 32, 1000, 1}) {
        SCOPED_TRACE(c);
        player->pauseChannel(c);
        player->setVolumeChannel(c, 10);
        player->setFreqChannel(c, 1000);
        player->setPositionChannel(c, 0);
        player->lockChannel(c);
        EXPECT_FALSE(player->isChannelPlaying(c));
        EXPECT_FALSE(player->isChannelPaused(c));
        EXPECT_EQ(player->getVolumeChannel(c), 0);
        EXPECT_EQ(player->getDurationChannel(c), 0);
        EXPECT_EQ(player->getPositionChannel(c), 0);
    }
    // A pause aimed at a bad or free channel must not mark a slot, since a sound that later took
    // the slot could look paused.
    EXPECT_EQ(std::count(app->ALPlayer->bPaused.begin(), app->ALPlayer->bPaused.end(), true), 0);
    player->pauseChannel(0);
    EXPECT_TRUE(player->isChannelPaused(0));
    EXPECT_EQ(sourceState(*app->ALPlayer, 0), AL_PAUSED);
    player->resumeChannel(0);
    EXPECT_FALSE(player->isChannelPaused(0));
    EXPECT_EQ(sourceState(*app->ALPlayer, 0), AL_PLAYING);
    player->pauseChannel(31);
    EXPECT_TRUE(player->isChannelPaused(31));
    // The long sound on channel 31 has no OpenAL slot to look at, so its pause is checked on its
    // own streaming player.
    EXPECT_FALSE(sound(kSounds)->AVPlayer->isPlaying());
    player->resumeChannel(31);
    EXPECT_TRUE(sound(kSounds)->AVPlayer->isPlaying());
}

TEST_F(SoundPlayerTest, StepsAndQueriesBySampleAndByName) {
    player->play(2, 1, 4, false);
    player->play(kSounds, 1, 6, false);
    player->setVolumeSample(2, 40);
    EXPECT_EQ(player->getVolumeChannel(4), 40);
    EXPECT_FLOAT_EQ(sourceGain(*app->ALPlayer, 4), 0.4f);
    // 63000 over 42000 gives a pitch of 1.5.
    player->setFreqSample(2, 63000);
    float pitch = 0;
    alGetSourcef(app->ALPlayer->pSources[4], AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 1.5f);

    player->pauseSample(2);
    EXPECT_TRUE(player->isSamplePaused(2));
    EXPECT_TRUE(player->isSamplePlaying(2));  // paused is still playing
    player->resumeSample(2);
    EXPECT_FALSE(player->isSamplePaused(2));
    EXPECT_FALSE(player->isSamplePaused(3));  // on no channel
    EXPECT_FALSE(player->isSamplePlaying(3));

    // Positions are in milliseconds, so 1500 is the middle of the 3-second tone. The tolerance of
    // 1 leaves room for rounding.
    player->setPositionSample(kSounds, 1500);
    EXPECT_NEAR(player->getPositionSample(kSounds), 1500, 1);
    EXPECT_EQ(player->getPositionSample(2), 0);  // OpenAL sounds have no position
    EXPECT_EQ(player->getPositionSample(3), 0);

    EXPECT_EQ(player->getChannel(u"s2"), 4);
    EXPECT_EQ(player->getChannel(u"music"), 6);
    // Names are compared with their case, and a sound that exists but is on no channel is not
    // found either: both give -1, since 0 would be a real channel.
    EXPECT_EQ(player->getChannel(u"MUSIC"), -1);
    EXPECT_EQ(player->getChannel(u"s3"), -1);
    EXPECT_EQ(player->getSampleVolume(u"s2"), 40);
    EXPECT_EQ(player->getSampleDuration(u"s2"), 2002);
    EXPECT_NEAR(player->getSamplePosition(u"music"), 1500, 1);
    for (const char16_t* absent : {u"s3", u""}) {
        EXPECT_EQ(player->getSampleVolume(absent), 0);
        EXPECT_EQ(player->getSampleDuration(absent), 0);
        EXPECT_EQ(player->getSamplePosition(absent), 0);
    }
}

// A sound paused by an action stays paused when the game pauses and resumes; the others follow the
// game. The run pauses and resumes the application's own sample player.
TEST_F(SoundPlayerTest, TheGamesPauseLeavesASoundPausedByAnActionPaused) {
    player->play(0, 1, -1, false);
    player->play(1, 1, -1, false);
    player->play(kSounds, 1, -1, false);
    player->pauseSample(0);
    app->run->pause();
    // While the game is paused all three sounds answer the same, so this query cannot tell the two
    // kinds of pause apart. The difference shows only after the resume.
    for (int h : {0, 1, kSounds}) EXPECT_TRUE(player->isSamplePaused(static_cast<int16_t>(h)));
    EXPECT_FALSE(sound(kSounds)->AVPlayer->isPlaying());
    app->run->resume();
    EXPECT_TRUE(player->isSamplePaused(0));
    EXPECT_FALSE(player->isSamplePaused(1));
    EXPECT_FALSE(player->isSamplePaused(kSounds));
    EXPECT_TRUE(sound(kSounds)->AVPlayer->isPlaying());
    EXPECT_EQ(sourceState(*app->ALPlayer, 0), AL_PAUSED);
    EXPECT_EQ(sourceState(*app->ALPlayer, 1), AL_PLAYING);
    player->resumeSample(0);
    EXPECT_FALSE(player->isSamplePaused(0));
    EXPECT_EQ(sourceState(*app->ALPlayer, 0), AL_PLAYING);

    // Paused by the game and resumed by an action: the pause is over.
    player->pause(true);
    // The flag is true for the game's pause and false for an action's. An action's resume ends the
    // game's pause too, whereas above the game's resume left the action's pause in place.
    player->resume(false);
    EXPECT_FALSE(player->isSamplePaused(1));
}

// A failed OpenAL play leaves slot -1: the steps on that channel reach no slot.
TEST_F(SoundPlayerTest, StepsOnASilentSoundReachNoSlot) {
    AppDescription d = soundGame({soundRecord(0, soundfile::noise(256)), soundRecord(1, toneWav(2.0, 440, 8000))}, {{{0}, {1}}});
    // Replaces the fixture's game, which destroys the old player, so the pointer has to be fetched
    // again before the first play.
    app = startedGame(d);
    ASSERT_NE(app, nullptr);
    player = app->soundPlayer.get();
    // The audible sound takes slot 0 as a witness: a step on channel 2 that went astray would show
    // in its gain, pause or state.
    player->play(1, 1, 0, false);
    player->play(0, 1, 2, false);
    // The rest of the test means something only if the play really failed, hence the stop here
    // when it did not.
    ASSERT_EQ(sound(0)->nSound, -1);
    player->setVolumeChannel(2, 10);
    player->setFreqChannel(2, 84000);
    player->setPositionChannel(2, 0);
    player->pauseChannel(2);
    EXPECT_EQ(std::count(app->ALPlayer->bPaused.begin(), app->ALPlayer->bPaused.end(), true), 0);
    player->resumeChannel(2);
    player->stopChannel(2);
    EXPECT_FLOAT_EQ(sourceGain(*app->ALPlayer, 0), 1.0f);
    EXPECT_EQ(sourceState(*app->ALPlayer, 0), AL_PLAYING);
    EXPECT_TRUE(player->isChannelPlaying(0));
}

}  // namespace
