// The object mover: what lies in the rectangle where it was is carried by its move (each edge of
// the containment), carrying turned off and on, a carried object on a movement moved through the
// movement's position setters, its size from the block and the actions (0 and -1 refused), and its
// condition and expressions.
#include <gtest/gtest.h>

#include "CRunMvtExtension.h"
#include "ExtMoversBlocks.h"
#include "Extensions/Motion/MoversFixture.h"
#include "Motion/CRunObjectMover.h"

namespace moverstest {
namespace {

using motiontest::addGlobal;
using motiontest::atStep;
using motiontest::extExpression;
using motiontest::intParam;
using motiontest::programWriter;
using motiontest::setGlobal;

constexpr int MOVER = 1, CARGO = 2, RIDER = 3;
constexpr int MOVER_KIND = 32;
// The rider's actor record and the maker lent in the rider test must use this same name, since it
// is what ties the object to its movement.
constexpr const char16_t* RIDER_MODULE = u"quandrel-vector";

// Action numbers count from 80, so n is the extension's own number: here 0 and 1 set width and
// height, 2 and 3 turn carrying on and off.
EventRecord moverAction(int n, std::vector<EventParam> params = {}) {
    return action(MOVER_KIND, 80 + n, MOVER, std::move(params));
}

// The mover at (100, 100), 50 by 40, and cargo (8 by 8) at the places given.
struct MoverFrame : MoversFrame {
    // The rider flag goes to both the actor list and the placed objects, so that no object is
    // placed without its kind. With it set, a maker for the rider's module should be lent before
    // the frame is built.
    MoverFrame(const std::vector<std::pair<int32_t, int32_t>>& cargo, const Bytes& block,
               EventProgramWriter w = programWriter(), bool rider = false)
        : MoversFrame({{MOVER, u"ObjectMover", block}}, actors(rider), {}, placed(cargo, rider), std::move(w)) {}
    static std::vector<Actor> actors(bool rider) {
        std::vector<Actor> a = {{CARGO}};
        if (rider) a.push_back({RIDER, RIDER_MODULE});
        return a;
    }
    // Cargo is placed in the order given, with handles from 11 up, and the rider comes last at
    // (110, 110), inside the mover's 50 by 40 rectangle.
    static std::vector<LevelObjectRecord> placed(const std::vector<std::pair<int32_t, int32_t>>& cargo, bool rider) {
        std::vector<LevelObjectRecord> out = {{10, MOVER, 100, 100, 0, 0, 0}};
        int handle = 11;
        for (auto [x, y] : cargo) out.push_back({handle++, CARGO, x, y, 0, 0, 0});
        if (rider) out.push_back({handle++, RIDER, 110, 110, 0, 0, 0});
        return out;
    }
    CObject* mover() const { return object(MOVER); }
    // This name hides the base's template of the same name, hence the qualified call.
    CRunObjectMover* ext() const { return MoversFrame::ext<CRunObjectMover>(MOVER); }
    // Only writes the mover's position. Nothing is carried until the next tick, when the extension
    // compares this position with the one it remembered.
    void moveBy(int32_t dx, int32_t dy) {
        mover()->hoX = mover()->hoX + dx;
        mover()->hoY = mover()->hoY + dy;
    }
};

TEST(ObjectMover, CarriesWhatLiesInItsFormerRectangle) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool carried;
    };
    // The mover covers x 100 to 150 and y 100 to 140. Left and top edges count as inside, right
    // and bottom ones do not: cargo 8 wide at 141 ends at 149 and is carried, at 142 it ends at
    // 150 and stays. Likewise 131 + 8 = 139 is in and 132 + 8 = 140 is out.
    const Case cases[] = {
        {"left edge on the left edge", 100, 110, true},
        {"left of it", 99, 110, false},
        {"right edge one short of the right edge", 141, 110, true},
        {"right edge on the right edge", 142, 110, false},
        {"top edge on the top edge", 110, 100, true},
        {"above it", 110, 99, false},
        {"bottom edge one short of the bottom edge", 110, 131, true},
        {"bottom edge on the bottom edge", 110, 132, false},
        {"far away", 400, 400, false},
    };
    std::vector<std::pair<int32_t, int32_t>> places;
    // All cases share one frame, one cargo object each, so index k below means the same case in
    // both lists.
    for (const Case& c : cases) places.push_back({c.x, c.y});
    MoverFrame f(places, gvdwriter::objectMoverBlock(50, 40, 1));
    ASSERT_NE(f.ext(), nullptr);
    EXPECT_EQ(f.mover()->hoImgWidth, 50);
    // A tick before the move lets the mover settle at its starting place, so the next one sees
    // exactly (5, -3).
    f.tick();
    f.moveBy(5, -3);
    f.tick();
    std::vector<CObject*> cargo = f.objects(CARGO);
    ASSERT_EQ(cargo.size(), std::size(cases));
    for (size_t k = 0; k < cargo.size(); k++) {
        SCOPED_TRACE(cases[k].what);
        const int32_t dx = cases[k].carried ? 5 : 0, dy = cases[k].carried ? -3 : 0;
        EXPECT_EQ(cargo[k]->hoX, cases[k].x + dx);
        EXPECT_EQ(cargo[k]->hoY, cases[k].y + dy);
    }
    // It tests against where it was: after the move the next tick carries nothing.
    f.tick();
    // This cargo still lies inside the mover, now at (105, 97), so only the lack of a new move
    // keeps it at 105.
    EXPECT_EQ(cargo[0]->hoX, 105);
    EXPECT_EQ(f.ext()->previousX, 105);
    EXPECT_EQ(f.ext()->previousY, 97);
}

TEST(ObjectMover, MovesMadeWhileDisabledAreNotCarriedLater) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {moverAction(2)});
    w.event({atStep(2)}, {moverAction(3)});
    // The condition is tested at step 3 alone, so global 2 counts one for each visit made while
    // carrying is on.
    w.event({atStep(3), condition(MOVER_KIND, -81, MOVER)}, {addGlobal(2, ExpressionWriter().integer(1))});
    MoverFrame f({{110, 110}}, gvdwriter::objectMoverBlock(50, 40, 0), w);
    CObject* cargo = f.object(CARGO);
    f.step(3);
    EXPECT_EQ(f.g(2), 0);  // disabled
    f.moveBy(10, 0);
    f.tick();
    EXPECT_EQ(cargo->hoX, 110);
    f.step(1);  // enabled: the move made while off is not carried
    f.tick();
    EXPECT_EQ(cargo->hoX, 110);
    f.step(3);
    EXPECT_EQ(f.g(2), 1);
    // The mover stands at (110, 100) by now, so the cargo at (110, 110) touches its left edge and
    // is still inside: it goes to (106, 112).
    f.moveBy(-4, 2);
    f.tick();
    EXPECT_EQ(cargo->hoX, 106);
    EXPECT_EQ(cargo->hoY, 112);
    f.step(2);  // disabled again
    f.moveBy(-4, 0);
    f.tick();
    EXPECT_EQ(cargo->hoX, 106);
}

// A movement that notes the positions set through it and takes them.
std::vector<std::pair<char, int32_t>>& riderSets() {
    static std::vector<std::pair<char, int32_t>> s;
    return s;
}
struct RiderMovement : CRunMvtExtension {
    void setXPosition(int32_t x) override {
        riderSets().push_back({'x', x});
        // The call is noted even without an object; only the placing needs one.
        if (ho) ho->hoX = x;
    }
    void setYPosition(int32_t y) override {
        riderSets().push_back({'y', y});
        if (ho) ho->hoY = y;
    }
};

TEST(ObjectMover, ACarriedObjectOnAMovementGoesThroughItsSetters) {
    // Lent before the frame exists, so that the rider's movement can be found while its objects
    // are being made.
    ScopedMvtMaker lend(RIDER_MODULE, [] { return std::unique_ptr<CRunMvtExtension>(std::make_unique<RiderMovement>()); });
    riderSets().clear();
    MoverFrame f({{120, 110}}, gvdwriter::objectMoverBlock(50, 40, 1), programWriter(), true);
    f.tick();
    // Drops whatever was set during loading and the first tick, leaving only the calls the
    // carrying makes.
    riderSets().clear();
    f.moveBy(3, 4);
    f.tick();
    // One call for each axis, x first, with the final position and not the distance: 110 + 3 and
    // 110 + 4.
    EXPECT_EQ(riderSets(), (std::vector<std::pair<char, int32_t>>{{'x', 113}, {'y', 114}}));
    // The object without a movement of its own is placed directly and marked changed.
    EXPECT_EQ(f.object(CARGO)->hoX, 123);
    EXPECT_EQ(f.object(CARGO)->hoY, 114);
}

TEST(ObjectMover, SizeFromTheBlockAndTheActions) {
    struct Case {
        const char* what;
        Bytes block;
        int32_t setWidth, setHeight;
        int32_t width, height;  // the expressions after the actions
        bool carried;
    };
    // The actions refuse 0 and -1, but the block's width is taken as it is, so 0 and -1 from there
    // remain. At 9 by 9 the mover ends at 109, short of the cargo at 110. With no block the
    // actions still give 60 by 60, large enough to hold the cargo, yet nothing is carried because
    // the switch also reads as off.
    const Case cases[] = {
        {"block size", gvdwriter::objectMoverBlock(50, 40, 1), 0, -1, 50, 40, true},
        {"widths set", gvdwriter::objectMoverBlock(50, 40, 1), 9, 9, 9, 9, false},
        {"a block width of 0", gvdwriter::objectMoverBlock(0, 40, 1), -1, 0, 0, 40, false},
        {"a block width of -1", gvdwriter::objectMoverBlock(-1, 40, 1), 0, 0, -1, 40, false},
        {"a short block reads zeros", gvdwriter::objectMoverBlock(50, 40, 1, 6), 0, 0, 50, 0, false},
        {"no block", {}, 60, 60, 60, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        // The size actions come first in the list, so the expressions after them read the new
        // size.
        w.event({atStep(1)}, {moverAction(0, {intParam(c.setWidth)}), moverAction(1, {intParam(c.setHeight)}),
                              setGlobal(2, extExpression(MOVER_KIND, MOVER, 0)),
                              setGlobal(3, extExpression(MOVER_KIND, MOVER, 1)),
                              setGlobal(4, ExpressionWriter().integer(1).add().append(extExpression(MOVER_KIND, MOVER, 2)))});
        MoverFrame f({{110, 110}}, c.block, w);
        f.step(1);
        EXPECT_EQ(f.g(2), c.width);
        EXPECT_EQ(f.g(3), c.height);
        EXPECT_EQ(f.g(4), 1);  // no expression 2
        // The event at step 1 has already set the size, so this move is judged by the new
        // rectangle.
        f.moveBy(1, 1);
        f.tick();
        EXPECT_EQ(f.object(CARGO)->hoX, c.carried ? 111 : 110);
    }
}

}  // namespace
}  // namespace moverstest
