// The extension movement interface: the module table, the wrapper's forwarding, the collision-count
// handshake of stops and bounces, the action parameter and the single kill of an extension.
#include <gtest/gtest.h>

#include "CRunMvtquandrel_circular.h"
#include "CRunMvtquandrel_regpolygon.h"
#include "CRunMvtquandrel_simple_ellipse.h"
#include "Movements/ExtensionMovementFixture.h"
#include "Support/ScopedMvtMaker.h"

using namespace movetest;

namespace {

// An extension movement that notes what reaches it.
struct Recorder : CRunMvtExtension {
    std::vector<bool> stops, bounces;
    int kills = 0, moves = 0, starts = 0, reverses = 0;
    int32_t speed = -1, maxSpeed = -1, dir = -1, x = -1, y = -1, gravity = -1, rot = -1, acc = -1, dec = -1;
    double lastParam = -1;
    int* killCounter = nullptr;
    bool moving = false;
    std::vector<int32_t> initialized;  // the fields of the data block, at each initialize
    void initialize(CFile& file) override {
        int32_t a = 0, b = 0;
        mvtext::readFields(file, {&a, &b});
        initialized.insert(initialized.end(), {a, b});
    }
    void kill() override {
        kills++;
        if (killCounter != nullptr) (*killCounter)++;
    }
    bool move() override {
        moves++;
        animations(moving ? 1 : 0);
        collisions();
        return moving;
    }
    void stop(bool fromCollision) override { stops.push_back(fromCollision); }
    void bounce(bool fromCollision) override { bounces.push_back(fromCollision); }
    void start() override { starts++; }
    void reverse() override { reverses++; }
    void setSpeed(int32_t s) override { speed = s; }
    void setMaxSpeed(int32_t s) override { maxSpeed = s; }
    void setDir(int32_t d) override { dir = d; }
    void setXPosition(int32_t v) override { x = v; }
    void setYPosition(int32_t v) override { y = v; }
    void setGravity(int32_t g) override { gravity = g; }
    void setRotSpeed(int32_t r) override { rot = r; }
    void setAcc(int32_t a) override { acc = a; }
    void setDec(int32_t d) override { dec = d; }
    double actionEntry(int32_t action) override {
        lastParam = getParamDouble();
        if (action == 8) ho->hoX += 5;
        if (action == 9) ho->roc->rcDir = 12;
        return action == 7 ? 42.5 : 0.0;
    }
    int32_t getAcceleration() override { return 33; }
    int32_t getSpeed() override { return 77; }
};

// The circular module lent to a recorder, which the slot makes for the object created next.
struct LentToARecorder {
    Recorder* rec = nullptr;
    ScopedMvtMaker lend{u"quandrel-circular", [this] {
                            auto r = std::make_unique<Recorder>();
                            rec = r.get();
                            return std::unique_ptr<CRunMvtExtension>(std::move(r));
                        }};
};

// An object whose definition names the circular module, moved by the recorder in its place.
struct RecorderFrame : LentToARecorder, ExtensionFrame {
    RecorderFrame() : ExtensionFrame(u"quandrel-circular", dataBlock({5, 6})) {}
};

}  // namespace

TEST(ExtensionMovement, ModuleNamesSelectTheirMovementInAnyCase) {
    struct Case {
        std::u16string name;
        int which;  // 0 none (static), 1 circular, 2 polygon, 3 ellipse
    } cases[] = {
        {u"quandrel-circular", 1},     {u"QUANDREL-Circular", 1},      {u"quandrel-regpolygon", 2},
        {u"Quandrel-RegPolygon", 2},   {u"quandrel-simple_ellipse", 3}, {u"quandrel-circula", 0},
        {u"quandrel-circular.ext", 0}, {u"", 0},                        {u"no such movement", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        ExtensionFrame f(c.name, dataBlock({}));
        CMoveExtension* w = f.wrapper();
        EXPECT_EQ(w != nullptr, c.which != 0);
        EXPECT_EQ(f.ho->roc->rcMovementType, c.which != 0 ? CMoveDef::MVTYPE_EXT : CMoveDef::MVTYPE_STATIC);
        EXPECT_EQ(f.movement<CRunMvtquandrel_circular>() != nullptr, c.which == 1);
        EXPECT_EQ(f.movement<CRunMvtquandrel_regpolygon>() != nullptr, c.which == 2);
        EXPECT_EQ(f.movement<CRunMvtquandrel_simple_ellipse>() != nullptr, c.which == 3);
        if (w != nullptr) {
            EXPECT_EQ(w->extension()->ho, f.ho);
            EXPECT_EQ(w->extension()->rh, f.run);
        }
    }
}

TEST(ExtensionMovement, ALentModuleIsMadeByTheSlotAndGivenBack) {
    {
        RecorderFrame f;
        ASSERT_TRUE(f.lend.lent());
        ASSERT_NE(f.rec, nullptr);
        EXPECT_EQ(f.movement<Recorder>(), f.rec);
        EXPECT_EQ(f.rec->ho, f.ho);
        EXPECT_EQ(f.rec->initialized, (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(f.ho->roc->rcMovementType, CMoveDef::MVTYPE_EXT);
    }
    EXPECT_NE(dynamic_cast<CRunMvtquandrel_circular*>(makeMvtExtension(u"Quandrel-Circular").get()), nullptr);
    ScopedMvtMaker none(u"no such module", [] { return std::unique_ptr<CRunMvtExtension>(); });
    EXPECT_FALSE(none.lent());
    EXPECT_EQ(makeMvtExtension(u"no such module"), nullptr);
}

TEST(ExtensionMovement, TheSpeedActionReachesTheMovementAlone) {
    // What the set-speed action calls: the movement's own setter, with the value as it is; the
    // object's speed and the motion flag are the movement's to change.
    RecorderFrame f;
    for (int32_t speed : {300, -5, 40}) {
        SCOPED_TRACE(speed);
        f.ho->roc->rcSpeed = 3;
        f.ho->rom->rmMoveFlag = false;
        f.ho->rom->setSpeed(speed);
        EXPECT_EQ(f.rec->speed, speed);
        EXPECT_EQ(f.ho->roc->rcSpeed, 3);
        EXPECT_FALSE(f.ho->rom->rmMoveFlag);
    }
}

TEST(ExtensionMovement, StopsAndBouncesKnowWhetherTheyComeFromTheObjectsOwnPass) {
    RecorderFrame f;
    f.triggers.onEvent = nullptr;
    f.tick();  // the recorder's move ran its own collision pass
    ASSERT_EQ(f.rec->moves, 1);
    f.ho->rom->rmMovement->stop();
    f.ho->rom->rmMovement->bounce();
    // Another object's pass advances the run's count.
    f.run->rh3CollisionCount = static_cast<int16_t>(f.run->rh3CollisionCount + 1);
    f.ho->rom->rmMovement->stop();
    f.ho->rom->rmMovement->bounce();
    EXPECT_EQ(f.rec->stops, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.rec->bounces, (std::vector<bool>{true, false}));
    // The pass counter wraps in 16 bits.
    f.run->rh3CollisionCount = -1;
    f.tick();
    EXPECT_EQ(f.run->rh3CollisionCount, 0);
    f.ho->rom->rmMovement->stop();
    EXPECT_TRUE(f.rec->stops.back());
}

TEST(ExtensionMovement, TheWrapperForwardsAndMarksTheObject) {
    RecorderFrame f;
    CMove& m = *f.ho->rom->rmMovement;
    f.ho->roc->rcChanged = f.ho->roc->rcCheckCollides = 0;
    m.setXPosition(15);
    EXPECT_EQ(f.rec->x, 15);
    EXPECT_EQ(f.ho->roc->rcChanged, 1);
    EXPECT_EQ(f.ho->roc->rcCheckCollides, 1);
    m.setYPosition(16), m.setDir(5), m.setSpeed(12), m.setMaxSpeed(13), m.start(), m.reverse();
    m.setGravity(900), m.setRotSpeed(-4), m.setAcc(300), m.setDec(-7);
    EXPECT_EQ(f.rec->y, 16);
    EXPECT_EQ(f.rec->dir, 5);
    EXPECT_EQ(f.rec->speed, 12);
    EXPECT_EQ(f.rec->maxSpeed, 13);
    EXPECT_EQ(f.rec->starts, 1);
    EXPECT_EQ(f.rec->reverses, 1);
    EXPECT_EQ(f.rec->gravity, 250);
    EXPECT_EQ(f.rec->rot, 0);
    EXPECT_EQ(f.rec->acc, 250);
    EXPECT_EQ(f.rec->dec, 0);
    EXPECT_EQ(m.getAcc(), 33);
    EXPECT_EQ(m.getDec(), 0);
    EXPECT_EQ(m.getSpeed(), 77);
    // A move that answers true marks the object changed; one that answers false leaves it.
    f.ho->roc->rcChanged = 0;
    f.tick();
    EXPECT_EQ(f.ho->roc->rcChanged, 0);
    EXPECT_EQ(f.ho->roc->rcAnim, 0);
    f.rec->moving = true;
    f.tick();
    EXPECT_EQ(f.ho->roc->rcChanged, 1);
    EXPECT_EQ(f.ho->roc->rcAnim, 1);
}

TEST(ExtensionMovement, ActionsCarryTheirParameterAlsoForUnknownNumbers) {
    RecorderFrame f;
    EXPECT_DOUBLE_EQ(f.action(7, 1.25), 42.5);
    EXPECT_DOUBLE_EQ(f.rec->lastParam, 1.25);
    EXPECT_DOUBLE_EQ(f.action(9999, -3.5), 0.0);
    EXPECT_DOUBLE_EQ(f.rec->lastParam, -3.5);
}

TEST(ExtensionMovement, AnActionThatMovesOrTurnsTheObjectMarksItChanged) {
    RecorderFrame f;
    struct Case {
        int32_t action;
        bool changed;
    };
    for (Case c : {Case{7, false}, Case{8, true}, Case{9, true}, Case{9, false}}) {
        f.ho->roc->rcChanged = f.ho->roc->rcCheckCollides = 0;
        f.action(c.action, 0.0);
        EXPECT_EQ(f.ho->roc->rcChanged, c.changed ? 1 : 0) << c.action;
        EXPECT_EQ(f.ho->roc->rcCheckCollides, c.changed ? 1 : 0) << c.action;
    }
}

TEST(ExtensionMovement, AnExtensionIsKilledOnceWhetherDestroyedOrReplaced) {
    int kills = 0;
    {
        // Replaced by a switch: released a move later, and told once.
        RecorderFrame f;
        f.rec->killCounter = &kills;
        f.ho->rom->initMovement(0, f.ho, f.ho->hoCommon, nullptr, 0);
        EXPECT_EQ(kills, 0);
        f.tick();
        EXPECT_EQ(kills, 1);
    }
    EXPECT_EQ(kills, 1);
    kills = 0;
    {
        // Destroyed with its object: the slot's kill, and none again at release.
        RecorderFrame f;
        f.rec->killCounter = &kills;
        f.ho->rom->kill(false);
        EXPECT_EQ(kills, 1);
    }
    EXPECT_EQ(kills, 1);
}
