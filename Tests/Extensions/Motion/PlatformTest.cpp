// The event-driven platform object, tick by tick with its tests answered by events ("the hero
// overlaps a backdrop: obstacle found", "the hero overlaps the platform active: platform found"):
// walking speeds and their move counts, deceleration and keys, a floor, a 3-pixel step, a wall, a
// ceiling, a slope down, a jump-through platform from above and from below, the test events
// counted per tick, pausing, and the numbers of its block.
#include <gtest/gtest.h>

#include <climits>

#include "ExtMoversBlocks.h"
#include "Extensions/Motion/MoversFixture.h"
#include "Motion/CRunPlatform.h"
#include "Motion/MotionText.h"

namespace moverstest {
namespace {

using motiontest::addGlobal;
using motiontest::always;
using motiontest::atStep;
using motiontest::intParam;
using motiontest::objectParam;
using motiontest::programWriter;

constexpr int PF = 1, HERO = 2, LEDGE = 3, W1 = 4, W2 = 5, W3 = 6;
constexpr int PF_KIND = 32;
constexpr int G_OBSTACLE_TESTS = 2, G_PLATFORM_TESTS = 3;

EventRecord pfAction(int n, std::vector<EventParam> params = {}) { return action(PF_KIND, 80 + n, PF, std::move(params)); }
EventRecord pfCondition(int n) { return condition(PF_KIND, -(81 + n), PF); }

struct Rect {
    int32_t x, y, w, h;
};
struct HeroSetup {
    int32_t heroX = 100, heroY = 100;
    std::vector<Rect> walls{};                      // obstacles (three at most)
    std::vector<std::pair<int32_t, int32_t>> ledges{};  // jump-through platform actives, 8 by 8
    gvdwriter::PlatformBlock block{};
    std::vector<std::pair<int, int32_t>> settings{};  // actions 6 to 21 given at step 1
    std::vector<EventRecord> everyTick{};             // actions given every tick (keys)
};

gvdwriter::PlatformBlock walker(int32_t gravity = 0, int32_t stepUp = 0, int32_t slope = 0) {
    gvdwriter::PlatformBlock b;
    b.numbers = {1000, 1000, 0, 0, gravity, 500, 0, stepUp, slope};
    return b;
}

struct PlatformFrame : MoversFrame {
    explicit PlatformFrame(const HeroSetup& s) : MoversFrame({{PF, u"Platform", s.block.bytes()}}, {{HERO}, {LEDGE}}, walls(s),
                                                         objects(s), program(s)) {}
    static std::vector<Wall> walls(const HeroSetup& s) {
        std::vector<Wall> out;
        const int handles[] = {W1, W2, W3};
        for (size_t i = 0; i < s.walls.size() && i < 3; i++) out.push_back({handles[i], s.walls[i].w, s.walls[i].h});
        return out;
    }
    static std::vector<LevelObjectRecord> objects(const HeroSetup& s) {
        std::vector<LevelObjectRecord> out = {{10, PF, 0, 0, 0, 0, 0}, {11, HERO, s.heroX, s.heroY, 0, 0, 0}};
        const int handles[] = {W1, W2, W3};
        int h = 12;
        for (size_t i = 0; i < s.walls.size() && i < 3; i++) out.push_back({h++, handles[i], s.walls[i].x, s.walls[i].y, 0, 0, 0});
        for (auto [x, y] : s.ledges) out.push_back({h++, LEDGE, x, y, 0, 0, 0});
        return out;
    }
    static EventProgramWriter program(const HeroSetup& s) {
        EventProgramWriter w = programWriter();
        std::vector<EventRecord> first = {pfAction(2, {objectParam(HERO)})};
        for (auto [n, v] : s.settings) first.push_back(pfAction(n, {intParam(v)}));
        w.event({atStep(1)}, first);
        if (!s.everyTick.empty()) w.event({always()}, s.everyTick);
        w.event({pfCondition(0)}, {addGlobal(G_OBSTACLE_TESTS, ExpressionWriter().integer(1))});
        w.event({pfCondition(0), overlapsBackdrop(HERO)}, {pfAction(0)});
        w.event({pfCondition(1)}, {addGlobal(G_PLATFORM_TESTS, ExpressionWriter().integer(1))});
        w.event({pfCondition(1), condition(motiontest::ACTIVE, -14, HERO, {eventparam::object(LEDGE, motiontest::ACTIVE)})},
                {pfAction(1)});
        return w;
    }
    CRunPlatform* platform() const { return ext<CRunPlatform>(PF); }
    CObject* hero() const { return object(HERO); }
    // One tick; the test events it raised.
    std::pair<int32_t, int32_t> tickCounted() {
        setG(G_OBSTACLE_TESTS, 0);
        setG(G_PLATFORM_TESTS, 0);
        tick();
        return {g(G_OBSTACLE_TESTS), g(G_PLATFORM_TESTS)};
    }
    void begin() {
        step(1);  // the object chosen and the settings given; moved from the next tick
        setG(G_OBSTACLE_TESTS, 0);
        setG(G_PLATFORM_TESTS, 0);
    }
};

TEST(Platform, WalksInWholePixelsOfItsMoveCounts) {
    struct Case {
        const char* what;
        int32_t velocity;
        std::vector<int32_t> dx;  // pixels moved per tick
    };
    const Case cases[] = {
        {"100: nothing in the first tick", 100, {0, 1, 1, 1}},
        {"150", 150, {1, 1, 2, 1, 2}},
        {"-250", -250, {-2, -2, -3, -2, -3}},
        {"50", 50, {0, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroSetup s;
        s.block = walker();
        s.settings = {{6, c.velocity}};
        PlatformFrame f(s);
        ASSERT_NE(f.platform(), nullptr);
        f.begin();
        for (size_t k = 0; k < c.dx.size(); k++) {
            const int32_t x = f.hero()->hoX;
            auto [obstacleTests, platformTests] = f.tickCounted();
            EXPECT_EQ(f.hero()->hoX - x, c.dx[k]) << "tick " << k;
            // Two obstacle tests a clear pixel (before and after it); no vertical motion, no
            // platform test.
            EXPECT_EQ(obstacleTests, 2 * std::abs(c.dx[k])) << "tick " << k;
            EXPECT_EQ(platformTests, 0);
        }
        EXPECT_EQ(f.hero()->hoY, 100);
    }
}

TEST(Platform, KeysAccelerateAndDecelerationStops) {
    struct Case {
        const char* what;
        std::vector<EventRecord> keys;
        int32_t accel, decel, start;
        std::vector<int32_t> velocities;
    };
    const Case cases[] = {
        {"no key: 100 less 40, then within 40", {}, 0, 40, 100, {60, 0, 0}},
        {"no key, moving left", {}, 0, 40, -100, {-60, 0}},
        {"right key", {pfAction(3)}, 30, 40, 0, {30, 60, 90}},
        {"left key", {pfAction(4)}, 30, 40, 0, {-30, -60}},
        {"a key lasts one tick", {}, 30, 40, 0, {30, 0, 0}},
        {"both keys: deceleration only", {pfAction(3), pfAction(4)}, 30, 10, 100, {90, 80, 70}},
        {"held to the maximum", {pfAction(3)}, 400, 0, 900, {1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroSetup s;
        s.block = walker();
        s.settings = {{10, c.accel}, {11, c.decel}, {6, c.start}};
        if (c.keys.empty() && c.start == 0) s.settings.push_back({3, 0});  // the right key, once
        s.everyTick = c.keys;
        PlatformFrame f(s);
        f.begin();
        for (size_t k = 0; k < c.velocities.size(); k++) {
            f.tick();
            EXPECT_EQ(f.platform()->PFMove.XVelocity, c.velocities[k]) << "tick " << k;
        }
    }
}

// A floor from y 200 across the frame, the hero standing on it at y 192 (8 high).
constexpr Rect FLOOR{0, 200, 640, 40};

TEST(Platform, FallsOntoTheFloorAndStandsThere) {
    HeroSetup s;
    s.heroY = 150;
    s.block = walker(100);
    PlatformFrame f(s);
    s.walls = {FLOOR};
    PlatformFrame g(s);
    for (PlatformFrame* p : {&f, &g}) p->begin();
    for (int i = 0; i < 20; i++) {
        f.tick();
        g.tick();
    }
    EXPECT_GT(f.hero()->hoY, 200);  // nothing below
    EXPECT_FALSE(f.platform()->PFMove.OnGround);
    EXPECT_EQ(g.hero()->hoY, 192);
    EXPECT_TRUE(g.platform()->PFMove.OnGround);
    // Landed in tick 9 (velocity and count 0, the count then -100): gravity gives it 100 again in
    // each even tick, which moves nothing, and in each odd one a step into the floor that puts it
    // back and clears the velocity again.
    EXPECT_EQ(g.platform()->PFMove.YVelocity, 100);
    g.tick();
    EXPECT_EQ(g.platform()->PFMove.YVelocity, 0);
    EXPECT_EQ(g.hero()->hoY, 192);
}

TEST(Platform, ClimbsAStepNoHigherThanItsStepUp) {
    struct Case {
        int32_t stepUp;
        bool climbs;
    };
    for (Case c : {Case{4, true}, Case{3, true}, Case{2, false}, Case{0, false}}) {
        SCOPED_TRACE(c.stepUp);
        HeroSetup s;
        s.heroY = 192;
        // A step 3 pixels high from x 120.
        s.walls = {FLOOR, {120, 197, 100, 3}};
        s.block = walker(100, c.stepUp);
        s.settings = {{6, 200}};
        PlatformFrame f(s);
        f.begin();
        bool blocked = false;
        for (int i = 0; i < 20; i++) {
            f.tick();
            if (f.platform()->PFMove.XVelocity == 0 && !blocked) {
                blocked = true;
                // The blocked step leaves the move count at -100.
                EXPECT_EQ(f.platform()->PFMove.XMoveCount, -100);
            }
        }
        if (c.climbs) {
            EXPECT_GT(f.hero()->hoX, 125);
            EXPECT_EQ(f.hero()->hoY, 189);
            EXPECT_FALSE(blocked);
        } else {
            EXPECT_EQ(f.hero()->hoX, 112);
            EXPECT_EQ(f.hero()->hoY, 192);
            EXPECT_TRUE(blocked);
        }
    }
}

TEST(Platform, AWallStopsItAndACeilingEndsAJump) {
    {
        HeroSetup s;
        s.heroY = 192;
        s.walls = {FLOOR, {140, 0, 20, 200}};
        s.block = walker(100, 4);
        s.settings = {{6, 300}};
        PlatformFrame f(s);
        f.begin();
        for (int i = 0; i < 20; i++) f.tick();
        EXPECT_EQ(f.hero()->hoX, 132);  // its right edge against the wall
        EXPECT_EQ(f.hero()->hoY, 192);
        EXPECT_EQ(f.platform()->PFMove.XVelocity, 0);
    }
    {
        HeroSetup s;
        s.heroY = 150;
        s.walls = {{0, 100, 640, 20}};
        s.block = walker(0);
        s.settings = {{7, -500}};
        PlatformFrame f(s);
        f.begin();
        std::vector<int32_t> ys;
        for (int i = 0; i < 8; i++) {
            f.tick();
            ys.push_back(f.hero()->hoY);
        }
        // 500 a tick from a count of 0: 4 pixels, then 5 a tick; the ceiling's last row is 119.
        EXPECT_EQ(ys, (std::vector<int32_t>{146, 141, 136, 131, 126, 121, 120, 120}));
        EXPECT_EQ(f.platform()->PFMove.YVelocity, 0);
        EXPECT_FALSE(f.platform()->PFMove.OnGround);
    }
}

TEST(Platform, SlopeCorrectionPullsItDownOntoLowerGround) {
    struct Case {
        int32_t correction;
        int32_t y;  // once past the edge
        bool onGround;
    };
    // The lower ground is 3 pixels down: a correction of 4 reaches it (the 4th pixel meets it).
    for (Case c : {Case{4, 195, true}, Case{3, 192, true}, Case{2, 192, true}, Case{0, 192, false}}) {
        SCOPED_TRACE(c.correction);
        HeroSetup s;
        s.heroY = 192;
        // Ground at y 200 left of x 120, at y 203 from there.
        s.walls = {{0, 200, 120, 40}, {120, 203, 520, 40}};
        s.block = walker(0, 0, c.correction);
        s.settings = {{6, 200}};
        PlatformFrame f(s);
        f.begin();
        for (int i = 0; i < 20; i++) f.tick();
        EXPECT_GT(f.hero()->hoX, 125);
        EXPECT_EQ(f.hero()->hoY, c.y);
        // Found on the upper ground, before the edge, and never lost without a fall.
        EXPECT_EQ(f.platform()->PFMove.OnGround, c.onGround);
    }
}

TEST(Platform, AJumpThroughPlatformStopsItFromAboveOnly) {
    struct Case {
        const char* what;
        int32_t heroY, yVelocity;
        bool colTop, enabled;
        bool lands;  // on the ledge at y 150 (standing at 142)
    };
    const Case cases[] = {
        {"falling from above, tested on top", 120, 0, true, true, true},
        {"falling from above, any overlap", 120, 0, false, true, true},
        {"falling from inside it, tested on top", 146, 0, true, true, false},
        {"falling from inside it, any overlap: lifted out", 146, 0, false, true, false},
        {"platforms not tested", 120, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroSetup s;
        s.heroY = c.heroY;
        s.ledges = {{100, 150}};
        s.block = walker(100);
        s.block.jumpThroughColTop = c.colTop;
        s.block.enableJumpThrough = c.enabled;
        PlatformFrame f(s);
        f.begin();
        int32_t platformTests = 0;
        for (int i = 0; i < 15; i++) platformTests += f.tickCounted().second;
        if (c.lands) {
            EXPECT_EQ(f.hero()->hoY, 142);
            EXPECT_TRUE(f.platform()->PFMove.OnGround);
        } else if (c.heroY == 146 && !c.colTop) {
            // Each overlapping pixel lifts it one back: it stays where it began falling into it.
            EXPECT_EQ(f.hero()->hoY, 146);
        } else {
            EXPECT_GT(f.hero()->hoY, 158);
            EXPECT_FALSE(f.platform()->PFMove.OnGround);
        }
        if (c.enabled)
            EXPECT_GT(platformTests, 0);
        else
            EXPECT_EQ(platformTests, 0);
    }
}

TEST(Platform, RisingThroughAPlatformRaisesTestsWhoseAnswersAreIgnored) {
    HeroSetup s;
    s.heroY = 170;
    s.ledges = {{100, 150}};
    s.block = walker(0);
    s.block.enableJumpThrough = true;
    s.settings = {{7, -500}};
    PlatformFrame f(s);
    f.begin();
    std::vector<int32_t> ys, tests;
    for (int i = 0; i < 8; i++) {
        tests.push_back(f.tickCounted().second);
        ys.push_back(f.hero()->hoY);
    }
    EXPECT_EQ(ys, (std::vector<int32_t>{166, 161, 156, 151, 146, 141, 136, 131}));
    EXPECT_EQ(tests, (std::vector<int32_t>{4, 5, 5, 5, 5, 5, 5, 5}));  // one a pixel, answered or not
}

TEST(Platform, PausedItStaysAndItsKeysAreStillCleared) {
    HeroSetup s;
    s.block = walker(100);
    s.settings = {{17, 0}, {6, 300}};
    s.everyTick = {pfAction(3)};
    PlatformFrame f(s);
    f.begin();
    for (int i = 0; i < 3; i++) {
        auto [obstacleTests, platformTests] = f.tickCounted();
        EXPECT_EQ(obstacleTests + platformTests, 0);
        // The events gave the key after the object's tick; its next tick clears it unused.
        EXPECT_TRUE(f.platform()->PFMove.RightKey);
        f.platform()->handleRunObject();
        EXPECT_FALSE(f.platform()->PFMove.RightKey);
    }
    EXPECT_EQ(f.hero()->hoX, 100);
    EXPECT_EQ(f.hero()->hoY, 100);
    EXPECT_EQ(f.platform()->PFMove.XVelocity, 300);  // kept across the pause
    EXPECT_TRUE(f.platform()->condition(5, nullptr));
}

TEST(Platform, AnObjectGoneStopsBeingMoved) {
    HeroSetup s;
    s.block = walker();
    s.settings = {{6, 300}};
    PlatformFrame f(s);
    f.begin();
    f.tick();
    CObject* newcomer = f.replace(f.hero(), true);
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(f.tickCounted(), std::make_pair(0, 0));
    EXPECT_EQ(newcomer->hoX, 300);
}

TEST(Platform, ActionsSetWhatTheExpressionsAndConditionsRead) {
    // Paused first, so that the tick changes nothing; actions 6 to 15 and 19 to 21 set the
    // expressions' numbers 0 to 12.
    HeroSetup s;
    s.block = walker();
    s.settings = {{17, 0}};
    const int actions[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 20, 21};
    for (int k = 0; k < 13; k++) s.settings.push_back({actions[k], 11 * (k + 1) * (k % 2 != 0 ? -1 : 1)});
    PlatformFrame f(s);
    f.begin();
    const CRunPlatform::Move& m = f.platform()->PFMove;
    const int32_t got[] = {m.XVelocity, m.YVelocity, m.MaxXVelocity, m.MaxYVelocity, m.XAccel, m.XDecel, m.Gravity,
                           m.JumpStrength, m.JumpHoldHeight, m.StepUp, m.SlopeCorrection, m.AddXVelocity, m.AddYVelocity};
    for (int k = 0; k < 13; k++) {
        EXPECT_EQ(got[k], 11 * (k + 1) * (k % 2 != 0 ? -1 : 1)) << "action " << actions[k];
        EXPECT_EQ(f.platform()->expression(k)->getInt(), got[k]) << "expression " << k;
    }
    EXPECT_EQ(f.platform()->expression(13)->getInt(), 0);
    // Jump, jump hold, and the state conditions.
    CRunPlatform* p = f.platform();
    p->action(5, nullptr);
    EXPECT_EQ(m.YVelocity, 88);  // minus the jump strength (-88)
    p->action(16, nullptr);
    EXPECT_EQ(m.YVelocity, 88 - 99);
    struct State {
        bool onGround;
        int32_t yVelocity, xVelocity;
        bool conditions[5];  // on ground, jumping, falling, paused, moving
    };
    const State states[] = {{true, 0, 0, {true, false, false, true, false}},
                            {false, 0, 1, {false, true, false, true, true}},
                            {false, 1, -1, {false, false, true, true, true}},
                            {false, -5, 0, {false, true, false, true, false}}};
    for (const State& st : states) {
        p->PFMove.OnGround = st.onGround;
        p->PFMove.YVelocity = st.yVelocity;
        p->PFMove.XVelocity = st.xVelocity;
        for (int n = 0; n < 5; n++) EXPECT_EQ(p->condition(2 + n, nullptr), st.conditions[n]) << "condition " << 2 + n;
    }
    p->action(18, nullptr);
    EXPECT_FALSE(p->condition(5, nullptr));
    EXPECT_FALSE(p->condition(7, nullptr));
}

TEST(Platform, BlockFieldsAreReadAsNumbers) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"  -25abc", -25}, {"", 0},          {"+7", 7},         {"abc", 0},      {" 12 3", 12},
        {"2147483647", INT32_MAX},         {"2147483648", INT32_MAX},          {"-2147483648", INT32_MIN},
        {"-99999999999999", INT32_MIN},    {"9999999999999999", INT32_MAX},
        {"\t12", 0},                        {"\n 12", 0},                     {" \r12", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(motiontext::readNumber(c.text), c.value) << c.text;
    // A whole block, and one cut short: what is missing reads 0.
    gvdwriter::PlatformBlock b;
    b.numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    b.texts[0] = "  -25xyz";
    b.texts[1] = std::string("5\0" "77", 4);  // read up to the NUL
    b.texts[8] = "12345678901234567890";  // beyond its 16 bytes: "1234567890123456", held
    b.jumpThroughColTop = true;
    b.enableJumpThrough = true;
    struct Block {
        std::vector<uint8_t> bytes;
        std::array<int32_t, 9> numbers;
        bool colTop, enabled;
    };
    std::vector<uint8_t> cut = b.bytes();
    cut.resize(8 + 16 * 2 + 5);  // the third field's first bytes: "3" and NULs
    const Block blocks[] = {{b.bytes(), {-25, 5, 3, 4, 5, 6, 7, 8, INT32_MAX}, true, true},
                            {cut, {-25, 5, 3, 0, 0, 0, 0, 0, 0}, false, false},
                            {{}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false}};
    for (const Block& k : blocks) {
        SCOPED_TRACE(k.bytes.size());
        MoversFrame f({{PF, u"Platform", k.bytes}}, {}, {}, {{10, PF, 0, 0, 0, 0, 0}});
        CRunPlatform* p = f.ext<CRunPlatform>(PF);
        ASSERT_NE(p, nullptr);
        const CRunPlatform::Move& m = p->PFMove;
        const std::array<int32_t, 9> got = {m.MaxXVelocity, m.MaxYVelocity, m.XAccel,         m.XDecel,          m.Gravity,
                                            m.JumpStrength, m.JumpHoldHeight, m.StepUp, m.SlopeCorrection};
        EXPECT_EQ(got, k.numbers);
        EXPECT_EQ(p->Col.JumpThroughColTop, k.colTop);
        EXPECT_EQ(p->Col.EnableJumpThrough, k.enabled);
    }
}

}  // namespace
}  // namespace moverstest

namespace moverstest {
namespace {

TEST(Platform, NumbersOfAnySizeEndWithinTheRunsLoopBudget) {
    HeroSetup s;
    s.block = walker(0, INT32_MAX, INT32_MAX);
    s.block.numbers[0] = INT32_MAX;
    s.settings = {{6, INT32_MAX}, {20, INT32_MAX}, {21, -INT32_MAX}};
    PlatformFrame f(s);
    f.begin();
    f.run->fastLoopTurnsLeft = 1000;
    auto [obstacleTests, platformTests] = f.tickCounted();
    EXPECT_GT(obstacleTests, 0);
    EXPECT_LE(obstacleTests, 3 * 1000 + 3);  // at most three tests a turn
    EXPECT_EQ(platformTests, 0);
    EXPECT_EQ(f.run->fastLoopTurnsLeft, 0);
}

}  // namespace
}  // namespace moverstest

namespace moverstest {
namespace {

// The hero's place at each obstacle test of the tick in which it walks into a step 3 pixels high,
// so that the number and order of the tests show: before the pixel, after it, after each pixel of
// the climb, and once more after the climb.
TEST(Platform, ObstacleTestsOfAClimbComeInTheirOrder) {
    constexpr int NOTE = 7, NOTE_KIND = 33;
    struct Case {
        int32_t stepUp;
        std::vector<std::pair<int32_t, int32_t>> tests;
        std::pair<int32_t, int32_t> after;
    };
    const Case cases[] = {
        // Clear at the third pixel up: the test after the climb finds it clear.
        {4, {{112, 192}, {113, 192}, {113, 191}, {113, 190}, {113, 189}, {113, 189}}, {113, 189}},
        // Two pixels up and still in the step: put back down and one pixel back.
        {2, {{112, 192}, {113, 192}, {113, 191}, {113, 190}, {113, 190}}, {112, 192}},
        // No climb: the test after it still comes.
        {0, {{112, 192}, {113, 192}, {113, 192}}, {112, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepUp);
        std::unique_ptr<MoversFrame> frame;
        std::vector<std::pair<int32_t, int32_t>> seen;
        LentNote lent{[&](CRun*) {
            if (CObject* h = frame ? frame->object(HERO) : nullptr) seen.emplace_back(int32_t{h->hoX}, int32_t{h->hoY});
        }};
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {pfAction(2, {objectParam(HERO)}), pfAction(6, {intParam(200)})});
        w.event({pfCondition(0)}, {action(NOTE_KIND, 80, NOTE)});
        w.event({pfCondition(0), overlapsBackdrop(HERO)}, {pfAction(0)});
        frame = std::make_unique<MoversFrame>(
            std::vector<Kind>{{PF, u"Platform", walker(0, c.stepUp).bytes()}, {NOTE, NOTE_NAME}}, std::vector<Actor>{{HERO}},
            std::vector<Wall>{{W1, 640, 40}, {W2, 100, 3}},
            std::vector<LevelObjectRecord>{{10, PF, 0, 0, 0, 0, 0}, {11, NOTE, 0, 0, 0, 0, 0}, {12, HERO, 112, 192, 0, 0, 0},
                                           {13, W1, 0, 200, 0, 0, 0}, {14, W2, 120, 197, 0, 0, 0}},
            w);
        ASSERT_NE(frame->ext<CRunPlatform>(PF), nullptr);
        frame->step(1);
        ASSERT_TRUE(seen.empty());
        frame->tick();
        EXPECT_EQ(seen, c.tests);
        const CObject* hero = frame->object(HERO);
        EXPECT_EQ((std::pair<int32_t, int32_t>{hero->hoX, hero->hoY}), c.after);
    }
}

}  // namespace
}  // namespace moverstest
