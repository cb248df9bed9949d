// While a capture object lives the run view draws its ticks into two off-screen targets in turn: a
// capture made by the game during a tick is the picture the tick before presented, not the one
// being drawn, through viewport changes and window resizes, on both back ends, with the targets
// drawn into the drawable or not; a back end that cannot draw off screen reads the drawable back.
#include <gtest/gtest.h>

#include <tuple>

#include "CRunView.h"
#include "Device/CRunCapture.h"
#include "ES1Renderer.h"
#include "Extensions/Device/CaptureFixture.h"
#include "PngImage.h"

namespace capturetargets {
namespace {

using namespace capturetest;

// A game that, at every loop, captures the screen into the next file of t01.png, t02.png, ...
CaptureGame capturingEachLoop() {
    CaptureGame g;
    g.captureBlock = gvdwriter::CaptureBlock{u"Documents"}.bytes(true);
    g.events.event({devicetest::once()}, {captureAction(CRunCapture::ACT_SETFILENAME, {devicetest::text(u"t01.png")})});
    g.events.event({devicetest::always()},
                   {captureAction(CRunCapture::ACT_SCREEN), captureAction(CRunCapture::ACT_NEXTNUMBER)});
    return g;
}

// The game drawn at its own size, or at half size in the bottom-left quarter of the drawable.
void setLayout(CRunView& view, bool half) {
    view.setViewportRect(0, 0, half ? FRAME_WIDTH / 2 : FRAME_WIDTH, half ? FRAME_HEIGHT / 2 : FRAME_HEIGHT);
}

// Whether the picture (RGBA rows from the top) shows the layout.
::testing::AssertionResult showsLayout(int width, int height, bool half, const std::vector<uint8_t>& rgba) {
    if (width != FRAME_WIDTH || height != FRAME_HEIGHT) return ::testing::AssertionFailure() << "size " << width << " x " << height;
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    };
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    const Probe full[] = {{5, 5, BLOCK_COLOUR}, {300, 5, BACKGROUND}, {5, 125, BACKGROUND}, {300, 230, BACKGROUND}};
    const Probe halved[] = {{5, 5, 0}, {300, 5, 0}, {5, 125, BLOCK_COLOUR}, {100, 200, BACKGROUND}, {300, 230, 0}};
    for (const Probe& p : half ? std::vector<Probe>(std::begin(halved), std::end(halved))
                               : std::vector<Probe>(std::begin(full), std::end(full)))
        if (at(p.x, p.y) != p.colour)
            return ::testing::AssertionFailure() << std::hex << at(p.x, p.y) << " at " << std::dec << p.x << "," << p.y
                                                 << (half ? " (half size)" : " (own size)");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult savedShowsLayout(const CRunCapture& c, bool half) {
    auto image = platform::decodePngFile(c.lastSaved);
    if (!image) return ::testing::AssertionFailure() << "no picture in " << c.lastSaved;
    return showsLayout(image->width, image->height, half, std::vector<uint8_t>(image->pixels.begin(), image->pixels.end()));
}

// Back end (ES 1 or not) and whether the targets are drawn into the drawable.
class CaptureTargets : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(CaptureTargets, ACaptureDuringATickIsThePicturePresentedByTheTickBefore) {
    const auto [es1, toDrawable] = GetParam();
    CaptureLaunch l(capturingEachLoop(), es1);
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    l.view->targetsToDrawable = toDrawable;
    setLayout(*l.view, false);
    l.tick();
    // Each tick changes the layout; what its game loop captures is the layout of the tick before,
    // neither the one being drawn nor the one of two ticks before, which the other target held.
    bool before = false;
    for (int k = 0; k < 5; k++) {
        const bool half = k % 2 == 0;
        setLayout(*l.view, half);
        const std::string previous = c->lastSaved;
        l.tick();
        ASSERT_NE(c->lastSaved, previous) << "a picture is taken in tick " << k;
        EXPECT_TRUE(savedShowsLayout(*c, before)) << "tick " << k;
        before = half;
    }
    // Between ticks the capture is the last tick's picture.
    ASSERT_TRUE(c->capture(CRunCapture::Kind::screen));
    EXPECT_TRUE(savedShowsLayout(*c, before));
    // What the drawable holds once presented (what the window shows), or headless the target's picture.
    l.view->captureFrames = true;
    setLayout(*l.view, !before);
    l.tick();
    EXPECT_TRUE(showsLayout(l.view->capturedWidth, l.view->capturedHeight, !before, l.view->capturedFrame));
}

INSTANTIATE_TEST_SUITE_P(BackEndsAndDrawables, CaptureTargets,
                         ::testing::Combine(::testing::Values(false, true), ::testing::Values(false, true)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "ES1" : "ES2") +
                                    (std::get<1>(info.param) ? "IntoTheDrawable" : "Headless");
                         });

TEST(CaptureTargetsResize, AfterAResizeTheTickCapturesTheOldSizeThenTheNew) {
    CaptureLaunch l(capturingEachLoop());
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    l.view->targetsToDrawable = true;
    constexpr int WIDE = 400, HIGH = 300;
    l.view->windowResized(WIDE, HIGH);
    // The game scaled to fill the new drawable.
    l.view->setViewportRect(0, 0, WIDE, HIGH);
    l.tick();
    auto old = platform::decodePngFile(c->lastSaved);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->width, FRAME_WIDTH);
    EXPECT_EQ(old->height, FRAME_HEIGHT);
    l.tick();
    auto resized = platform::decodePngFile(c->lastSaved);
    ASSERT_TRUE(resized);
    ASSERT_EQ(resized->width, WIDE);
    ASSERT_EQ(resized->height, HIGH);
    // The 40-pixel block is 50 pixels wide now.
    EXPECT_EQ(pixelOf(*resized, 45, 45), BLOCK_COLOUR);
    EXPECT_EQ(pixelOf(*resized, 55, 45), BACKGROUND);
    EXPECT_EQ(pixelOf(*resized, 395, 295), BACKGROUND);
}

TEST(CaptureTargetsFallback, ABackEndWithoutOffscreenTargetsReadsTheDrawableBack) {
    CaptureLaunch l(capturingEachLoop(), true);
    ASSERT_NE(l.view, nullptr);
    auto* es1 = dynamic_cast<ES1Renderer*>(l.view->getRenderer());
    ASSERT_NE(es1, nullptr);
    // The holder goes and its targets with it; the back end then offers no framebuffer objects.
    l.view->releasePresentedImage();
    l.tick();
    const auto gen = es1->fbo.gen;
    es1->fbo.gen = nullptr;
    l.view->holdPresentedImage();
    setLayout(*l.view, true);
    l.tick();
    setLayout(*l.view, false);
    l.tick();
    es1->fbo.gen = gen;
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(savedShowsLayout(*c, true)) << "the game's capture in the last tick";
    int32_t w = 0, h = 0;
    const std::vector<uint8_t>* image = l.view->presentedImage(w, h);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(showsLayout(w, h, false, *image));
}

}  // namespace
}  // namespace capturetargets
