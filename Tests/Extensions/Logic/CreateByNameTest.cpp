// The create-by-name object: objects made from a type's name at a position or at coordinates, on a
// layer held to the frame's, joining the event's selection; run-time backdrops made from a backdrop's
// name; and the name of an object found by the slot of a fixed value.
#include <gtest/gtest.h>

#include <algorithm>

#include "CBkd2.h"
#include "CLayer.h"
#include "CRunFrame.h"
#include "Extensions/Logic/LogicFixture.h"
#include "Logic/CRunCreateByName.h"

namespace logictest {
namespace {

constexpr int OUT = 1, BALL = 2, BALL_TOO = 3, BOX = 4, CBN = 5, WALL_QUICK = 10, TILE = 11, WALL = 12;
constexpr int T_CBN = 32;
constexpr int TILE_IMAGE = 7, WALL_IMAGE = 8;
// The balls' types are the frame's, but none of their objects is made when it starts.

FrameLayout createFrame(int boxes = 1) {
    FrameLayout layout;
    gvdwriter::QuickBackdrop quick;
    quick.cx = 10;
    quick.cy = 10;
    layout.types = {activeType(OUT, u"Out"),
                  activeType(BALL, u"Ball", NOT_AT_START),
                  activeType(BALL_TOO, u"Ball", NOT_AT_START),
                  activeType(BOX, u"Box"),
                  extensionType(CBN, 0, u"Maker"),
                  {WALL_QUICK, gvdwriter::objtype::quickBackdrop, 0, 0, 0, u"Wall", quick.bytes()},
                  {TILE, gvdwriter::objtype::backdrop, 0, 0, 0, u"Tile", gvdwriter::backdropDefinition(0, 0, 8, 8, TILE_IMAGE)},
                  {WALL, gvdwriter::objtype::backdrop, 0, 0, 0, u"Wall", gvdwriter::backdropDefinition(0, 0, 8, 8, WALL_IMAGE)}};
    layout.extensions = {u"CreateByName"};
    // Backdrops first, by layer: the quick "Wall" on layer 0, a "Tile" on layer 1, a backdrop "Wall"
    // and another "Tile" on layer 2.
    layout.objects = {{1, WALL_QUICK, 0, 0, 0, 0, 0}, {2, TILE, 0, 0, 0, 0, 1}, {3, WALL, 0, 0, 0, 0, 2},
                    {4, TILE, 20, 0, 0, 0, 2},      {5, OUT, 0, 0, 0, 0, 0},  {6, CBN, 0, 0, 0, 0, 0},
                    {20, BALL, 0, 0, 0, 0, 0},      {21, BALL_TOO, 0, 0, 0, 0, 0}};
    for (int k = 0; k < boxes; k++) layout.objects.push_back({7 + k, BOX, 100 + 10 * k, 50, 0, 0, 0});
    layout.layers = std::vector<LayerRecord>{{0, 1.0, 1.0, 1, 0, u"Back"}, {0, 1.0, 1.0, 1, 1, u"Middle"},
                                           {0, 1.0, 1.0, 2, 2, u"Front"}};
    return layout;
}

EventRecord createAt(std::u16string_view name, int x, int y, int layer) {
    return ownAction(T_CBN, CBN, 1, {text(name), expr(x), expr(y), expr(layer)});
}

TEST(CreateByName, ObjectsOfANameOnLayersHeldToTheFrame) {
    struct Case {
        const char* what;
        std::u16string name;
        int layer;
        int madeOf;     // the type that gains an object; 0 for none
        int madeLayer;  // the layer it is on
    };
    const Case cases[] = {
        {"a name of no type", u"Nothing", 0, 0, 0},
        {"names compare with case", u"ball", 0, 0, 0},
        {"two types of the name: the first", u"Ball", 1, BALL, 1},
        {"layer 10 of 3: the last", u"Box", 10, BOX, 2},
        {"layer -5: the creation default", u"Box", -5, BOX, 0},
        {"a backdrop's name makes no object", u"Tile", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter p = programWriter();
        // The new object joins the selection: the value set after it is its own alone.
        p.event({always()}, {createAt(c.name, 33, 44, c.layer), setValue(BALL, 0, number(7)), setValue(BOX, 0, number(7))});
        LogicFrame f(createFrame(), p);
        ASSERT_NE(f.run, nullptr);
        std::vector<int32_t> balls = f.values(BALL), boxes = f.values(BOX), others = f.values(BALL_TOO);
        EXPECT_EQ(others.size(), 0u);
        EXPECT_EQ(balls.size(), c.madeOf == BALL ? 1u : 0u);
        ASSERT_EQ(boxes.size(), c.madeOf == BOX ? 2u : 1u);
        if (c.madeOf == 0) {
            // Without a new object the type's actions run on all its objects as before.
            EXPECT_EQ(boxes[0], 7);
            continue;
        }
        CObject* made = nullptr;
        CObject* old = nullptr;
        for (CObject* ho : f.objects(c.madeOf)) (ho->hoX == 33 && ho->hoY == 44 ? made : old) = ho;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->hoLayer, c.madeLayer);
        EXPECT_EQ(LogicFrame::intValue(made), 7);
        if (c.madeOf == BOX) {
            ASSERT_NE(old, nullptr);
            EXPECT_EQ(LogicFrame::intValue(old), 0);
        }
    }
}

TEST(CreateByName, APositionRelativeToThreeParentsMakesThree) {
    EventProgramWriter p = programWriter();
    EventPosition pos;
    pos.parentOi = BOX;
    pos.x = 5;
    pos.y = -3;
    p.event({always()}, {ownAction(T_CBN, CBN, 0, {text(u"Ball"), eventparam::position(pos), expr(0)})});
    LogicFrame f(createFrame(3), p);
    ASSERT_NE(f.run, nullptr);
    std::vector<CObject*> balls = f.objects(BALL);
    ASSERT_EQ(balls.size(), 3u);
    std::vector<int32_t> xs;
    for (CObject* ball : balls) {
        xs.push_back(ball->hoX);
        EXPECT_EQ(ball->hoY, 47);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<int32_t>{105, 115, 125}));
}

size_t backdrops(CRun* run, int layer) {
    CLayer* l = run->rhFrame->layers[static_cast<size_t>(layer)].get();
    return l->pBkd2 ? static_cast<size_t>(l->pBkd2->size()) : 0;
}

TEST(CreateByName, BackdropsFromTheFirstBackdropOfTheName) {
    struct Case {
        const char* what;
        std::u16string name;
        int layer;
        int image;  // of the backdrop made on the layer; 0 for none
    };
    const Case cases[] = {
        {"on two layers: the first layer's", u"Tile", 0, TILE_IMAGE},
        {"a quick backdrop comes first: nothing", u"Wall", 0, 0},
        {"no such name", u"Stone", 0, 0},
        {"an object's name", u"Box", 0, 0},
        {"a layer beyond the frame's", u"Tile", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter p = programWriter();
        p.event({always()}, {ownAction(T_CBN, CBN, 3, {text(c.name), expr(60), expr(70), expr(1), expr(c.layer)})});
        LogicFrame f(createFrame(), p);
        ASSERT_NE(f.run, nullptr);
        size_t total = backdrops(f.run, 0) + backdrops(f.run, 1) + backdrops(f.run, 2);
        EXPECT_EQ(total, c.image != 0 ? 1u : 0u);
        if (c.image == 0 || backdrops(f.run, c.layer) != 1) continue;
        auto* b = static_cast<CBkd2*>(f.run->rhFrame->layers[static_cast<size_t>(c.layer)]->pBkd2->get(0));
        EXPECT_EQ(b->img, c.image);
        EXPECT_EQ(b->x, 60);
        EXPECT_EQ(b->y, 70);
        EXPECT_EQ(b->obstacleType, 1);
        EXPECT_EQ(b->colMode, CBkd2::COLMODE_MASK);
    }
}

TEST(CreateByName, ANameIsFoundByTheSlotOfAFixedValue) {
    EventProgramWriter p = programWriter();
    ExpressionWriter fixed = ExpressionWriter().objectNumbered(2, 16, OUT, 1);
    p.event({always()}, {setString(OUT, 0, own(T_CBN, CBN, 0, {fixed})), setString(OUT, 1, own(T_CBN, CBN, 1, {fixed}))});
    LogicFrame f(createFrame(), p);
    ASSERT_NE(f.run, nullptr);
    CObject* out = f.object(OUT);
    CObject* box = f.object(BOX);
    ASSERT_TRUE(out != nullptr && box != nullptr);
    auto setFixed = [&](int32_t v) { LogicFrame::value(out, 1)->forceInt(v); };
    setFixed(box->fixedValue());
    f.tick();
    EXPECT_EQ(LogicFrame::string(out, 0), u"Box");
    EXPECT_EQ(LogicFrame::string(out, 1), u"");  // no such expression
    // Destroyed, its slot empty: no name. A newer object in the slot answers for the value.
    const int32_t old = box->fixedValue();
    const int16_t slot = box->hoNumber;
    f.run->f_KillObject(slot, true);
    f.tick();
    EXPECT_EQ(LogicFrame::string(out, 0), u"");
    int32_t number = f.run->f_CreateObject(-1, BALL, 0, 0, -1, 0, -1, -1);
    ASSERT_EQ(number, slot);
    ASSERT_NE(f.run->rhObjectList[static_cast<size_t>(number)]->fixedValue(), old);
    f.tick();
    EXPECT_EQ(LogicFrame::string(out, 0), u"Ball");
    setFixed(-1);
    f.tick();
    EXPECT_EQ(LogicFrame::string(out, 0), u"");
}

}  // namespace
}  // namespace logictest
