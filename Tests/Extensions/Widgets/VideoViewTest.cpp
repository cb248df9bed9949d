// The movie view: the picture in each scaling mode, cut to the view, and the control bar, drawn on
// both back ends and read back; the view over its object in the run view, following it; its
// controls under scripted touches; and the sound, heard on a loopback device while the game is
// paused under a whole-window video.
#include <gtest/gtest.h>

#include "Banks/SoundFixtures.h"
#include "CRenderer.h"
#include "CTouch.h"
#include "Display/RendererTestSupport.h"
#include "Extensions/Widgets/VideoFixture.h"
#include "PixelReadback.h"
#include "Support/DrawingContext.h"

namespace videotest {
namespace {

// Checks what the movie view puts on the screen and what it does with touches and sound. The
// MovieViewDraw tests draw a bare view with a hand-driven player on a headless renderer; the
// MovieViewInTheGame tests run a whole game and read its captured frames, its player or the
// loopback sound. Colours are compared as 0xRRGGBB. The renderer must be flushed before its pixels
// are read, and a failed read gives 0xFFFFFFFF, which no real pixel can equal because its top byte
// would be 0.
uint32_t pixelAt(CRenderer& r, int x, int y) {
    r.flush();
    std::vector<uint8_t> p = platform::readPixelsRGBA(x, y, 1, 1, r.currentHeight);
    return p.size() < 4 ? 0xFFFFFFFFu : static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
}

// The parameter is handed to the renderer and chooses the back end: true for ES 1, false for ES 2.
class MovieViewDraw : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(GetParam(), 128, 96);
        if (!h->renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context of this kind can be created here");
        std::string error;
        ASSERT_TRUE(testClip().write(tmp.file("clip.mkv"), &error)) << error;
        player.setContent(tmp.file("clip.mkv"), false);
        // No time passes in this update, yet it brings the first picture, which the drawing tests
        // need before they start.
        player.update(0);
        ASSERT_FALSE(player.picture().rgba.empty());
        view.player = &player;
        // Left, top, width and height. The view leaves a margin inside the 128 x 96 surface, so
        // that drawing outside it can be seen.
        view.frame[0] = 10, view.frame[1] = 10, view.frame[2] = 100, view.frame[3] = 60;
    }
    void draw() {
        // The surface is cleared to green, a colour neither the view nor the clip uses: green in a
        // reading means that nothing was drawn there.
        h->renderer->clear(0, 1, 0);
        view.drawControl(*h->renderer);
    }
    PatientPlayer patient;
    // Members are destroyed in reverse order: the view and its texture go while the renderer and
    // the player still exist, and the player goes before the folder that holds its clip.
    TempFolder tmp;
    std::unique_ptr<HeadlessRenderer> h;
    CMoviePlayer player{CMoviePlayer::Settings{}};
    CMovieView view;
};

TEST_P(MovieViewDraw, ThePictureInEachScalingModeStaysInsideTheView) {
    constexpr uint32_t GREEN = 0x00FF00, BLACK = 0x000000;
    struct Case {
        int32_t scaling;
        int32_t rect[4];          // where the picture goes
        uint32_t nearCorner;      // at (12, 12), inside the view
        uint32_t aboveTheView;    // at (50, 5), over a filled picture's top
    } cases[] = {
        {0, {28, 16, 64, 48}, BLACK, GREEN},
        {1, {20, 10, 80, 60}, BLACK, GREEN},
        {2, {10, 3, 100, 75}, RED, GREEN},
        {3, {10, 10, 100, 60}, RED, GREEN},
        {9, {20, 10, 80, 60}, BLACK, GREEN},
    };
    // The picture is 64 x 48 in a view of 100 x 60 at (10, 10). Mode 0 centres it unscaled: left
    // is 10 + (100 - 64) / 2 = 28. Mode 1 takes the smaller scale, 60 / 48 = 1.25, for 80 x 60;
    // mode 2 the larger, 100 / 64, for 100 x 75, whose top of 2.5 rounds to 3. Mode 3 stretches to
    // the view, and the unknown mode 9 acts as mode 1.
    for (const Case& c : cases) {
        view.scaling = c.scaling;
        int32_t r[4];
        CMovieView::pictureRect(c.scaling, view.frame, 64, 48, r);
        for (int k = 0; k < 4; k++) EXPECT_EQ(r[k], c.rect[k]) << "scaling " << c.scaling << " part " << k;
        draw();
        EXPECT_TRUE(nearColour(pixelAt(*h->renderer, 12, 12), c.nearCorner)) << c.scaling;
        EXPECT_TRUE(nearColour(pixelAt(*h->renderer, 60, 40), RED)) << c.scaling;
        // In mode 2 the picture's top is at 3, so row 5 would be red if the drawing were not cut
        // at the view's top of 10.
        EXPECT_EQ(pixelAt(*h->renderer, 50, 5), c.aboveTheView) << c.scaling << ": cut to the view";
        EXPECT_EQ(pixelAt(*h->renderer, 5, 40), GREEN) << c.scaling;
    }
}

TEST_P(MovieViewDraw, ANewPictureIsSentToTheSameTexture) {
    draw();
    EXPECT_EQ(view.texture.uploads, 1);
    EXPECT_EQ(view.texture.getTextureWidth(), 64);
    EXPECT_EQ(view.texture.getTextureHeight(), 64) << "a power of two";
    const int32_t name = view.texture.getTextureID();
    player.setCurrentTime(1.5);
    // The time was set while the player is stopped, so an update of no length is needed to fetch
    // the picture for 1.5 seconds.
    player.update(0);
    draw();
    EXPECT_EQ(view.texture.getTextureID(), name);
    EXPECT_EQ(view.texture.uploads, 2);
    EXPECT_TRUE(nearColour(pixelAt(*h->renderer, 60, 40), BLUE));
    draw();
    EXPECT_EQ(view.texture.uploads, 2) << "the same picture is not sent again";
}

TEST_P(MovieViewDraw, TheControlBarHasDoneOnlyWithFullScreenControls) {
    for (int32_t controls : {0, 1, 2, 3}) {
        view.controls = controls;
        // Stretched, the picture covers the whole view, so without a bar the corner read below is
        // red and not the view's black.
        view.scaling = 3;
        draw();
        const CMovieView::Bar b = view.bar();
        const bool bar = controls == 1 || controls == 2;
        EXPECT_EQ(view.barShown(), bar);
        EXPECT_EQ(b.done[2], controls == 2 ? CMovieView::DONE_WIDTH : 0) << controls;
        // The bar's corner below the play glyph, and the picture above the bar.
        const uint32_t corner = pixelAt(*h->renderer, b.button[0] + 1, 68);
        if (bar)
            EXPECT_EQ(corner, static_cast<uint32_t>(CMovieView::BAR)) << controls;
        else
            EXPECT_TRUE(nearColour(corner, RED)) << controls;
        EXPECT_TRUE(nearColour(pixelAt(*h->renderer, 60, 30), RED)) << controls;
    }
    EXPECT_EQ(CMovieView::timeText(0), u"0:00");
    EXPECT_EQ(CMovieView::timeText(75.9), u"1:15");
    EXPECT_EQ(CMovieView::timeText(-3), u"0:00");
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, MovieViewDraw, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ES1" : "ES2"; });

uint32_t capturedPixel(const CRunView& view, int x, int y) {
    // Four bytes a pixel, rows from the top. The point must lie inside the captured frame, and a
    // frame must have been captured.
    const uint8_t* p = &view.capturedFrame[(static_cast<size_t>(y) * static_cast<size_t>(view.capturedWidth) +
                                            static_cast<size_t>(x)) * 4];
    return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
}

gvdwriter::VideoBlock wideBlock(int32_t flags, int16_t controls) {
    gvdwriter::VideoBlock b;
    b.width = 200;
    b.height = 100;
    b.flags = flags;
    b.controls = controls;
    b.scaling = 3;
    b.url = u"clip.mkv";
    return b;
}

TEST(MovieViewInTheGame, LiesOverItsObjectAndFollowsIt) {
    VideoGame g(wideBlock(0, 0));
    ASSERT_NE(g.view, nullptr);
    g.view->captureFrames = true;
    g.start();
    g.steps(2);
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(g.app->host->controlLayer()->contains(&v->view));
    EXPECT_EQ(v->view.frame[0], 40);
    EXPECT_EQ(v->view.frame[1], 30);
    EXPECT_EQ(v->view.frame[2], 200);
    // The point (20, 20) lies outside the object at (40, 30). Later (50, 40), which the view
    // covered before the move, must show this colour again.
    const uint32_t background = capturedPixel(*g.view, 20, 20);
    EXPECT_TRUE(nearColour(capturedPixel(*g.view, 140, 80), RED));
    v->ho->setX(100);
    v->ho->setY(120);
    g.steps(2);
    EXPECT_EQ(v->oldX, 100);
    EXPECT_EQ(v->view.frame[0], 100);
    EXPECT_EQ(v->view.frame[1], 120);
    EXPECT_TRUE(nearColour(capturedPixel(*g.view, 200, 170), RED));
    EXPECT_EQ(capturedPixel(*g.view, 50, 40), background);
}

CTouch videoTouch(int64_t id, platform::TouchPhase phase, double x, double y) {
    CTouch t;
    t.identifier = id;
    t.phase = phase;
    t.x = x;
    t.y = y;
    return t;
}

TEST(MovieViewInTheGame, ItsControlsTakeTheirTouches) {
    using platform::TouchPhase;
    VideoGame g(wideBlock(CRuniOSVideo::FLAG_AUTOPLAY, 2));
    ASSERT_NE(g.view, nullptr);
    g.start();
    g.step();
    CRuniOSVideo* v = g.video();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->moviePlayer, nullptr);
    const CMovieView::Bar b = v->view.bar();
    // Both touches are queued before one step, so press and release are handled in the same tick.
    // The mouse position is first set to -1, a mark that would be overwritten if the touch reached
    // the game.
    auto tap = [&](int64_t id, const int32_t* part, double dx, double endDx) {
        g.app->mouseX = -1;
        g.view->queueTouch(videoTouch(id, TouchPhase::Began, part[0] + dx, part[1] + 5));
        g.view->queueTouch(videoTouch(id, TouchPhase::Ended, part[0] + endDx, part[1] + 5));
        g.step();
        EXPECT_EQ(g.app->mouseX, -1) << "the game saw no touch";
    };
    tap(1, b.button, 5, 5);
    EXPECT_EQ(v->moviePlayer->state(), CMoviePlayer::PAUSED);
    tap(2, b.button, 5, 200);
    EXPECT_EQ(v->moviePlayer->state(), CMoviePlayer::PAUSED) << "released outside the button";
    tap(3, b.button, 5, 5);
    EXPECT_EQ(v->moviePlayer->state(), CMoviePlayer::PLAYING);
    // Half way along the seek bar: half the duration.
    const double middle = 4 + (b.track[2] - 8) / 2.0;
    tap(4, b.track, middle, middle);
    EXPECT_NEAR(v->moviePlayer->currentMs(), 1020, 25);
    // Done ends playback as an exit; without the whole-window flag the player stays.
    tap(5, b.done, 5, 5);
    g.step();  // the player's next update reports it
    EXPECT_EQ(v->lastFinish, CMoviePlayer::Finish::Exit);
    EXPECT_EQ(v->moviePlayer->state(), CMoviePlayer::STOPPED);
}

TEST(MovieViewInTheGame, TheToneIsHeardWhileTheWholeWindowVideoPausesTheGame) {
    TestAudio audio(TestAudio::Loopback, 22050, 1);
    VideoGame g(wideBlock(CRuniOSVideo::FLAG_AUTOPLAY | CRuniOSVideo::FLAG_FULLWINDOW, 0));
    ASSERT_NE(g.view, nullptr);
    g.start();
    std::vector<int16_t> heard;
    // One step is 20 ms, and 441 samples at 22050 a second are 20 ms too, so sound and clock
    // advance together. The first ten parts are left out while the sound starts; the other fifty
    // make one second. The 1.2 seconds in all stay short of the clip's end, which would lift the
    // pause.
    for (int i = 0; i < 60; i++) {
        g.step();
        std::vector<int16_t> part = audio.render(441);
        if (i >= 10) heard.insert(heard.end(), part.begin(), part.end());
    }
    ASSERT_NE(audio.device, nullptr);
    EXPECT_EQ(g.run()->rh2PauseCompteur, 1) << "the game's sounds are paused, not the video's";
    EXPECT_NEAR(toneOf(heard, 22050), 1000, 30);
    // A sine with a peak of 16383 has an rms of about 11585; half of that is asked for, so silence
    // or a faint remainder fails.
    EXPECT_GT(rms(heard), 0.5 * 16383 / std::sqrt(2.0));
    // Paused, it is silent.
    g.video()->moviePlayer->pause();
    g.step();
    // This part is thrown away, as it may still hold sound queued before the pause.
    audio.render(441);
    std::vector<int16_t> paused;
    for (int i = 0; i < 5; i++) {
        g.step();
        std::vector<int16_t> part = audio.render(441);
        paused.insert(paused.end(), part.begin(), part.end());
    }
    EXPECT_LT(rms(paused), 50);
}

}  // namespace
}  // namespace videotest
