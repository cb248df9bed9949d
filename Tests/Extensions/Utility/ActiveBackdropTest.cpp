// The active backdrop object: the image list and its sizes, showing and hiding, the whole frame
// redrawn by its actions, drawing at the object's place in the window on the headless ES 2 back
// end, and blocks whose image count does not fit.
#include <gtest/gtest.h>

#include <functional>

#include "CImage.h"
#include "Display/RendererTestSupport.h"
#include "Utility/CRunActiveBackdrop.h"
#include "Extensions/Utility/UtilityFixture.h"
#include "Support/DrawingContext.h"

namespace utiltest {
namespace {

// Puts one backdrop object in a small frame built in memory and checks it by direct calls, by
// events run in a tick, and by pixels read back from a headless renderer. BackdropFrame ties these
// together: it turns a block and the frame's options into a running frame and gives access to the
// object and its host. The host holds the size and place, the object holds the current image, and
// the tests compare the two. Events have to be in the options before the frame is constructed,
// since it takes its own copy of them then.
constexpr int BACKDROP = 1;
// Written as alpha, red, green, blue from the high byte down. The pixels read back in the drawing
// tests have red and blue the other way round, so RED is expected there as 0xFF0000FF.
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;

FrameOptions withImages() {
    FrameOptions o;
    // Handles 1 to 3, each with its own size and colour, so that a size or a pixel tells which
    // image is shown. The first alone has a hot spot. Handle 9, used further down, is deliberately
    // not here.
    o.images = {solidImage(1, 32, 32, 5, 5, RED), solidImage(2, 64, 16, 0, 0, GREEN), solidImage(3, 8, 8, 0, 0, BLUE)};
    return o;
}

struct BackdropFrame {
    // The default place 30, 20 is what the action cases expect when nothing moves the object.
    explicit BackdropFrame(gvdwriter::ActiveBackdropBlock block, FrameOptions o = withImages(), int32_t x = 30, int32_t y = 20)
        : f({{BACKDROP, ACTIVE_BACKDROP, block.bytes(), u"Picture"}}, {{1, BACKDROP, x, y}}, std::move(o)) {}
    CRunActiveBackdrop* backdrop() const { return f.kind<CRunActiveBackdrop>(0); }
    CExtension* host() const { return f.host(0); }
    UtilityFrame f;
};

gvdwriter::ActiveBackdropBlock threeImages() {
    gvdwriter::ActiveBackdropBlock b;
    b.width = 100, b.height = 100;
    // These are handles, while setImage takes positions in this list: position 2 is handle 3, the
    // 8 x 8 image.
    b.images = {1, 2, 3};
    return b;
}

TEST(ActiveBackdrop, TheObjectTakesTheSizeOfTheImageShown) {
    BackdropFrame g(threeImages());
    CRunActiveBackdrop* b = g.backdrop();
    ASSERT_NE(b, nullptr);
    CExtension* ho = g.host();
    // An asked value of -2 makes no call and checks the state after creation. The rows share one
    // object, so 3 and -1, both outside the list, must leave image 1 and its 64 x 16 from the row
    // before.
    const struct {
        int32_t asked, shown, width, height;
    } steps[] = {{-2, 0, 32, 32}, {1, 1, 64, 16}, {3, 1, 64, 16}, {-1, 1, 64, 16}, {2, 2, 8, 8}, {0, 0, 32, 32}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.asked);
        if (s.asked != -2) b->setImage(s.asked);
        EXPECT_EQ(b->currentImage, s.shown);
        EXPECT_EQ(ho->hoImgWidth, s.width);
        EXPECT_EQ(ho->hoImgHeight, s.height);
    }
}

TEST(ActiveBackdrop, AnEmptyListOrAnImageNotLoadedIsOneByOneAndDrawsNothing) {
    gvdwriter::ActiveBackdropBlock none;
    none.width = 40, none.height = 30;
    BackdropFrame empty(none);
    ASSERT_NE(empty.backdrop(), nullptr);
    EXPECT_EQ(empty.backdrop()->currentImage, -1);
    EXPECT_EQ(empty.host()->hoImgWidth, 40);  // the block's size until it is next asked
    // Asking for the zone works the size out again; with no image to measure, 40 x 30 becomes 1 x
    // 1.
    empty.backdrop()->getZoneInfos();
    EXPECT_EQ(empty.host()->hoImgWidth, 1);
    EXPECT_EQ(empty.host()->hoImgHeight, 1);
    EXPECT_EQ(empty.backdrop()->currentImageOf(), nullptr);

    gvdwriter::ActiveBackdropBlock missing;
    missing.images = {9, 2};
    BackdropFrame g(missing);
    EXPECT_EQ(g.backdrop()->currentImage, 0);
    EXPECT_EQ(g.backdrop()->currentImageOf(), nullptr);
    EXPECT_EQ(g.host()->hoImgWidth, 1);
    EXPECT_EQ(g.host()->hoImgHeight, 1);
    // The missing first handle does not spoil the rest of the list: position 1 is handle 2, 64
    // wide.
    g.backdrop()->setImage(1);
    EXPECT_EQ(g.host()->hoImgWidth, 64);
}

TEST(ActiveBackdrop, ImageCountsThatDoNotFitTheBlock) {
    // The images kept are the stated count, not below 0 and not above the handles present: 5 with
    // 2 handles gives 2, 2 with 3 handles gives 2, -3 gives 0.
    const struct {
        int16_t count;
        size_t handles;
        int32_t images;
    } cases[] = {{-3, 2, 0}, {5, 2, 2}, {2, 3, 2}, {0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        gvdwriter::ActiveBackdropBlock b;
        b.images = std::vector<int16_t>{1, 2, 3};
        b.images.resize(c.handles);
        // Set apart from the list, so that the count and the handles can disagree.
        b.count = c.count;
        BackdropFrame g(b);
        ASSERT_NE(g.backdrop(), nullptr);
        EXPECT_EQ(g.backdrop()->nImages, c.images);
        EXPECT_EQ(g.backdrop()->currentImage, c.images > 0 ? 0 : -1);
    }
}

// The run's request to redraw the whole level (CRun::rh3Scrolling).
constexpr uint8_t REDRAW_LEVEL = 0x4;

TEST(ActiveBackdrop, ActionsRedrawTheWholeFrameAndHidingKeepsImageAndPlace) {
    auto num = [](int v) { return eventparam::expression(15, 0, ExpressionWriter().integer(v)); };
    // Action 0 sets the image, 1 the x, 2 the y, 3 shows and 4 hides. Image 3 is past the end of
    // the list, so that row keeps image 0.
    const struct {
        std::vector<int> actions;  // run in this order by one event
        std::vector<EventParam> params;
        int32_t image, x, y;
        bool visible;
    } cases[] = {{{0}, {num(2)}, 2, 30, 20, true},   {{0}, {num(3)}, 0, 30, 20, true},
                 {{1}, {num(-7)}, 0, -7, 20, true},  {{2}, {num(99)}, 0, 30, 99, true},
                 {{4}, {}, 0, 30, 20, false},        {{4, 3}, {}, 0, 30, 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actions.back());
        FrameOptions o = withImages();
        EventRecord once = condition(-1, -6);
        once.flags |= EVFLAGS_ALWAYS;
        std::vector<EventRecord> actions;
        for (int a : c.actions) actions.push_back(action(ACTIVE_BACKDROP, 80 + a, BACKDROP, c.params));
        o.program.event({once}, actions);
        BackdropFrame g(threeImages(), o);
        ASSERT_NE(g.backdrop(), nullptr);
        g.f.tick();
        EXPECT_EQ(g.backdrop()->currentImage, c.image);
        EXPECT_EQ(g.host()->hoX, c.x);
        EXPECT_EQ(g.host()->hoY, c.y);
        EXPECT_EQ(g.backdrop()->condition(0, nullptr), c.visible);
    }
    // Each of them asks for the whole level to be redrawn; an index outside the list does not.
    BackdropFrame g(threeImages());
    CRunActiveBackdrop* b = g.backdrop();
    const struct {
        const char* what;
        std::function<void()> run;
        bool redraws;
    } redraws[] = {{"set image", [&] { b->setImage(1); }, true},
                   {"set an image outside", [&] { b->setImage(7); }, false},
                   {"set x", [&] { b->setX(5); }, true},
                   {"set y", [&] { b->setY(6); }, true},
                   {"show", [&] { b->setVisible(true); }, true},
                   {"hide", [&] { b->setVisible(false); }, true}};
    for (const auto& r : redraws) {
        SCOPED_TRACE(r.what);
        // Cleared before each call, so that a request left by the creation or by the row before is
        // not taken for this one's.
        g.f.run->rh3Scrolling = 0;
        r.run();
        EXPECT_EQ((g.f.run->rh3Scrolling & REDRAW_LEVEL) != 0, r.redraws);
    }
    EXPECT_EQ(g.host()->hoX, 5);
    EXPECT_EQ(g.host()->hoY, 6);
}

TEST(ActiveBackdrop, ExpressionsAnswerTheImageAndThePlace) {
    ExpressionWriter image, x, y;
    image.object(ACTIVE_BACKDROP, 80 + 0, BACKDROP);
    x.object(ACTIVE_BACKDROP, 80 + 1, BACKDROP);
    y.object(ACTIVE_BACKDROP, 80 + 2, BACKDROP);
    FrameOptions o = withImages();
    EventRecord once = condition(-1, -6);
    once.flags |= EVFLAGS_ALWAYS;
    o.program.event({once}, {action(-1, 3, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, image)}),
                             action(-1, 3, -1, {eventparam::shortValue(50, 1), eventparam::expression(22, 0, x)}),
                             action(-1, 3, -1, {eventparam::shortValue(50, 2), eventparam::expression(22, 0, y)})});
    // With no images the expression must answer -1, which an untouched global value of 0 could not
    // pass for.
    gvdwriter::ActiveBackdropBlock none;
    BackdropFrame g(none, o, 12, 34);
    g.f.tick();
    EXPECT_EQ(g.f.app->getGlobalValueAt(0)->getInt(), -1);
    EXPECT_EQ(g.f.app->getGlobalValueAt(1)->getInt(), 12);
    EXPECT_EQ(g.f.app->getGlobalValueAt(2)->getInt(), 34);
}

TEST(ActiveBackdrop, DrawsItsImageAtItsPlaceInTheWindowWithoutHotSpot) {
    HeadlessRenderer h(false, 128, 128);
    // Everything below uses the renderer, so the test has to end here when there is none.
    if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    CRenderer* r = h.renderer.get();
    BackdropFrame g(threeImages());
    CRunActiveBackdrop* b = g.backdrop();
    ASSERT_NE(b, nullptr);
    g.f.run->rhWindowX = 10;
    g.f.run->rhWindowY = 5;
    // Image 0 (32 x 32, hot spot 5,5) at 30,20 in the frame: 20,15 to 52,47 in the window.
    r->clear(0, 0, 0);
    b->displayRunObject(r);
    expectPixelColour(h, 21, 16, 0xFF0000FF);
    expectPixelColour(h, 51, 46, 0xFF0000FF);
    // If the hot spot were subtracted, the square would run from 15,10 to 47,42: this pixel would
    // be red and 51,46 black.
    expectPixelColour(h, 19, 16, 0xFF000000);
    expectPixelColour(h, 53, 46, 0xFF000000);
    expectPixelColour(h, 21, 48, 0xFF000000);
    // Hidden, it draws nothing; shown again, the same image.
    b->setVisible(false);
    r->clear(0, 0, 0);
    b->displayRunObject(r);
    // Well inside the 32 x 32 square, so it would be red if the hidden object were drawn.
    expectPixelColour(h, 30, 30, 0xFF000000);
    b->setVisible(true);
    EXPECT_EQ(b->currentImage, 0);
    r->clear(0, 0, 0);
    b->displayRunObject(r);
    expectPixelColour(h, 21, 16, 0xFF0000FF);
    b->setImage(2);
    r->clear(0, 0, 0);
    b->displayRunObject(r);
    // Image 2 is 8 x 8 and covers 20,15 to 28,23. The next pixel, 30,19, lay inside image 0 and
    // must now be black.
    expectPixelColour(h, 24, 19, 0xFFFF0000);
    expectPixelColour(h, 30, 19, 0xFF000000);
}

TEST(ActiveBackdrop, AnImageNotLoadedDrawsNothing) {
    HeadlessRenderer h(false, 64, 64);
    if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    gvdwriter::ActiveBackdropBlock missing;
    missing.images = {9};
    // At 0,0 with no window offset, any of the loaded images drawn in place of the missing one
    // would cover both pixels checked.
    BackdropFrame g(missing, withImages(), 0, 0);
    h.renderer->clear(0, 0, 0);
    g.backdrop()->displayRunObject(h.renderer.get());
    expectPixelColour(h, 0, 0, 0xFF000000);
    expectPixelColour(h, 4, 4, 0xFF000000);
}

}  // namespace
}  // namespace utiltest
