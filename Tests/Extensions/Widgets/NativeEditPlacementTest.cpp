// Controls laid over objects of scrolled frames and sub-applications: a stretched sub-application
// scales its controls' rectangles as it scales its picture, and every sub-application cuts them to
// its box, in the drawing and for the touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "CGRB.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "ExtWidgetsBlocks.h"
#include "Player/PlayerSupport.h"
#include "Extensions/Widgets/NativeControlFixture.h"
#include "UIElementPlace.h"
#include "Widgets/CRuniOSButton.h"
#include "Widgets/CRuniOSSingleEdit.h"
#include "Widgets/CRuniOSVideo.h"
#include "Widgets/CRunjxbutton.h"

namespace nativetest {
namespace {

TEST(NativeControlPlacement, SubApplicationsScaleAndCutTheirControls) {
    // The root (320 x 240) scrolled to 30,5 holds a sub-application object at 100,50, 160 x 120,
    // running a 320 x 240 frame scrolled to 8,4, which holds one at 150,0, 100 x 100, running a
    // 200 x 200 frame shown 1:1. The object stands at 20,10 of its frame, 40 x 30.
    struct Case {
        const char* what;
        bool stretched, nested;
        double frame[4], clip[4];
    } cases[] = {
        {"shown 1:1, cut to the object's box", false, false, {82, 51, 40, 30}, {70, 45, 160, 120}},
        {"stretched to half its size", true, false, {76, 48, 20, 15}, {70, 45, 160, 120}},
        {"inside another sub-application, cut to both boxes", false, true, {232, 51, 40, 30}, {212, 45, 18, 96}},
        {"inside a stretched one, scaled and cut", true, true, {151, 48, 20, 15}, {141, 45, 50, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRunApp root;
        root.gaCxWin = 320, root.gaCyWin = 240;
        root.run = std::make_unique<CRun>(&root);
        root.run->rhWindowX = 30, root.run->rhWindowY = 5;
        auto sub = CRunApp::initAsSubApp(&root);
        sub->gaCxWin = 320, sub->gaCyWin = 240;
        sub->run = std::make_unique<CRun>(sub.get());
        sub->run->rhWindowX = 8, sub->run->rhWindowY = 4;
        sub->frame = std::make_unique<CRunFrame>(sub.get());
        sub->frame->leWidth = 320, sub->frame->leHeight = 240;
        if (c.stretched) sub->parentOptions = CGRB::OPT_STRETCH | CGRB::OPT_PARENTSIZE;
        CObject holder;
        holder.hoX = 100, holder.hoY = 50;
        holder.hoImgWidth = 160, holder.hoImgHeight = 120;
        sub->subApp = &holder;
        auto inner = CRunApp::initAsSubApp(sub.get());
        inner->run = std::make_unique<CRun>(inner.get());
        inner->frame = std::make_unique<CRunFrame>(inner.get());
        inner->frame->leWidth = 200, inner->frame->leHeight = 200;
        CObject innerHolder;
        innerHolder.hoX = 150;
        innerHolder.hoImgWidth = 100, innerHolder.hoImgHeight = 100;
        inner->subApp = &innerHolder;
        CObject object;
        object.hoX = 20, object.hoY = 10;
        object.hoImgWidth = 40, object.hoImgHeight = 30;
        CRunApp* app = c.nested ? inner.get() : sub.get();
        const UIElementPlace placed = placeUIElement(*app, object);
        CNativeView view;
        app->positionUIElement(&view, &object);
        EXPECT_TRUE(placed.clipped);
        EXPECT_TRUE(view.clipped);
        for (int i = 0; i < 4; i++) {
            EXPECT_DOUBLE_EQ(placed.frame[i], c.frame[i]) << "frame " << i;
            EXPECT_DOUBLE_EQ(view.frame[i], c.frame[i]) << "frame " << i;
            EXPECT_DOUBLE_EQ(placed.clip[i], c.clip[i]) << "clip " << i;
            EXPECT_DOUBLE_EQ(view.clip[i], c.clip[i]) << "clip " << i;
        }
        // The root itself neither scales nor cuts.
        const UIElementPlace top = placeUIElement(root, object);
        EXPECT_DOUBLE_EQ(top.frame[0], -10);
        EXPECT_DOUBLE_EQ(top.frame[2], 40);
        EXPECT_FALSE(top.clipped);
    }
}

uint32_t capturedRgb(const Launched& l, int x, int y) {
    const auto& f = l.view->capturedFrame;
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(l.view->capturedWidth) + static_cast<size_t>(x)) * 4;
    return at + 2 < f.size() ? static_cast<uint32_t>((f[at] << 16) | (f[at + 1] << 8) | f[at + 2]) : 0xFFFFFFFFu;
}

TEST(NativeControlPlacement, AnEditBoxIsDrawnAndTappedWhereItsObjectIsInAScrolledFrame) {
    gvdwriter::NativeSingleEditBlock b;
    b.width = 100;
    b.height = 24;
    b.backColor = 0xFF00FF;
    NativeGame g({{30, SINGLE, b.bytes(true), 400, 50}}, nativeProgram(), true, 800, 240);
    ASSERT_TRUE(g.ready());
    g.l.view->captureFrames = true;
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    ASSERT_NE(box, nullptr);
    g.run()->rhWindowX = 350;
    g.tick();
    EXPECT_EQ(box->control.frame[0], 50);
    EXPECT_FALSE(box->control.clipped);
    EXPECT_EQ(capturedRgb(g.l, 60, 60), 0xFF00FFu) << "drawn where the scrolled object is";
    EXPECT_NE(capturedRgb(g.l, 160, 60), 0xFF00FFu);
    g.tap(140, 60);
    g.tick();
    EXPECT_TRUE(box->control.editing()) << "and tapped there";
}

TEST(NativeControlPlacement, InAStretchedSubApplicationAnEditBoxIsScaledAndCutToTheBox) {
    // The demo's window frame runs the title frame (320 x 240) stretched into a 240 x 180
    // sub-application object at (40, 30): three quarters of its size. The title's name box, 130 x 24
    // at (10, 110) of it, is white: 97.5 x 18 at (47.5, 112.5).
    const int window = demoFrameNumber("Window");
    ASSERT_GT(window, 0);
    Launched l(GVD_DEMO_FILE, window - 1);
    ASSERT_NE(l.view, nullptr);
    l.view->captureFrames = true;
    for (int i = 0; i < 4; i++) l.tick();
    CTextEditControl* found = nullptr;
    for (CControlView* c : l.view->controls.controls())
        if (auto* e = dynamic_cast<CTextEditControl*>(c)) found = e;
    ASSERT_NE(found, nullptr) << "the sub-application's box is on the root view's layer";
    EXPECT_DOUBLE_EQ(found->frame[0], 40 + 10 * 0.75);
    EXPECT_DOUBLE_EQ(found->frame[1], 30 + 110 * 0.75);
    EXPECT_DOUBLE_EQ(found->frame[2], 130 * 0.75);
    EXPECT_DOUBLE_EQ(found->frame[3], 24 * 0.75);
    ASSERT_TRUE(found->clipped);
    EXPECT_DOUBLE_EQ(found->clip[0], 40);
    EXPECT_DOUBLE_EQ(found->clip[2], 240);
    const int row = 114;  // above the text's ink
    EXPECT_EQ(capturedRgb(l, 130, row), 0xFFFFFFu) << "inside the scaled box";
    EXPECT_NE(capturedRgb(l, 160, row), 0xFFFFFFu) << "past its scaled width, within its unscaled one";

    // Moved across the sub-application's right edge, the box is cut there, in the drawing and for
    // the touches.
    CRuniOSSingleEdit* edit = nullptr;
    CRunApp* sub = nullptr;
    for (CObject* o : l.app->run->rhObjectList)
        if (auto* grb = dynamic_cast<CGRB*>(o)) sub = grb->subApp.get();
    ASSERT_NE(sub, nullptr);
    for (CObject* o : sub->run->rhObjectList)
        if (auto* host = o != nullptr ? o->extensionHost() : nullptr)
            if (auto* e = dynamic_cast<CRuniOSSingleEdit*>(host->ext.get())) edit = e;
    ASSERT_NE(edit, nullptr);
    edit->ho->setPosition(290, 110);  // 40 + 290 * 0.75 = 257.5: 97.5 wide, past the box's 280
    for (int i = 0; i < 2; i++) l.tick();
    EXPECT_DOUBLE_EQ(found->frame[0], 257.5);
    EXPECT_EQ(capturedRgb(l, 270, row), 0xFFFFFFu);
    EXPECT_NE(capturedRgb(l, 290, row), 0xFFFFFFu) << "cut at the sub-application's box";
    EXPECT_FALSE(found->controlHit(290, row)) << "a touch there is not the box's";
    EXPECT_TRUE(found->controlHit(270, row));
}

// The demo's window frame: the title frame (320 x 240) runs stretched into a 240 x 180
// sub-application object at (40, 30), three quarters of its size, so its controls are cut to
// x 40 to 280 and y 30 to 210 of the view.
struct DemoWindow {
    static constexpr double BOX[4] = {40, 30, 240, 180};
    DemoWindow() : l(GVD_DEMO_FILE, demoFrameNumber("Window") - 1) {
        if (l.view == nullptr) return;
        l.view->captureFrames = true;
        for (int i = 0; i < 4; i++) l.tick();
        for (CObject* o : l.app->run->rhObjectList)
            if (auto* grb = dynamic_cast<CGRB*>(o)) sub = grb->subApp.get();
    }
    // The first extension of the kind in the sub-application.
    template <typename T>
    T* kind() const {
        if (sub == nullptr || sub->run == nullptr) return nullptr;
        for (CObject* o : sub->run->rhObjectList)
            if (auto* host = o != nullptr ? o->extensionHost() : nullptr)
                if (auto* e = dynamic_cast<T*>(host->ext.get())) return e;
        return nullptr;
    }
    static bool inBox(int x, int y) { return x >= BOX[0] && y >= BOX[1] && x < BOX[0] + BOX[2] && y < BOX[1] + BOX[3]; }
    Launched l;
    CRunApp* sub = nullptr;
};

// A tap (down and up at the point, in view points) in the view's next tick.
void tapAt(CRunView& view, int64_t id, double x, double y) {
    for (platform::TouchPhase phase : {platform::TouchPhase::Began, platform::TouchPhase::Ended}) {
        CTouch t;
        t.identifier = id;
        t.phase = phase;
        t.x = x;
        t.y = y;
        view.queueTouch(t);
    }
}

// A control of the sub-application and its object.
struct SubAppControl {
    CControlView* control = nullptr;
    CObject* object = nullptr;
};
template <typename T, typename F>
SubAppControl placedOf(const DemoWindow& w, F view) {
    T* e = w.kind<T>();
    return e != nullptr ? SubAppControl{view(*e), e->ho} : SubAppControl{};
}
SubAppControl placedEditBox(const DemoWindow& w) { return placedOf<CRuniOSSingleEdit>(w, [](auto& e) { return &e.control; }); }
SubAppControl placedButton(const DemoWindow& w) { return placedOf<CRuniOSButton>(w, [](auto& e) { return &e.button; }); }
SubAppControl placedJxButton(const DemoWindow& w) { return placedOf<CRunjxbutton>(w, [](auto& e) { return e.control(); }); }
SubAppControl placedMovieView(const DemoWindow& w) { return placedOf<CRuniOSVideo>(w, [](auto& e) { return &e.view; }); }

TEST(NativeControlPlacement, InAStretchedSubApplicationEachKindShowsAndTakesTapsOnlyInsideTheBox) {
    // Each control's object is moved across an edge of the sub-application's box. The part of its
    // rectangle outside the box shows the view as it is without the control, and a tap there goes
    // to the game; the part inside shows the control and a tap there is the control's.
    struct Case {
        const char* what;
        SubAppControl (*find)(const DemoWindow&);
        int32_t x, y;                  // the object's place in the title frame
        double outside[2], inside[2];  // taps, in view points
    } cases[] = {
        {"an edit box across the bottom edge", placedEditBox, 10, 228, {80, 215}, {80, 205}},
        {"a button across the right edge", placedButton, 290, 110, {300, 123}, {270, 123}},
        {"a push button of the other kind across the left edge", placedJxButton, -60, 150, {20, 152}, {60, 152}},
        {"a movie view across the bottom edge, its bar's play button outside", placedMovieView, 138, 230, {150, 225}, {160, 206}},
        {"a movie view across the right edge", placedMovieView, 300, 64, {300, 90}, {270, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoWindow w;
        ASSERT_NE(w.sub, nullptr);
        const SubAppControl p = c.find(w);
        ASSERT_NE(p.control, nullptr);
        ASSERT_TRUE(w.l.view->controls.contains(p.control)) << "on the root view's layer";
        p.object->setPosition(c.x, c.y);
        for (int i = 0; i < 2; i++) w.l.tick();
        const double* f = p.control->frame;
        EXPECT_DOUBLE_EQ(f[0], 40 + c.x * 0.75);
        EXPECT_DOUBLE_EQ(f[1], 30 + c.y * 0.75);
        const std::vector<uint8_t> shown = w.l.view->capturedFrame;
        w.l.view->controls.remove(p.control);
        w.l.tick();
        const std::vector<uint8_t> without = w.l.view->capturedFrame;
        w.l.view->controls.add(p.control);
        ASSERT_EQ(shown.size(), without.size());
        ASSERT_FALSE(shown.empty());
        int changedInside = 0, changedOutside = 0;
        const int width = w.l.view->capturedWidth, height = w.l.view->capturedHeight;
        for (int y = std::max(0, static_cast<int>(f[1])); y < std::min(height, static_cast<int>(f[1] + f[3]) + 1); y++)
            for (int x = std::max(0, static_cast<int>(f[0])); x < std::min(width, static_cast<int>(f[0] + f[2]) + 1); x++) {
                const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                if (std::equal(shown.begin() + static_cast<std::ptrdiff_t>(at), shown.begin() + static_cast<std::ptrdiff_t>(at + 3),
                               without.begin() + static_cast<std::ptrdiff_t>(at)))
                    continue;
                (DemoWindow::inBox(x, y) ? changedInside : changedOutside)++;
            }
        EXPECT_GT(changedInside, 20) << "the control shows inside the box";
        EXPECT_EQ(changedOutside, 0) << "and nothing of it outside";

        EXPECT_FALSE(p.control->controlHit(c.outside[0], c.outside[1]));
        EXPECT_TRUE(p.control->controlHit(c.inside[0], c.inside[1]));
        tapAt(*w.l.view, 1, c.outside[0], c.outside[1]);
        w.l.app->mouseX = -1;
        w.l.tick();
        EXPECT_EQ(w.l.app->mouseX, static_cast<int32_t>(c.outside[0])) << "a tap outside the box goes to the game";
        tapAt(*w.l.view, 2, c.inside[0], c.inside[1]);
        w.l.app->mouseX = -1;
        w.l.tick();
        EXPECT_EQ(w.l.app->mouseX, -1) << "a tap inside is the control's";
    }
}

TEST(NativeControlPlacement, AnEditBoxCutToASubApplicationDrawsItsDoneBarWhole) {
    // The bar goes along the bottom of the root view, below the sub-application's box.
    DemoWindow w;
    auto* edit = w.kind<CRuniOSSingleEdit>();
    ASSERT_NE(edit, nullptr);
    edit->control.doneBar = true;
    tapAt(*w.l.view, 1, 60, 120);
    w.l.tick();
    ASSERT_TRUE(edit->control.editing());
    w.l.tick();
    EXPECT_TRUE(edit->control.clipped);
    EXPECT_EQ(capturedRgb(w.l, 10, 225), 0xD1D4D9u) << "left of the box";
    EXPECT_EQ(capturedRgb(w.l, 150, 225), 0xD1D4D9u) << "below it";
    EXPECT_EQ(capturedRgb(w.l, 300, 205), 0xD1D4D9u) << "right of it";
    EXPECT_EQ(capturedRgb(w.l, 150, 205), 0xD1D4D9u) << "over its bottom";
}

}  // namespace
}  // namespace nativetest
