// The layer object's layers (position, visibility, current layer, scroll coefficients) and its
// expressions, on the frame of three layers named "Back", "Middle" and none.
#include <gtest/gtest.h>

#include <functional>

#include "CLayer.h"
#include "CRunFrame.h"
#include "Extensions/Layers/LayerFixture.h"

namespace layertest {
namespace {

constexpr int32_t VISIBLE = 0x10, REDRAW = 0x10000, TOHIDE = 0x20000, TOSHOW = 0x40000;

ExpressionWriter layerExpression(int n, std::vector<ExpressionWriter> args = {}) {
    ExpressionWriter e = ExpressionWriter().object(LAYER_KIND, 80 + n, LAYER);
    for (size_t i = 0; i < args.size(); i++) {
        if (i > 0) e.separator();
        e.append(args[i]);
    }
    return args.empty() ? e : e.close();
}
ExpressionWriter number(int32_t v) { return ExpressionWriter().integer(v); }
ExpressionWriter string(std::u16string_view s) { return ExpressionWriter().string(s); }

class LayerProperties : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<LayerFrame>(programWriter());
        ASSERT_NE(f->run, nullptr);
        layer = f->layerObject();
        ASSERT_NE(layer, nullptr);
        f->run->rh3Scrolling = 0;
    }
    CLayer& frameLayer(int n) { return *f->run->rhFrame->layers[static_cast<size_t>(n - 1)]; }
    std::unique_ptr<LayerFrame> f;
    CRunLayer* layer = nullptr;
};

TEST_F(LayerProperties, PositionIsMovedOnlyWhereItChanges) {
    CLayer& l = frameLayer(2);
    int32_t x = 100, y = 0;
    layer->setLayerPosition(2, &x, nullptr);
    EXPECT_EQ(l.dx, -100);
    EXPECT_EQ(l.dy, 0);
    EXPECT_NE(l.dwOptions & REDRAW, 0);
    EXPECT_NE(f->run->rh3Scrolling & 2, 0);
    EXPECT_EQ(layer->layerAt(2), &l);

    // The current position with no change pending does nothing.
    CLayer& back = frameLayer(1);
    const int32_t options = back.dwOptions;
    f->run->rh3Scrolling = 0;
    layer->setLayerPosition(1, &y, &y);
    EXPECT_EQ(back.dwOptions, options);
    EXPECT_EQ(f->run->rh3Scrolling, 0);
    // A new x with the current y moves x and leaves y.
    x = 7;
    back.dy = 0;
    layer->setLayerPosition(1, &x, &y);
    EXPECT_EQ(back.dx, -7);
    EXPECT_EQ(back.dy, 0);
    // A coordinate equal to the position while a change is pending is set again.
    back.x = 4;
    back.dx = -4;  // position 0, a change pending
    layer->setLayerPosition(1, &y, nullptr);
    EXPECT_EQ(back.dx, -4);
    EXPECT_EQ(back.x + back.dx, 0);

    // Layer 0 and the one past the last do nothing.
    f->run->rh3Scrolling = 0;
    layer->setLayerPosition(0, &x, &x);
    layer->setLayerPosition(4, &x, &x);
    EXPECT_EQ(f->run->rh3Scrolling, 0);
    EXPECT_EQ(layer->layerAt(0), nullptr);
    EXPECT_EQ(layer->layerAt(4), nullptr);
}

TEST_F(LayerProperties, VisibilityRequestsAndTheirTest) {
    CLayer& l = frameLayer(2);
    ASSERT_TRUE(layer->isLayerVisible(2));
    layer->showLayer(2, false);
    EXPECT_EQ(l.dwOptions & (REDRAW | TOHIDE | TOSHOW), REDRAW | TOHIDE);
    EXPECT_FALSE(layer->isLayerVisible(2));  // at once, before the run hides it
    // Showing a visible layer whose hide is pending does nothing: the hide goes ahead.
    layer->showLayer(2, true);
    EXPECT_EQ(l.dwOptions & (TOHIDE | TOSHOW), TOHIDE);
    EXPECT_FALSE(layer->isLayerVisible(2));
    // A hidden layer shown answers visible at once.
    l.dwOptions &= ~(VISIBLE | TOHIDE);
    layer->showLayer(2, true);
    EXPECT_EQ(l.dwOptions & (TOHIDE | TOSHOW), TOSHOW);
    EXPECT_TRUE(layer->isLayerVisible(2));
    // Hiding a layer that is not visible does nothing.
    const int32_t options = l.dwOptions;
    layer->showLayer(2, false);
    EXPECT_EQ(l.dwOptions, options);
    EXPECT_FALSE(layer->isLayerVisible(0));
    EXPECT_FALSE(layer->isLayerVisible(4));
}

TEST_F(LayerProperties, CoefficientsSetTheirBitsWhenNotOne) {
    CLayer& l = frameLayer(1);
    layer->setLayerCoef(1, 0.5, false);
    EXPECT_EQ(l.xCoef, 0.5);
    EXPECT_NE(l.dwOptions & 0x1, 0);
    layer->setLayerCoef(1, 0.25, true);
    EXPECT_NE(l.dwOptions & 0x2, 0);
    layer->setLayerCoef(1, 1.0, false);
    EXPECT_EQ(l.dwOptions & 0x1, 0);
    EXPECT_NE(l.dwOptions & 0x2, 0);
    // Held as a 32-bit float; a value past its range is its largest.
    layer->setLayerCoef(1, 0.1, false);
    EXPECT_EQ(l.xCoef, static_cast<double>(0.1f));
    layer->setLayerCoef(1, 1e300, true);
    EXPECT_EQ(l.yCoef, static_cast<double>(FLT_MAX));
    layer->setLayerCoef(5, 0.5, false);  // out of range: nothing
}

TEST_F(LayerProperties, LayersAreFoundByNameWithoutCase) {
    EXPECT_EQ(layer->FindLayerByName(u"middle"), 2);
    EXPECT_EQ(layer->FindLayerByName(u"BACK"), 1);
    EXPECT_EQ(layer->FindLayerByName(u""), 0);  // the unnamed third layer is never found
    EXPECT_EQ(layer->FindLayerByName(u"Front"), 0);
    EXPECT_EQ(layer->nLayers(), 3);
}

TEST_F(LayerProperties, DescriptionListsTheEntriesFromTheStartPosition) {
    // The second layer holds A1 B1 A2 A3 (names Ball, Brick).
    std::vector<int32_t> fv = LayerFrame::fixedValues();
    auto line = [&](const char16_t* name, size_t k) {
        std::string d = std::to_string(fv[k]);
        return std::u16string(u"\t") + name + u"\t" + std::u16string(d.begin(), d.end()) + u"\n";
    };
    const std::u16string header = u"Lvl\tName\tFV\n\n";
    EXPECT_EQ(layer->lyrGetList(1, 1), header + line(u"Ball", 2));
    EXPECT_EQ(layer->lyrGetList(0, 1), header);
    EXPECT_EQ(layer->lyrGetList(2, 10), header + line(u"Brick", 3) + line(u"Ball", 4) + line(u"Ball", 5));
    EXPECT_EQ(layer->lyrGetList(9, 10), header);
    // A sprite being deleted takes no position from the start on.
    CSprite* p = f->pendingSprite(1, 1000);
    f->sprites()->moveSpriteBefore(p, f->object(3)->roc->rcSprite);
    EXPECT_EQ(layer->lyrGetList(2, 1), header + line(u"Brick", 3));
    EXPECT_EQ(layer->expGetNumLevels(), 4);
    EXPECT_EQ(layer->expGetLevelFV(2), fv[3]);  // the pending one at 2 is passed over
    EXPECT_EQ(layer->expGetLevelFV(5), fv[5]);
    EXPECT_EQ(layer->expGetLevelFV(6), 0);
    EXPECT_EQ(layer->expGetLevel(fv[4]), 3);     // counted within its own layer, pending not
    EXPECT_EQ(layer->expGetLevel(fv[1]), 2);     // B0 on the first layer
    EXPECT_EQ(layer->expGetLevel(12345), 0);
    EXPECT_EQ(layer->expGetFV(u"brick"), fv[1]);
    EXPECT_EQ(layer->expGetFV(u"Nothing"), 0);
}

// Expressions through the event program: the value 0 of every A set to the expression, read on A0.
TEST(LayerExpressions, AnswerThroughTheEventProgram) {
    std::vector<int32_t> fv = LayerFrame::fixedValues();
    struct Case {
        const char* what;
        ExpressionWriter e;
        int32_t expected;
        std::vector<EventRecord> before = {};
    };
    const Case cases[] = {
        {"15 the current layer at creation", layerExpression(15), 2},
        {"15 after action 38 with layer 3", layerExpression(15), 3, {layerAction(38, {expr(3)})}},
        {"15 after action 38 with layer 4: unchanged", layerExpression(15), 2, {layerAction(38, {expr(4)})}},
        {"15 after action 39 by name", layerExpression(15), 1, {layerAction(39, {text(u"back")})}},
        {"12 the layer count", layerExpression(12), 3},
        {"14 by name", layerExpression(14, {string(u"MIDDLE")}), 2},
        {"8 after setting layer 2's x to 100", layerExpression(8, {number(2)}), 100,
         {layerAction(28, {expr(2), expr(100)})}},
        {"9 after setting both by name", layerExpression(9, {number(1)}), -30,
         {layerAction(35, {text(u"Back"), expr(20), expr(-30)})}},
        {"10 by name", layerExpression(10, {string(u"back")}), 20, {layerAction(35, {text(u"Back"), expr(20), expr(-30)})}},
        {"8 of layer 0", layerExpression(8, {number(0)}), 0},
        {"1 the front", layerExpression(1), fv[5]},
        {"2 the back", layerExpression(2), fv[2]},
        {"2 the back after action 5", layerExpression(2), fv[4], {layerAction(5, {expr(fv[4])})}},
        {"5 the count", layerExpression(5), 4},
        {"6 a level", layerExpression(6, {number(fv[3])}), 2},
        {"7 a fixed value", layerExpression(7, {number(3)}), fv[4]},
        {"0 by name", layerExpression(0, {string(u"ball")}), fv[0]},
        {"0 the held object: A's first, its newest", layerExpression(0, {string(u"")}), fv[5],
         {layerAction(3, {objectParam(A)})}},
        {"20 consumes its parameter", layerExpression(20, {number(7)}).add().integer(5), 5},
        {"25 consumes a string", layerExpression(25, {string(u"x")}).add().integer(6), 6},
        {"16 as an integer when out of range", layerExpression(16, {number(9)}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        std::vector<EventRecord> actions = c.before;
        actions.push_back(action(2, 31, A, {eventparam::valueNumber(0), eventparam::expression(22, 0, c.e)}));
        w.event({always()}, actions);
        LayerFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        EXPECT_EQ(f.object(0)->rov->getValue(0)->getInt(), c.expected);
    }
}

TEST(LayerExpressions, CoefficientsAnswerDoublesAndNamesTexts) {
    EventProgramWriter w = programWriter();
    w.event({always()}, {layerAction(40, {expr(2), real(0.5)}),
                         action(2, 31, A, {eventparam::valueNumber(0), eventparam::expression(22, 0, layerExpression(16, {number(2)}))}),
                         action(2, 31, A, {eventparam::valueNumber(1), eventparam::expression(22, 0, layerExpression(19, {string(u"middle")}))}),
                         action(2, 49, A, {eventparam::stringNumber(0), eventparam::expression(45, 0, layerExpression(13, {number(1)}))}),
                         action(2, 49, A, {eventparam::stringNumber(1), eventparam::expression(45, 0, layerExpression(13, {number(0)}))})});
    LayerFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    CObject* a = f.object(0);
    EXPECT_EQ(a->rov->getValue(0)->getDouble(), 0.5);
    EXPECT_EQ(a->rov->getValue(1)->getDouble(), 1.0);
    EXPECT_EQ(a->rov->getString(0), u"Back");
    EXPECT_EQ(a->rov->getString(1), u"");
}

TEST(LayerConditions, VisibilityByNumberAndNameInTheSameEvent) {
    // Event 1 hides layer 2 and marks A when layer 2 still answers visible; event 2 marks B when
    // layer "middle" answers hidden. The third layer is shown and tested by number.
    EventProgramWriter w = programWriter();
    w.event({always()}, {layerAction(32, {expr(2)})});
    w.event({everyTick(layerCondition(10, {expr(2)}))}, {mark(A, 1)});
    w.event({everyTick(negated(layerCondition(11, {text(u"middle")})))}, {mark(B, 1)});
    w.event({everyTick(layerCondition(10, {expr(0)}))}, {mark(C, 1)});
    LayerFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    EXPECT_EQ(f.object(0)->rov->getValue(0)->getInt(), 0);
    EXPECT_EQ(f.object(1)->rov->getValue(0)->getInt(), 1);
    // The run hid the layer at its screen update, and its objects with it.
    EXPECT_EQ(f.run->rhFrame->layers[1]->dwOptions & (VISIBLE | TOHIDE), 0);
    EXPECT_NE(f.object(2)->roc->rcSprite->sprFlags & (SF_HIDDEN | SF_TOHIDE), 0);
}

}  // namespace
}  // namespace layertest

#include "Display/RendererTestSupport.h"
#include "Support/DrawingContext.h"

namespace layertest {
namespace {

// On the headless ES 2 back end: the third layer hidden leaves the frame drawn next, and the second
// layer moved is drawn at its new offset.
TEST(LayerDrawing, AHiddenLayerLeavesTheNextFrameAndAMovedOneIsDrawnAtItsOffset) {
    HeadlessRenderer h(false, 320, 240);
    if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    LayerFrame f(programWriter());
    ASSERT_NE(f.run, nullptr);
    f.run->renderer = h.renderer.get();
    constexpr uint32_t WHITE = 0xFFFFFFFF, BLACK = 0xFF000000;
    auto draw = [&] {
        h.renderer->clear(0, 0, 0);
        f.tick();
    };
    draw();
    expectPixelColour(h, 94, 94, WHITE);  // B2 on the third layer
    expectPixelColour(h, 34, 44, WHITE);  // A1 on the second
    CRunLayer* layer = f.layerObject();
    layer->showLayer(3, false);
    int32_t x = 20;
    layer->setLayerPosition(2, &x, nullptr);
    draw();
    expectPixelColour(h, 94, 94, BLACK);
    expectPixelColour(h, 34, 44, BLACK);
    expectPixelColour(h, 54, 44, WHITE);  // drawn 20 pixels to the right
    expectPixelColour(h, 14, 14, WHITE);  // A0 on the first layer stays
    layer->showLayer(3, true);
    draw();
    expectPixelColour(h, 94, 94, WHITE);
}

}  // namespace
}  // namespace layertest
