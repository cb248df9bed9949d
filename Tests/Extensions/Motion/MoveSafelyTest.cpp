// The move-safely object: the stepped walk from the noted places to the new ones, its step events
// with their positions and counts, backing out of a wall with the step event "overlaps a backdrop:
// Stop", skipping to the end, step lengths below 1, a back-out that never gets clear, records whose
// object is gone, and a step event that resets the list or registers objects during the walk.
#include <gtest/gtest.h>

#include "Extensions/Motion/MoversFixture.h"
#include "Motion/CRunMoveSafely2.h"

namespace moverstest {
namespace {

using motiontest::addGlobal;
using motiontest::atStep;
using motiontest::extExpression;
using motiontest::intParam;
using motiontest::objectParam;
using motiontest::programWriter;
using motiontest::setGlobal;

constexpr int SAFE = 1, SA = 2, SB = 3, SWALL = 4, SNOTE = 5;
constexpr int SAFE_KIND = 32, NOTE_KIND = 33;
constexpr int G_STEPS = 2, G_READ = 3;

EventRecord safeAction(int n, std::vector<EventParam> params = {}) {
    return action(SAFE_KIND, 80 + n, SAFE, std::move(params));
}
EventRecord stepEvent() { return condition(SAFE_KIND, -81, SAFE); }
EventRecord noteAction() { return action(NOTE_KIND, 80, SNOTE); }

// What each step event saw: the step's x and y (relative to the start) and the object's place.
struct Seen {
    int32_t x, y;
    bool operator==(const Seen&) const = default;
};

struct SafeCase {
    int32_t dist = 1;
    int32_t dx = 10, dy = 0;     // the move made between Prepare and Start
    int32_t wallX = 1000;        // the wall's left edge (A is 8 wide, from x 0)
    int32_t wallWidth = 20;
    int32_t startX = 0;          // A's place before the move
    bool stopOnWall = true;      // the step event "A overlaps a backdrop: Stop"
    bool skipAtFirst = false;    // Stop2 at the first step
    std::vector<EventRecord> more{};  // more actions of the step event
};

// A frame with the object, A at (0, 100), B at (200, 100) and the wall, running the case: A is
// registered and noted at step 1, moved, and walked at step 2.
struct SafeFrame {
    std::vector<Seen> seen;
    LentNote lent{[this](CRun*) {
        if (CRunMoveSafely2* s = frame ? frame->ext<CRunMoveSafely2>(SAFE) : nullptr) seen.push_back({s->X - startX, s->Y - 100});
    }};
    std::unique_ptr<MoversFrame> frame;
    int32_t startX = 0;

    explicit SafeFrame(const SafeCase& c, std::vector<LevelObjectRecord> extra = {}) : startX(c.startX) {
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {safeAction(3, {objectParam(SA), intParam(c.dist)}), safeAction(0)});
        w.event({atStep(2)}, {safeAction(1)});
        std::vector<EventRecord> acts = {noteAction(), addGlobal(G_STEPS, ExpressionWriter().integer(1))};
        for (const EventRecord& r : c.more) acts.push_back(r);
        w.event({stepEvent()}, acts);
        if (c.stopOnWall) w.event({stepEvent(), overlapsBackdrop(SA)}, {safeAction(2)});
        if (c.skipAtFirst) {
            w.event({stepEvent()}, {setGlobal(G_READ, extExpression(SAFE_KIND, SAFE, 4))});
            w.event({stepEvent(), globalIs(G_READ, 0)}, {safeAction(4)});
        }
        std::vector<LevelObjectRecord> objects = {{10, SAFE, 0, 0, 0, 0, 0}, {11, SNOTE, 0, 0, 0, 0, 0},
                                                  {12, SA, c.startX, 100, 0, 0, 0},  {13, SB, 200, 100, 0, 0, 0},
                                                  {14, SWALL, c.wallX, 0, 0, 0, 0}};
        for (const LevelObjectRecord& r : extra) objects.push_back(r);
        frame = std::make_unique<MoversFrame>(std::vector<Kind>{{SAFE, u"MoveSafely2"}, {SNOTE, NOTE_NAME}},
                                              std::vector<Actor>{{SA}, {SB}},
                                              std::vector<Wall>{{SWALL, c.wallWidth, 480}}, objects, w);
        frame->setG(G_READ, -1);
    }
    CRunMoveSafely2* safe() const { return frame->ext<CRunMoveSafely2>(SAFE); }
    CObject* a() const { return frame->object(SA); }
    // Registers and notes, moves A by the case's offset, walks.
    void play(const SafeCase& c) {
        frame->step(1);
        a()->hoX = a()->hoX + c.dx;
        a()->hoY = a()->hoY + c.dy;
        frame->step(2);
    }
};

TEST(MoveSafely, WalksTheWayInStepsAndAlwaysEndsAtTheNewPlace) {
    struct Case {
        const char* what;
        SafeCase c;
        std::vector<Seen> seen;
    };
    const std::vector<Case> cases = {
        {"(+10, +4) one index a step", {1, 10, 4},
         {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 4}}},
        {"(+10, +4) four indices a step", {4, 10, 4}, {{1, 0}, {5, 2}, {9, 3}, {10, 4}}},
        {"a step length of 0 is 1", {0, 3, 0}, {{1, 0}, {2, 0}, {3, 0}}},
        {"a step length of -3 is 1", {-3, 0, -3}, {{0, -1}, {0, -2}, {0, -3}}},
        {"a length beyond the way: the first index, then the end", {50, -6, 2}, {{-1, 0}, {-6, 2}}},
        {"one index", {1, 1, 1}, {{1, 1}}},
        {"not moved: no step", {1, 0, 0}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SafeFrame f(k.c);
        ASSERT_NE(f.safe(), nullptr);
        f.play(k.c);
        EXPECT_EQ(f.seen, k.seen);
        EXPECT_EQ(f.frame->g(G_STEPS), static_cast<int32_t>(k.seen.size()));
        EXPECT_EQ(f.safe()->Loopindex, static_cast<int32_t>(k.seen.size()));
        EXPECT_EQ(f.safe()->Debug, static_cast<int32_t>(k.seen.size()));
        EXPECT_EQ(f.a()->hoX, k.c.dx);
        EXPECT_EQ(f.a()->hoY, 100 + k.c.dy);
    }
}

TEST(MoveSafely, StopBacksOutOneIndexAtATimeAndStaysClear) {
    struct Case {
        const char* what;
        SafeCase c;
        std::vector<Seen> seen;
        int32_t endX;
        int32_t loops;  // steps counted (back-out steps are not)
    };
    const std::vector<Case> cases = {
        // The wall from x 11: A (8 wide) overlaps from index 4. Stopped at 6, backed out by 5 and 4,
        // clear at 3.
        {"stopped at 6, in at 5 and 4", {5, 10, 0, 11}, {{1, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0}}, 3, 2},
        {"one index a step: stopped at the first index in", {1, 10, 0, 11}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {3, 0}}, 3, 4},
        // A wall wider than the frame: never clear; the back-out ends a way's length behind the
        // old place.
        {"never clear", {1, 10, 0, -1000, 3000, 300}, {{1, 0}, {0, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {-5, 0}, {-6, 0},
                                                  {-7, 0}, {-8, 0}, {-9, 0}, {-10, 0}}, -10, 1},
        {"no wall in the way", {3, 10, 0, 100}, {{1, 0}, {4, 0}, {7, 0}, {10, 0}}, 10, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SafeFrame f(k.c);
        f.play(k.c);
        EXPECT_EQ(f.seen, k.seen);
        EXPECT_EQ(f.a()->hoX, k.c.startX + k.endX);
        EXPECT_EQ(f.safe()->X, k.c.startX + k.endX);
        EXPECT_EQ(f.safe()->Loopindex, k.loops);
        EXPECT_EQ(f.safe()->Debug, k.loops);
        EXPECT_FALSE(f.safe()->hasstopped);  // cleared after the walk
    }
}

TEST(MoveSafely, SkipGoesToTheLastStepAtOnce) {
    SafeCase c{1, 10, 0};
    c.stopOnWall = false;
    c.skipAtFirst = true;
    SafeFrame f(c);
    f.play(c);
    EXPECT_EQ(f.seen, (std::vector<Seen>{{1, 0}, {10, 0}}));
    EXPECT_EQ(f.a()->hoX, 10);
}

TEST(MoveSafely, WithoutRecordsOrACurrentOneNothingWalks) {
    SafeCase c;
    SafeFrame f(c);
    CRunMoveSafely2* s = f.safe();
    s->start();  // no records: nothing
    EXPECT_EQ(f.frame->g(G_STEPS), 0);
    s->stop();   // no current record: the flags only, no event
    EXPECT_TRUE(s->hasstopped);
    EXPECT_TRUE(s->inobstacle);
    EXPECT_EQ(f.frame->g(G_STEPS), 0);
    s->Temp = 7;
    s->Temp2 = 2;
    s->hasstopped = false;
    s->stop2();
    EXPECT_EQ(s->Temp2, 7);
    s->hasstopped = true;
    f.play(c);  // a walk clears the flag again
    EXPECT_EQ(f.frame->g(G_STEPS), 10);
    EXPECT_FALSE(s->hasstopped);
}

TEST(MoveSafely, ExpressionsThroughTheEvents) {
    const int32_t expected[] = {3, 101, -1, 1, 4, 4, 0};  // -1: A's fixed value
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> reads;
    for (int n = 0; n < 7; n++) reads.push_back(setGlobal(10 + n, extExpression(SAFE_KIND, SAFE, n)));
    w.event({atStep(1)}, {safeAction(3, {objectParam(SA), intParam(1)}), safeAction(0), safeAction(5, {intParam(9)})});
    w.event({atStep(2)}, {safeAction(1)});
    w.event({atStep(3)}, reads);
    w.event({stepEvent(), overlapsBackdrop(SA)}, {safeAction(2)});
    MoversFrame f({{SAFE, u"MoveSafely2"}}, {{SA}}, {{SWALL, 20, 480}},
                  {{10, SAFE, 0, 0, 0, 0, 0}, {12, SA, 0, 100, 0, 0, 0}, {14, SWALL, 11, 0, 0, 0, 0}}, w);
    f.step(1);
    f.object(SA)->hoX = 10;
    f.object(SA)->hoY = 105;
    f.step(2);
    f.step(3);
    for (int n = 0; n < 7; n++)
        EXPECT_EQ(f.g(10 + n), expected[n] == -1 ? f.object(SA)->fixedValue() : expected[n]) << "expression " << n;
    // Action 5 keeps its number; no step reads it.
    EXPECT_EQ(f.ext<CRunMoveSafely2>(SAFE)->Dist, 9);
}

TEST(MoveSafely, ARecordWhoseObjectIsGoneIsDropped) {
    for (bool beforePrepare : {true, false}) {
        SCOPED_TRACE(beforePrepare);
        SafeCase c;
        SafeFrame f(c);
        f.frame->step(1);  // registered and noted
        // A is replaced by a newcomer in its slot, before the next Prepare or before Start.
        CObject* newcomer = f.frame->replace(f.a(), true);
        ASSERT_NE(newcomer, nullptr);
        if (beforePrepare) f.safe()->prepare();
        f.frame->step(2);
        EXPECT_TRUE(f.safe()->records.empty());
        EXPECT_EQ(f.frame->g(G_STEPS), 0);
        EXPECT_EQ(newcomer->hoX, 300);
    }
}

TEST(MoveSafely, AStepEventMayResetTheListOrRegisterObjects) {
    struct Case {
        const char* what;
        std::vector<EventRecord> more;
        size_t records;  // after the walk
    };
    const std::vector<Case> cases = {
        {"reset", {safeAction(6)}, 0},
        {"register", {safeAction(3, {objectParam(SB), intParam(1)})}, 11},
        {"reset and register", {safeAction(6), safeAction(3, {objectParam(SB), intParam(2)})}, 1},
        {"note again and reset", {safeAction(0), safeAction(6)}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SafeCase c{1, 10, 0};
        c.stopOnWall = false;
        c.more = k.more;
        SafeFrame f(c);
        f.play(c);
        // The walk went on whole over the records as they stood when Start began.
        EXPECT_EQ(f.seen.size(), 10u);
        EXPECT_EQ(f.a()->hoX, 10);
        EXPECT_EQ(f.safe()->records.size(), k.records);
    }
}

TEST(MoveSafely, AStartFromAStepEventWalksOnceTheRunningWalkReturns) {
    // Every step event asks for Start: the walk goes on along its own way, then the objects go back
    // to their noted places and walk once more; the Starts asked for then walk no further.
    SafeCase c{1, 5, 0};
    c.stopOnWall = false;
    c.more = {safeAction(1)};
    SafeFrame f(c);
    f.play(c);
    const std::vector<Seen> twice = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    EXPECT_EQ(f.seen, twice);
    EXPECT_EQ(f.safe()->Debug, 10);
    EXPECT_EQ(f.a()->hoX, 5);
    EXPECT_EQ(f.safe()->records.size(), 1u);
    // The next walk starts afresh.
    f.seen.clear();
    f.frame->step(2);
    EXPECT_FALSE(f.seen.empty());
}

}  // namespace
}  // namespace moverstest

namespace moverstest {
namespace {

TEST(MoveSafely, AWayOfAnyLengthEndsWithinTheRunsLoopBudget) {
    SafeCase c{1, 2000000000, -2000000000};
    c.stopOnWall = false;
    SafeFrame f(c);
    f.frame->step(1);
    f.a()->hoX = c.dx;
    f.a()->hoY = c.dy;
    f.frame->run->fastLoopTurnsLeft = 300;
    f.frame->step(2);
    EXPECT_EQ(f.seen.size(), 300u);
    // Index 2 of 2,000,000,100, exact (its products are beyond 32 bits).
    EXPECT_EQ(f.seen[1], (Seen{1, -2}));
}

}  // namespace
}  // namespace moverstest
