// The path mover in a running frame: its data block, a network and route built by actions, an
// active carried along the route with its arrival and stop events, the active destroyed
// mid-journey, and conditions and expressions read by the event program.
#include <gtest/gtest.h>

#include <utility>

#include "Boards/CRunAdvPathMov.h"
#include "CFile.h"
#include "ExtBoardsMatchBlocks.h"
#include "Extensions/Motion/MotionFixture.h"

namespace pathmoverframetest {
namespace {

using namespace motiontest;

// Object numbers shared by the frame's object list and the event records; both sides must use the
// same ones for an event to find its object.
constexpr int MOVER = 1, RIDER = 2;
// Global values the events count in. ConditionsAndExpressions stores its results from global 10
// on, clear of these three.
constexpr int G_REACHED = 2, G_STOPPED = 3, G_TEST = 4;

// Type 32 addresses the mover in event records. Actions number upwards from 80 and conditions
// downwards from -81, so moverAction(3) is 83 and moverCondition(3) is -84.
EventRecord moverAction(int n, std::vector<EventParam> params = {}) { return action(32, 80 + n, MOVER, std::move(params)); }
EventRecord moverCondition(int n, std::vector<EventParam> params = {}) {
    return condition(32, -(81 + n), MOVER, std::move(params));
}

struct MoverFrame : MotionFrame {
    MoverFrame(const EventProgramWriter& w, const gvdwriter::PathMoverBlock& block, int riders = 1)
        // The rider stands on a static movement, which gives it common run data.
        : MotionFrame({{MOVER, u"AdvPathMov", block.bytes()}}, {{RIDER, {MovementDefinition{}}}}, objectsOf(riders), w) {}
    // Static, since it runs in the initializer of the base class, before the members exist. Each
    // rider starts at x 300, well off the route, so a rider found on the route was carried there.
    static std::vector<LevelObjectRecord> objectsOf(int riders) {
        std::vector<LevelObjectRecord> out = {{10, MOVER, 40, 60, 0, 0, 0}};
        for (int i = 0; i < riders; i++) out.push_back({11 + i, RIDER, 300, 300 + i, 0, 0, 0});
        return out;
    }
    CRunAdvPathMov* mover() const { return ext<CRunAdvPathMov>(MOVER); }
    // A missing global gives -999, which no test expects, so it can't pass for a count of 0.
    int32_t g(int n) { return global(n) != nullptr ? global(n)->getInt() : -999; }
};

// Nodes 1 (0, 0), 2 (100, 0), 3 (100, 100), roads 1 -> 2 -> 3 and a slow 1 -> 3; the rider set
// and the route to 3 found from node 1.
std::vector<EventRecord> buildRoute() {
    // The order matters: roads name nodes by number, so the nodes come first, and the route is
    // searched only once the roads are in. By length alone the diagonal 1 -> 3 would win, 141
    // against 200; only its factor of 0.5 makes the way by node 2 cheaper.
    std::vector<EventRecord> out;
    for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}}) out.push_back(moverAction(0, {intParam(x), intParam(y)}));
    out.push_back(moverAction(3, {intParam(1), intParam(2), realParam(1.0)}));
    out.push_back(moverAction(3, {intParam(2), intParam(3), realParam(1.0)}));
    out.push_back(moverAction(3, {intParam(1), intParam(3), realParam(0.5)}));
    out.push_back(moverAction(4, {intParam(1)}));
    out.push_back(moverAction(8, {intParam(3)}));
    out.push_back(moverAction(15, {objectParam(RIDER)}));
    return out;
}

// These events have no step condition, so they run whenever the mover raises them. Adding rather
// than setting shows an event told twice or not at all.
void countEvents(EventProgramWriter& w) {
    w.event({moverCondition(4)}, {addGlobal(G_REACHED, ExpressionWriter().integer(1))});
    w.event({moverCondition(3)}, {addGlobal(G_STOPPED, ExpressionWriter().integer(1))});
}

TEST(PathMoverBlock, FieldsAndShortBlocks) {
    gvdwriter::PathMoverBlock full;
    full.width = 12;
    full.height = 14;
    full.speedTimes100 = 250;
    full.xOffset = -4;
    full.yOffset = 9;
    full.changeDirection = true;
    gvdwriter::PathMoverBlock flags;
    flags.changeX = false;
    std::vector<uint8_t> two = flags.bytes();
    // The whole block reads changeY as true without setting it, so its default is true; the false
    // expected below comes from this byte alone.
    two[21] = 2;  // only 1 is true
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        float speed;
        int32_t xoffset, yoffset;
        bool changeX, changeY, changeDirection, autoStep;
    };
    // Speed is stored times 100: 250 reads as 2.5. The first 12 bytes still hold the speed but end
    // before the offsets and flags, which therefore read 0 and false.
    const Case cases[] = {
        {"whole", full.bytes(), 2.5f, -4, 9, true, true, true, true},
        {"short: the rest reads 0", full.bytes(12), 2.5f, 0, 0, false, false, false, false},
        {"a flag byte of 2 is false", two, 1.0f, 0, 0, false, false, false, true},
        {"no block", {}, 0, 0, 0, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CRunAdvPathMov m;
        // The last case passes a null file, and creation must still succeed with every value at
        // zero.
        std::unique_ptr<CFile> file =
            k.bytes.empty() ? nullptr : CFile::initWithBytes(k.bytes.data(), static_cast<int32_t>(k.bytes.size()));
        EXPECT_TRUE(m.createRunObject(file.get(), nullptr, 0));
        EXPECT_EQ(m.speed, k.speed);
        EXPECT_EQ((std::pair{m.xoffset, m.yoffset}), (std::pair{k.xoffset, k.yoffset}));
        EXPECT_EQ((std::vector<bool>{m.ChangeX, m.ChangeY, m.ChangeDirection, m.enableautostep}),
                  (std::vector<bool>{k.changeX, k.changeY, k.changeDirection, k.autoStep}));
        EXPECT_FALSE(m.ismoving);
    }
    // In a frame the host takes the creation position and the block's size.
    MoverFrame f(programWriter(), full, 0);
    CObject* host = f.object(MOVER);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ((std::vector<int32_t>{host->hoX, host->hoY, host->hoImgWidth, host->hoImgHeight}),
              (std::vector<int32_t>{40, 60, 12, 14}));
}

TEST(PathMoverFrame, TheRiderFollowsTheCheapestRouteAndEachArrivalIsTold) {
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> build = buildRoute();
    // Writing the direction is off in a default block, and the rcDir checks below need it on.
    build.push_back(moverAction(27, {intParam(1)}));
    // The start comes last, when the route and the rider are both set.
    build.push_back(moverAction(11));
    w.event({atStep(1)}, build);
    countEvents(w);
    gvdwriter::PathMoverBlock block;
    // 2500 is a speed of 25, so each leg of 100 takes 4 steps and the whole route 8.
    block.speedTimes100 = 2500;
    block.xOffset = 3;
    MoverFrame f(w, block);
    f.step(1);
    ASSERT_NE(f.mover(), nullptr);
    // The journey holds node indexes from 0, while the events number nodes from 1: 0, 1, 2 are
    // nodes 1, 2, 3.
    EXPECT_EQ(f.mover()->network.journey, (std::vector<int32_t>{0, 1, 2}));  // by node 2, not the slow road
    EXPECT_TRUE(f.mover()->ismoving);
    CObject* rider = f.object(RIDER);
    ASSERT_NE(rider, nullptr);
    std::vector<std::pair<int32_t, int32_t>> trail;
    std::vector<int32_t> dirs;
    // The 8 steps of the route fit in nine ticks whether or not the first tick makes two of them.
    for (int t = 0; t < 9; t++) {
        f.tick();
        trail.emplace_back(rider->hoX, rider->hoY);
        dirs.push_back(rider->roc ? rider->roc->rcDir : -1);
    }
    // 25 a tick; each node reached is placed with the offsets; the last tick holds node 3 itself.
    const int32_t firstX = trail[0].first;
    EXPECT_TRUE(firstX == 28 || firstX == 53) << firstX;  // one or two steps, by where the step falls in the tick
    // The x offset of 3 is absent here: the rider ends at 100, not 103.
    EXPECT_EQ(trail.back(), (std::pair<int32_t, int32_t>{100, 100}));
    EXPECT_EQ(dirs[0], 0);     // right
    // The sixth tick lies 150 or 175 along the route, on the second leg in either timing.
    // Directions run from 0 to 31 and y grows downwards.
    EXPECT_EQ(dirs[5], 24);    // down
    // Nodes 2 and 3 count as reached; the starting node doesn't.
    EXPECT_EQ(f.g(G_REACHED), 2);
    EXPECT_EQ(f.g(G_STOPPED), 1);
    EXPECT_FALSE(f.mover()->ismoving);
}

TEST(PathMoverFrame, ARiderDestroyedMidJourneyIsLetGoAndTheTravelGoesOn) {
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> build = buildRoute();
    build.push_back(moverAction(11));
    w.event({atStep(1)}, build);
    w.event({atStep(2)}, {action(ACTIVE, 24, RIDER)});
    countEvents(w);
    gvdwriter::PathMoverBlock block;
    block.speedTimes100 = 2500;
    MoverFrame f(w, block);
    f.step(1);
    f.tick();
    CObject* rider = f.object(RIDER);
    ASSERT_NE(rider, nullptr);
    // The slot is read while the rider still exists, because the pointer must not be used after
    // step 2.
    const int16_t slot = rider->hoNumber;
    f.step(2);
    ASSERT_TRUE(f.objects(RIDER).empty());
    // The newcomer takes the destroyed rider's slot. A mover that still held the slot number would
    // drag it away from (7, 7).
    const int32_t n = f.run->f_CreateObject(-1, RIDER, 7, 7, 0, 0, -1, slot);
    ASSERT_EQ(n, slot);
    CObject* newcomer = f.run->rhObjectList[static_cast<size_t>(n)];
    for (int t = 0; t < 9; t++) f.tick();
    EXPECT_EQ((std::pair<int32_t, int32_t>{newcomer->hoX, newcomer->hoY}), (std::pair<int32_t, int32_t>{7, 7}));
    EXPECT_EQ(f.g(G_REACHED), 2);
    EXPECT_EQ(f.g(G_STOPPED), 1);
    // The mover keeps its own position, which reaches node 3 with nobody to carry.
    EXPECT_EQ(f.mover()->x, 100);
}

TEST(PathMoverFrame, ConditionsAndExpressions) {
    struct Case {
        const char* what;
        int n;
        std::vector<Arg> args;
        int32_t expected;
    };
    // Nodes count from 1, and 0 means none, but places in the journey and connections count from
    // 0: journey place 2 is node 3, and place 3 is past the end. The point (95, 5) lies about 7.1
    // from node 2, within the radius of 10. Results are read as integers, so 141.4 gives 141 and
    // the factor 0.5 gives 0, the same as no road.
    const Case cases[] = {
        {"nearest node", 0, {I(95), I(5), I(10)}, 2},
        {"nearest node with radius 0", 0, {I(100), I(0), I(0)}, 0},
        {"nodes", 1, {}, 3},
        {"journey node 2", 2, {I(2)}, 3},
        {"journey node past the end", 2, {I(3)}, 0},
        {"journey length", 3, {}, 3},
        {"speed", 6, {}, 25},
        {"distance 1 to 3", 7, {I(1), I(3)}, 141},
        {"node y", 9, {I(3)}, 100},
        {"node x of no node", 8, {I(4)}, 0},
        {"target of connection 1 of node 1", 15, {I(1), I(1)}, 3},
        {"connections of node 1", 16, {I(1)}, 2},
        {"factor of 1 -> 3", 17, {I(1), I(3)}, 0},
        {"factor of 1 -> 2", 17, {I(1), I(2)}, 1},
        {"factor of 2 -> 1: no road", 17, {I(2), I(1)}, 0},
        {"write-x flag", 18, {}, 1},
        {"write-direction flag", 20, {}, 0},
        {"number past the last", 21, {}, 0},
    };
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> actions = buildRoute();
    // The 18 results go to globals 10 to 27, in the order of the cases.
    for (size_t i = 0; i < std::size(cases); i++)
        actions.push_back(setGlobal(10 + static_cast<int>(i), extExpression(32, MOVER, cases[i].n, cases[i].args)));
    w.event({atStep(1)}, actions);
    // One-way roads: 1 -> 2 is one, 2 -> 1 none.
    w.event({atStep(2), moverCondition(1, {intParam(1), intParam(2)})},
            {addGlobal(G_TEST, ExpressionWriter().integer(1))});
    // Each condition adds its own decimal digit, so the final sum of 1 proves that the first held
    // and the other two didn't.
    w.event({atStep(2), moverCondition(1, {intParam(2), intParam(1)})},
            {addGlobal(G_TEST, ExpressionWriter().integer(10))});
    // The route is built but never started in this test, so this condition must not hold.
    w.event({atStep(2), moverCondition(0)}, {addGlobal(G_TEST, ExpressionWriter().integer(100))});
    gvdwriter::PathMoverBlock block;
    block.speedTimes100 = 2500;
    MoverFrame f(w, block);
    f.step(1);
    for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(f.g(10 + static_cast<int>(i)), cases[i].expected) << cases[i].what;
    f.step(2);
    EXPECT_EQ(f.g(G_TEST), 1);
}

}  // namespace
}  // namespace pathmoverframetest
