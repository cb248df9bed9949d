// The controls over the game: drawn in the order they were added over the frame, they take the
// touches that begin on them from the game, keep them to their end, and leave the layer with their
// handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CControlLayer.h"
#include "CRenderer.h"
#include "Player/LaunchedGame.h"

namespace {

// A control that fills its square with one colour and writes down each touch it receives, so the
// tests can check drawing through captured pixels and touch delivery through the order of the log
// lines.
class SquareControl : public CControlView {
public:
    // The frame holds x, y, width and height in that order, with the one size used for both sides:
    // 10, 10, 20 covers pixels 10 to 29 each way.
    SquareControl(std::string name, double x, double y, double size, int32_t colour) : name(std::move(name)), colour(colour) {
        frame[0] = x;
        frame[1] = y;
        frame[2] = size;
        frame[3] = size;
    }
    bool controlShown() const override { return shown; }
    void drawControl(CRenderer& renderer) override {
        renderer.renderSolidColor(colour, static_cast<int32_t>(frame[0]), static_cast<int32_t>(frame[1]),
                                  static_cast<int32_t>(frame[2]), static_cast<int32_t>(frame[3]), 0, 0);
    }
    void controlTouchBegan(const CTouch& t) override { note("began", t); }
    void controlTouchMoved(const CTouch& t) override { note("moved", t); }
    void controlTouchEnded(const CTouch& t) override {
        note("ended", t);
        // The note comes first, so the end is logged before the control leaves the layer from
        // inside the layer's own callback.
        if (removeOnEnd != nullptr) removeOnEnd->remove();
    }
    void controlTouchCancelled(const CTouch& t) override { note("cancelled", t); }
    // Coordinates are cut to whole numbers, which gives lines such as "over began 25,25". The log
    // must be set before a touch can reach the control; tests that queue no touches leave it null.
    void note(const char* what, const CTouch& t) {
        log->push_back(name + " " + what + " " + std::to_string(static_cast<int>(t.x)) + "," + std::to_string(static_cast<int>(t.y)));
    }
    std::string name;
    int32_t colour;
    bool shown = true;
    std::vector<std::string>* log = nullptr;
    // Not owned: the handle must outlive the touch whose end removes it.
    CControlHandle* removeOnEnd = nullptr;
};

CTouch controlTouch(int64_t id, platform::TouchPhase phase, double x, double y) {
    CTouch t;
    t.identifier = id;
    t.phase = phase;
    t.x = x;
    t.y = y;
    return t;
}

// Reads one pixel of the last captured frame, so captureFrames must be on and a frame captured
// before the call; x and y are not checked against the frame's size.
uint32_t layerPixel(const CRunView& view, int x, int y) {
    // Rows follow one another at four bytes a pixel: in a frame 100 wide, pixel 15,15 starts at
    // byte (15 * 100 + 15) * 4 = 6060.
    const uint8_t* p = &view.capturedFrame[(static_cast<size_t>(y) * static_cast<size_t>(view.capturedWidth) +
                                            static_cast<size_t>(x)) * 4];
    // The first byte becomes the highest, so FF 00 FF reads as 0xFF00FF, the form the controls'
    // colours are written in. The fourth byte is left out.
    return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
}

}  // namespace

TEST(ControlLayer, ControlsAreDrawnOverTheFrameInTheOrderTheyWereAdded) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.view->captureFrames = true;
    CControlLayer* layer = l.app->host->controlLayer();
    ASSERT_EQ(layer, &l.view->controls);
    // The squares share pixels 20 to 29 each way: 15,15 lies in the first alone and 25,25 in both.
    SquareControl under("under", 10, 10, 20, 0x00FF00), over("over", 20, 20, 20, 0xFF00FF);
    // The handles point at the controls and are declared after them, so they are destroyed first.
    CControlHandle a(layer, &under), b(layer, &over);
    EXPECT_TRUE(a.add());
    EXPECT_TRUE(b.add());
    l.tick();
    l.tick();
    EXPECT_EQ(layerPixel(*l.view, 15, 15), 0x00FF00u);
    EXPECT_EQ(layerPixel(*l.view, 25, 25), 0xFF00FFu) << "the last added is on top";
    // A point outside both squares stands for the bare frame, which is later expected at 15,15
    // too.
    uint32_t background = layerPixel(*l.view, 100, 100);
    over.shown = false;
    l.tick();
    EXPECT_EQ(layerPixel(*l.view, 25, 25), 0x00FF00u) << "a hidden control is not drawn";
    a.remove();
    l.tick();
    EXPECT_EQ(layerPixel(*l.view, 15, 15), background);
    EXPECT_FALSE(a.added());
}

TEST(ControlLayer, AControlTakenOffOrAddedWhileTheLayerDrawsIsLeftOutOrDrawnInTheSameWalk) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.view->captureFrames = true;
    CControlLayer* layer = l.app->host->controlLayer();
    SquareControl first("first", 10, 10, 10, 0xFF00FF), gone("gone", 30, 10, 10, 0x00FF00),
        last("last", 50, 10, 10, 0xFFFFFF), added("added", 70, 10, 10, 0x808080);
    CControlHandle a(layer, &first), b(layer, &gone), c(layer, &last), d(layer, &added);
    // The fourth handle is made but not added yet; the first control's callback adds it.
    ASSERT_TRUE(a.add() && b.add() && c.add());
    l.tick();
    // Taken where the fourth square will be, before it is added, so a later difference there can
    // come from its drawing.
    const uint32_t background = layerPixel(*l.view, 75, 15);
    // As it is placed, the first control takes the second off and brings a fourth.
    first.beforeDraw = [&] {
        b.remove();
        d.add();
    };
    // Fails even if the control is placed without leaving a visible pixel.
    gone.beforeDraw = [&] { ADD_FAILURE() << "a control taken off is not placed"; };
    l.tick();
    l.tick();
    EXPECT_EQ(layerPixel(*l.view, 15, 15), 0xFF00FFu);
    EXPECT_NE(layerPixel(*l.view, 35, 15), 0x00FF00u) << "taken off before its turn";
    EXPECT_EQ(layerPixel(*l.view, 55, 15), 0xFFFFFFu) << "the one after it is still drawn";
    EXPECT_NE(layerPixel(*l.view, 75, 15), background);
    EXPECT_EQ(layerPixel(*l.view, 75, 15), 0x808080u) << "added during the walk, drawn in it";
    // The callback can run again on the second tick, so this also checks that adding a control
    // already there does not list it twice.
    EXPECT_EQ(layer->controls(), (std::vector<CControlView*>{&first, &last, &added})) << "no empty place is left";
    // A control that takes itself off as it is placed is not drawn.
    last.beforeDraw = [&] { c.remove(); };
    l.tick();
    l.tick();
    EXPECT_NE(layerPixel(*l.view, 55, 15), 0xFFFFFFu);
    EXPECT_EQ(layer->controls(), (std::vector<CControlView*>{&first, &added}));
}

TEST(ControlLayer, ATouchThatBeginsOnAControlIsItsUntilItEnds) {
    using platform::TouchPhase;
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.tick();
    std::vector<std::string> log;
    SquareControl under("under", 10, 10, 20, 0x00FF00), over("over", 20, 20, 20, 0xFF00FF), hidden("hidden", 60, 60, 20, 0);
    // One shared log shows the order of calls across the controls, not just within each.
    under.log = over.log = hidden.log = &log;
    hidden.shown = false;
    CControlHandle a(l.app->host->controlLayer(), &under), b(l.app->host->controlLayer(), &over),
        c(l.app->host->controlLayer(), &hidden);
    a.add();
    b.add();
    c.add();
    // No touch here has this x, so a change would show that the game's mouse had followed one.
    l.app->mouseX = -1;
    // Where two overlap the last added takes it; its moves and end follow it outside the control.
    l.view->queueTouch(controlTouch(1, TouchPhase::Began, 25, 25));
    l.view->queueTouch(controlTouch(1, TouchPhase::Moved, 90, 5));
    l.view->queueTouch(controlTouch(1, TouchPhase::Ended, 95, 5));
    l.view->queueTouch(controlTouch(2, TouchPhase::Began, 12, 12));
    l.view->queueTouch(controlTouch(2, TouchPhase::Cancelled, 12, 12));
    l.tick();
    // All five touches are handled in one tick, and the second touch's beginning comes before the
    // first one's move although it was queued after its end.
    EXPECT_EQ(log, (std::vector<std::string>{"over began 25,25", "under began 12,12", "over moved 90,5", "over ended 95,5",
                                             "under cancelled 12,12"}));
    EXPECT_EQ(l.app->mouseX, -1) << "the game saw none of them";

    // A hidden control lets the touch through to the game.
    log.clear();
    l.view->queueTouch(controlTouch(3, TouchPhase::Began, 65, 65));
    l.view->queueTouch(controlTouch(3, TouchPhase::Ended, 65, 65));
    l.tick();
    EXPECT_TRUE(log.empty());
    // The same kind of touch now moves the game's mouse, which shows that the -1 above was a real
    // check.
    EXPECT_EQ(l.app->mouseX, 65);
}

TEST(ControlLayer, AControlThatGoesLetsGoOfItsTouches) {
    using platform::TouchPhase;
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.tick();
    std::vector<std::string> log;
    SquareControl first("first", 0, 0, 40, 0), second("second", 50, 0, 40, 0);
    first.log = second.log = &log;
    auto handle = std::make_unique<CControlHandle>(l.app->host->controlLayer(), &first);
    CControlHandle other(l.app->host->controlLayer(), &second);
    handle->add();
    other.add();
    // A control that removes itself as its touch ends; another whose handle goes mid-touch.
    first.removeOnEnd = handle.get();
    l.view->queueTouch(controlTouch(1, TouchPhase::Began, 5, 5));
    l.view->queueTouch(controlTouch(1, TouchPhase::Ended, 5, 5));
    l.tick();
    EXPECT_FALSE(handle->added());
    // The beginning gets a tick of its own, so the control already holds the touch when its handle
    // removes it.
    l.view->queueTouch(controlTouch(2, TouchPhase::Began, 55, 5));
    l.tick();
    other.remove();
    l.app->mouseX = -1;
    l.view->queueTouch(controlTouch(2, TouchPhase::Ended, 56, 5));
    l.tick();
    // The removed control hears neither an end nor a cancel for the touch it held.
    EXPECT_EQ(log, (std::vector<std::string>{"first began 5,5", "first ended 5,5", "second began 55,5"}));
    // The layer of a view that is gone: a handle does nothing.
    CControlHandle orphan;
    EXPECT_FALSE(orphan.add());
}
