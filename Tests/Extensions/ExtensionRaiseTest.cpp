// The host's raises from inside an action: the actions after the raise act on the event's own
// selection and reach every instance of the raising kind, whatever the raised events selected;
// and an object parameter's action reaches every instance of the extension.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <utility>

#include "Boards/CRunAdvGameBoard.h"
#include "Boards/CRunAdvPathMov.h"
#include "Boards/CRunFlocking.h"
#include "ExtBoardsHexBlocks.h"
#include "ExtBoardsMatchBlocks.h"
#include "Extensions/Motion/MotionFixture.h"

namespace extensionraisetest {
namespace {

using namespace motiontest;

constexpr int KIND = 1, PIECE = 2;
constexpr int G_RAISED = 2;

EventRecord kindAction(int n, std::vector<EventParam> params = {}) { return action(32, 80 + n, KIND, std::move(params)); }
EventRecord kindCondition(int n, std::vector<EventParam> params = {}) {
    return condition(32, -(81 + n), KIND, std::move(params));
}
EventParam text(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
// "The piece's x compares with x" (3 below, 5 above), which keeps the pieces on that side.
EventRecord xCompared(int comparison, int32_t x) {
    return condition(ACTIVE, -17, PIECE, {eventparam::expression(22, comparison, ExpressionWriter().integer(x))});
}
EventRecord setX(int32_t x) { return action(ACTIVE, 2, PIECE, {intParam(x)}); }
EventRecord countRaise() { return addGlobal(G_RAISED, ExpressionWriter().integer(1)); }

gvdwriter::GameBoardBlock board(int32_t w, int32_t h) {
    gvdwriter::GameBoardBlock b;
    b.width = w;
    b.height = h;
    return b;
}
gvdwriter::FlockingBlock stillFlock() {
    gvdwriter::FlockingBlock b;
    b.type.maxSpeed = 0;
    return b;
}

// The pieces stand still on a static movement; the kind's instances are placed first.
struct RaiseFrame : MotionFrame {
    RaiseFrame(const Kind& kind, int instances, std::vector<int32_t> pieceXs, const EventProgramWriter& w)
        : MotionFrame({kind}, {{PIECE, {MovementDefinition{}}}}, objectsOf(instances, pieceXs), w) {}
    static std::vector<LevelObjectRecord> objectsOf(int instances, const std::vector<int32_t>& xs) {
        std::vector<LevelObjectRecord> out;
        for (int i = 0; i < instances; i++) out.push_back({10 + i, KIND, 0, 0, 0, 0, 0});
        for (size_t i = 0; i < xs.size(); i++) out.push_back({20 + static_cast<int>(i), PIECE, xs[i], 300, 0, 0, 0});
        return out;
    }
    template <typename T>
    T* instance(size_t k) const {
        auto* host = dynamic_cast<CExtension*>(object(KIND, k));
        return host != nullptr ? dynamic_cast<T*>(host->ext.get()) : nullptr;
    }
    int32_t g(int n) { return global(n) != nullptr ? global(n)->getInt() : -999; }
};

// A kind, the actions that prepare it at step 1, an action of it that raises one of its conditions
// at step 2, and that condition as the head of a listening event.
struct RaisingKind {
    const char* what;
    Kind kind;
    std::vector<EventRecord> prepare;
    EventRecord raise;
    EventRecord listener;
    int32_t raised;  // conditions raised for the one selected piece
};

std::vector<RaisingKind> raisingKinds() {
    return {
        {"a board's loop over its cells", {KIND, u"AdvGameBoard", board(1, 1).bytes()}, {}, kindAction(22), kindCondition(2), 1},
        {"a flock's loop over its boids, the listener selecting the looped piece",
         {KIND, u"Flocking", stillFlock().bytes()},
         {kindAction(0, {objectParam(PIECE), intParam(0)})},
         kindAction(29, {text(u"L")}),
         kindCondition(0, {text(u"L"), objectParam(PIECE)}),
         3},  // a boid for each piece
        {"a for-each loop over the selected piece", {KIND, u"ForEach", {}}, {},
         kindAction(0, {text(u"L"), objectParam(PIECE)}), kindCondition(0, {text(u"L")}), 1},
        {"a random group", {KIND, u"jxrandom", {}}, {}, kindAction(2, {intParam(100)}), kindCondition(1, {intParam(100)}), 1},
    };
}

TEST(ExtensionRaise, ActionsAfterARaiseActOnTheEventsOwnSelection) {
    for (const RaisingKind& k : raisingKinds()) {
        for (bool listened : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (listened ? ", listened to" : ", unheard"));
            EventProgramWriter w = programWriter();
            if (!k.prepare.empty()) w.event({atStep(1)}, k.prepare);
            // Of the three pieces only the middle one lies between 30 and 70: it alone moves, whichever
            // piece the raised events selected last.
            w.event({atStep(2), xCompared(5, 30), xCompared(3, 70)},
                    {k.raise, setX(99), addGlobal(3, ExpressionWriter().integer(1))});
            if (listened) w.event({k.listener}, {countRaise()});
            RaiseFrame f(k.kind, 1, {10, 50, 100}, w);
            ASSERT_NE(f.object(KIND), nullptr);
            f.step(1);
            f.step(2);
            EXPECT_EQ(f.g(G_RAISED), listened ? k.raised : 0);
            std::vector<int32_t> xs;
            for (CObject* piece : f.objects(PIECE)) xs.push_back(piece->hoX);
            EXPECT_EQ(xs, (std::vector<int32_t>{10, 99, 100}));
            EXPECT_EQ(f.g(3), 1);  // the event ran its actions once
        }
    }
}

TEST(ExtensionRaise, AnEventRaisedAgainFromItsOwnActionsKeepsItsRepeatOverTheSelectedObjects) {
    // The listener moves every piece 1 to the right, counts a level and raises itself again, `levels`
    // deep: each run of it reaches every piece, the outer ones too once the inner ones have ended.
    constexpr int G_DEPTH = 4;
    EventRecord addToPieces = action(ACTIVE, 2, PIECE, {exprParam(ExpressionWriter().object(ACTIVE, 11, PIECE).add().integer(1))});
    for (const RaisingKind& k : raisingKinds()) {
        if (k.raised != 1) continue;  // one raise for each action: the depth is the levels'
        for (int levels : {2, 3}) {
            SCOPED_TRACE(std::string(k.what) + ", " + std::to_string(levels) + " levels");
            EventProgramWriter w = programWriter();
            EventRecord below = condition(-1, -8, -1,
                                          {eventparam::shortValue(50, G_DEPTH - 1),
                                           eventparam::expression(22, 3, ExpressionWriter().integer(levels))});
            w.event({atStep(1)}, {k.raise});
            w.event({k.listener, below}, {addToPieces, addGlobal(G_DEPTH, ExpressionWriter().integer(1)), k.raise});
            RaiseFrame f(k.kind, 1, std::vector<int32_t>(static_cast<size_t>(levels), 50), w);
            ASSERT_NE(f.object(KIND), nullptr);
            f.step(1);
            EXPECT_EQ(f.g(G_DEPTH), levels);
            std::vector<int32_t> xs;
            for (CObject* piece : f.objects(PIECE)) xs.push_back(piece->hoX - 50);
            EXPECT_EQ(xs, std::vector<int32_t>(static_cast<size_t>(levels), levels));
        }
    }
}

TEST(ExtensionRaise, SelectionsNarrowedByRaisesInsideRaisesAreGivenBack) {
    // The outer event keeps the pieces right of 30; the listener, raised two levels deep, narrows the
    // same pieces to those left of 70 at each level and raises itself again. Each level's actions
    // after its raise act on its own selection.
    constexpr int G_DEPTH = 4, G_MIDDLE = 5;
    for (const RaisingKind& k : raisingKinds()) {
        if (k.raised != 1) continue;
        SCOPED_TRACE(k.what);
        EventProgramWriter w = programWriter();
        EventRecord below = condition(-1, -8, -1,
                                      {eventparam::shortValue(50, G_DEPTH - 1), eventparam::expression(22, 3, ExpressionWriter().integer(2))});
        w.event({atStep(1), xCompared(5, 30)}, {k.raise, setX(99)});
        w.event({k.listener, below, xCompared(3, 70)},
                {addGlobal(G_DEPTH, ExpressionWriter().integer(1)), k.raise,
                 addGlobal(G_MIDDLE, ExpressionWriter().object(ACTIVE, 11, PIECE))});
        RaiseFrame f(k.kind, 1, {10, 50, 100}, w);
        ASSERT_NE(f.object(KIND), nullptr);
        f.step(1);
        EXPECT_EQ(f.g(G_DEPTH), 2);
        // After its raise each listener run read the first piece of its own selection, the one at 50
        // (the newest object comes first in its type's chain).
        EXPECT_EQ(f.g(G_MIDDLE), 2 * 50);
        std::vector<int32_t> xs;
        for (CObject* piece : f.objects(PIECE)) xs.push_back(piece->hoX);
        EXPECT_EQ(xs, (std::vector<int32_t>{10, 99, 99}));
    }
}

TEST(ExtensionRaise, AForEachAfterAFastLoopLeavesTheCallersRepeatItsPieces) {
    // The event keeps the pieces right of 30 and moves each to 99, one a pass. In its first pass a
    // fast loop evaluates an event of another loop, and a for-each over the group of every piece
    // raises a listener that narrows the pieces to the one at 50. The later passes still reach every
    // piece the event kept.
    for (bool fastLoop : {false, true}) {
        SCOPED_TRACE(fastLoop ? "after a fast loop" : "without a fast loop");
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {kindAction(5, {objectParam(PIECE), text(u"G")})});
        std::vector<EventRecord> acts = {setX(99)};
        if (fastLoop) acts.push_back(action(-1, 14, -1, {text(u"F"), intParam(2)}));
        acts.push_back(kindAction(4, {text(u"L"), text(u"G")}));
        w.event({atStep(2), xCompared(5, 30)}, acts);
        w.event({condition(-1, -16, -1, {text(u"other")})}, {countRaise()});
        w.event({kindCondition(0, {text(u"L")}), xCompared(5, 45), xCompared(3, 55)}, {countRaise()});
        RaiseFrame f({KIND, u"ForEach", {}}, 1, {10, 40, 50, 60}, w);
        ASSERT_NE(f.object(KIND), nullptr);
        f.step(1);
        f.step(2);
        EXPECT_EQ(f.g(G_RAISED), 4);  // a turn for each piece, each keeping the piece at 50
        std::vector<int32_t> xs;
        for (CObject* piece : f.objects(PIECE)) xs.push_back(piece->hoX);
        EXPECT_EQ(xs, (std::vector<int32_t>{10, 99, 99, 99}));
    }
}

TEST(ExtensionRaise, ForEachLoopsFastLoopsAndDestructionsInsideOneAnother) {
    // The event keeps the pieces right of 30 and loops over them; the pieces are at 10, 40, 50, 60.
    struct Case {
        const char* what;
        std::vector<EventRecord> actions;  // of the event, around its loop
        std::vector<EventGroup> listeners;
        int32_t raised;
        std::vector<int32_t> xs;  // of the pieces left after the step
    };
    auto ev = [](std::vector<EventRecord> c, std::vector<EventRecord> a) {
        EventGroup g;
        g.conditions = std::move(c);
        g.actions = std::move(a);
        return g;
    };
    const EventRecord loopL = kindAction(0, {text(u"L"), objectParam(PIECE)});
    const Case cases[] = {
        // Each of the 3 turns starts a fast loop, whose turn loops over all 4 pieces.
        {"a for-each inside a fast loop inside a for-each",
         {setX(99), loopL},
         {ev({kindCondition(4, {text(u"L")})}, {action(-1, 14, -1, {text(u"F"), intParam(1)})}),
          ev({condition(-1, -16, -1, {text(u"F")})}, {kindAction(0, {text(u"M"), objectParam(PIECE)})}),
          ev({kindCondition(0, {text(u"M")})}, {countRaise()})},
         12,
         {10, 99, 99, 99}},
        {"each turn destroys its piece",
         {loopL, setX(99)},
         {ev({kindCondition(4, {text(u"L")})}, {action(ACTIVE, 24, PIECE), countRaise()})},
         3,
         {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(2), xCompared(5, 30)}, c.actions);
        for (const EventGroup& g : c.listeners) w.groups.push_back(g);
        RaiseFrame f({KIND, u"ForEach", {}}, 1, {10, 40, 50, 60}, w);
        ASSERT_NE(f.object(KIND), nullptr);
        f.step(1);
        f.step(2);
        f.step(3);
        EXPECT_EQ(f.g(G_RAISED), c.raised);
        std::vector<int32_t> xs;
        for (CObject* piece : f.objects(PIECE)) xs.push_back(piece->hoX);
        EXPECT_EQ(xs, c.xs);
    }
}

TEST(ExtensionRaise, EveryInstanceOfTheRaisingKindGetsTheActionsAfterTheRaise) {
    EventProgramWriter w = programWriter();
    // Each board loops over its one cell, raising the loop event, and is then set.
    w.event({atStep(1)}, {kindAction(22), kindAction(0, {intParam(0), intParam(0), intParam(7)})});
    w.event({kindCondition(2)}, {countRaise()});
    RaiseFrame f({KIND, u"AdvGameBoard", board(1, 1).bytes()}, 2, {}, w);
    ASSERT_NE(f.instance<CRunAdvGameBoard>(1), nullptr);
    f.step(1);
    EXPECT_EQ(f.g(G_RAISED), 2);
    for (size_t i = 0; i < 2; i++) EXPECT_EQ(f.instance<CRunAdvGameBoard>(i)->board.getBrick(0, 0), 7) << "board " << i;
}

TEST(ExtensionRaise, AnObjectParameterReachesEveryInstanceOfTheExtension) {
    struct Case {
        const char* what;
        Kind kind;
        EventRecord act;
        // Whether instance k of the kind took the piece.
        std::function<bool(const RaiseFrame&, size_t, const CObject*)> took;
    };
    const Case cases[] = {
        {"a flock adds a boid", {KIND, u"Flocking", stillFlock().bytes()}, kindAction(0, {objectParam(PIECE), intParam(0)}),
         [](const RaiseFrame& f, size_t k, const CObject* piece) {
             const CRunFlocking* flock = f.instance<CRunFlocking>(k);
             return flock != nullptr && flock->boids().size() == 1 && flock->boids()[0]->fixedValue == piece->fixedValue();
         }},
        {"a board imports an object", {KIND, u"AdvGameBoard", board(2, 2).bytes()}, kindAction(19, {objectParam(PIECE)}),
         [](const RaiseFrame& f, size_t k, const CObject* piece) {
             const CRunAdvGameBoard* b = f.instance<CRunAdvGameBoard>(k);
             return b != nullptr && b->board.fixedAtPos(3) == piece->fixedValue() && b->board.AddIncrement == 1;
         }},
        {"a path mover takes its object", {KIND, u"AdvPathMov", gvdwriter::PathMoverBlock{}.bytes()},
         kindAction(15, {objectParam(PIECE)}),
         [](const RaiseFrame& f, size_t k, const CObject* piece) {
             const CRunAdvPathMov* m = f.instance<CRunAdvPathMov>(k);
             return m != nullptr && m->hasObject && m->objectFixed == piece->fixedValue();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {c.act});
        RaiseFrame f(c.kind, 2, {10}, w);
        ASSERT_NE(f.object(PIECE), nullptr);
        f.step(1);
        for (size_t k = 0; k < 2; k++) EXPECT_TRUE(c.took(f, k, f.object(PIECE))) << "instance " << k;
    }
}

}  // namespace
}  // namespace extensionraisetest
