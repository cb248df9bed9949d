// The presentation movement: entrances and exits tick by tick, the show through its numbered actions,
// the automatic frame jumps and completion, and the shared record across a member's destruction and
// a switch to another movement.
#include <gtest/gtest.h>

#include "CRunApp.h"
#include "CRunMvtquandrel_presentation.h"
#include "Movements/ExtensionMovementFixture.h"
#include "Objects/ObjectFixtures.h"
#include "ImageWriter.h"
#include "ObjectWriterMvtExtensions.h"
#include "Objects/ObjectTableFixtures.h"

using namespace gvdwriter;
using namespace movetest;

namespace {

using P = CRunMvtquandrel_presentation;
constexpr int32_t FRAME_JUMP = P::AUTO_FRAME_JUMP, COMPLETE = P::AUTO_COMPLETE;

struct Member {
    PresentationMovementData data;
    int x, y;
    bool thenStatic = false;  // a second, static movement to switch to
};

// A 640 x 480 frame whose objects each use a presentation movement; every object is 20 x 10 with
// its hot spot at (4, 2), so an entrance from the left starts at x -26, one from the right at 654,
// one from the bottom at y 492 and one from the top at y -18: 10 pixels past the frame's side.
struct Show : MovementFrame {
    std::vector<CObject*> objects;
    std::vector<int16_t> types;
    explicit Show(const std::vector<Member>& members) {
        for (const Member& m : members) {
            std::vector<std::unique_ptr<CMoveDef>> defs;
            defs.push_back(extensionDefinition(mvtmodule::presentation, presentationBlock(m.data)));
            if (m.thenStatic) defs.push_back(plainDefinition(CMoveDef::MVTYPE_STATIC));
            types.push_back(objectType(std::move(defs)));
        }
        start();
        for (size_t i = 0; i < members.size(); i++) objects.push_back(add(i, members[i].x, members[i].y));
    }
    CObject* add(size_t type, int x, int y) {
        CObject* ho = create(types[type], x, y);
        box(ho, 20, 10, 4, 2);
        return ho;
    }
    P* movement(size_t i) const {
        auto* w = dynamic_cast<CMoveExtension*>(objects[i]->rom->rmMovement.get());
        return w != nullptr ? dynamic_cast<P*>(w->extension()) : nullptr;
    }
    CGlobalPres* record() { return run->getStorage<CGlobalPres>(3); }
    void timeBased(double coef) {
        run->rhFrame->leFlags |= 0x8000;
        run->rh4MvtTimerCoef = coef;
    }
    void tick(int n = 1) {
        for (int k = 0; k < n; k++)
            for (CObject* ho : objects)
                if (ho != nullptr) ho->rom->move();
    }
    double action(int32_t n, size_t from = 0) { return objects[from]->rom->rmMovement->callMovement(n, 0); }
    std::pair<int, int> at(size_t i) const { return {objects[i]->hoX, objects[i]->hoY}; }
    void destroy(size_t i) {
        run->f_KillObject(objects[i]->hoNumber, false);
        objects[i] = nullptr;
    }
};

PresentationMovementData entrance(int type, int speed, int order, int settings = COMPLETE) {
    PresentationMovementData d;
    d.entranceType = type, d.entranceSpeed = speed, d.entranceOrder = order, d.settings = settings;
    return d;
}
PresentationMovementData exitOnly(int type, int speed, int order, int settings = COMPLETE) {
    PresentationMovementData d;
    d.exitType = type, d.exitSpeed = speed, d.exitOrder = order, d.settings = settings;
    return d;
}
PresentationMovementData both(int inType, int inSpeed, int inOrder, int outType, int outSpeed, int outOrder,
                              int settings = COMPLETE) {
    PresentationMovementData d = entrance(inType, inSpeed, inOrder, settings);
    d.exitType = outType, d.exitSpeed = outSpeed, d.exitOrder = outOrder;
    return d;
}

}  // namespace

TEST(PresentationMovement, EntrancesAndExitsSlideTickByTickAndStopAtTheirEnd) {
    struct Case {
        const char* name;
        PresentationMovementData data;
        double coef;                     // 0: not time-based
        std::pair<int, int> afterFirst;  // where the first tick leaves the object
        int ticks;                       // ticks until it stands at its end (0: never in 400)
        std::pair<int, int> end;
    } cases[] = {
        {"from the left at 4", entrance(3, 2, 0), 0, {-22, 200}, 32, {100, 200}},
        {"from the right at 16", entrance(4, 4, 0), 0, {638, 200}, 35, {100, 200}},
        {"from the bottom at 8", entrance(2, 3, 0), 0, {100, 484}, 37, {100, 200}},
        {"from the top at 1", entrance(5, 0, 0), 0, {100, -17}, 218, {100, 200}},
        {"at once", entrance(1, 0, 0), 0, {100, 200}, 1, {100, 200}},
        {"a speed code above 4 never arrives", entrance(3, 5, 0), 0, {-26, 200}, 0, {-26, 200}},
        {"time-based, 4 pixels 2.5 times", entrance(3, 2, 0), 2.5, {-16, 200}, 13, {100, 200}},
        {"out to the left at 4", exitOnly(3, 2, 0), 0, {96, 200}, 32, {-26, 200}},
        {"out to the right at 16", exitOnly(4, 4, 0), 0, {116, 200}, 35, {654, 200}},
        {"out to the bottom at 2", exitOnly(2, 1, 0), 0, {100, 202}, 146, {100, 492}},
        {"out to the top at 8", exitOnly(5, 3, 0), 0, {100, 192}, 28, {100, -18}},
        {"out at once", exitOnly(1, 0, 0), 0, {100, -20}, 1, {100, -20}},
        {"an unknown effect stays in place", entrance(9, 2, 0), 0, {100, 200}, 1, {100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show f({{c.data, 100, 200}});
        if (c.coef != 0) f.timeBased(c.coef);
        f.tick();
        EXPECT_EQ(f.at(0), c.afterFirst);
        int arrived = f.movement(0)->isMoving == 0 ? 1 : 0;
        for (int t = 2; t <= 400 && arrived == 0; t++) {
            auto before = f.at(0);
            f.tick();
            if (f.movement(0)->isMoving == 0) arrived = t;
            if (arrived == 0 && c.ticks != 0) {
                EXPECT_NE(f.at(0), before) << "stalled at tick " << t;
            }
        }
        EXPECT_EQ(arrived, c.ticks);
        EXPECT_EQ(f.at(0), c.end);
        f.tick(3);
        EXPECT_EQ(f.at(0), c.end);
    }
}

TEST(PresentationMovement, TheShowGoesForwardAndBackRestartsAndEnds) {
    // A waits off the left edge for step 1; B appears at step 0 and leaves upwards at step 2, when C
    // slides in from the right.
    Show f({{entrance(3, 2, 1), 100, 200}, {both(1, 0, 0, 5, 4, 2), 300, 100}, {entrance(4, 4, 2), 200, 300}});
    f.tick(5);
    EXPECT_EQ(f.at(0), (std::pair{-26, 200}));
    EXPECT_EQ(f.at(1), (std::pair{300, 100}));
    EXPECT_EQ(f.at(2), (std::pair{654, 300}));
    EXPECT_DOUBLE_EQ(f.action(3949), 0.0);
    EXPECT_DOUBLE_EQ(f.action(3950), 2.0);

    EXPECT_DOUBLE_EQ(f.action(3945, 2), 0.0);  // forward, asked through any member
    f.tick(3);
    EXPECT_EQ(f.at(0), (std::pair{-14, 200}));
    EXPECT_DOUBLE_EQ(f.action(3949), 1.0);
    f.action(3945);  // A is still sliding: snapped into place; B starts leaving, C entering
    EXPECT_EQ(f.at(0), (std::pair{100, 200}));
    EXPECT_EQ(f.movement(0)->isMoving, 0);
    EXPECT_EQ(f.movement(1)->isMoving, 2);
    EXPECT_EQ(f.movement(2)->isMoving, 1);
    f.tick();
    EXPECT_EQ(f.at(1), (std::pair{300, 84}));
    EXPECT_EQ(f.at(2), (std::pair{638, 300}));
    EXPECT_EQ(f.run->rhQuit, 0);  // no frame jump without the flag

    f.action(3946);  // back from step 2: C back off the right edge, B back in its place
    EXPECT_EQ(f.at(1), (std::pair{300, 100}));
    EXPECT_EQ(f.at(2), (std::pair{654, 300}));
    EXPECT_EQ(f.movement(1)->isMoving, 0);
    EXPECT_EQ(f.movement(2)->isMoving, 0);
    f.action(3946);  // back from step 1: A off the left edge
    EXPECT_EQ(f.at(0), (std::pair{-26, 200}));
    EXPECT_DOUBLE_EQ(f.action(3949), 0.0);
    f.action(3946);  // before step 0: B back to its entrance start, the show stays at 0
    EXPECT_EQ(f.at(1), (std::pair{300, -18}));
    EXPECT_DOUBLE_EQ(f.action(3949), 0.0);
    EXPECT_EQ(f.run->rhQuit, 0);

    f.action(3948);  // to the end: A and C in place, B gone up
    EXPECT_DOUBLE_EQ(f.action(3949), 2.0);
    EXPECT_EQ(f.at(0), (std::pair{100, 200}));
    EXPECT_EQ(f.at(1), (std::pair{300, -18}));
    EXPECT_EQ(f.at(2), (std::pair{200, 300}));
    f.tick(5);
    EXPECT_EQ(f.at(2), (std::pair{200, 300}));

    f.action(3947);  // restart: every member set up again, B enters at once
    EXPECT_DOUBLE_EQ(f.action(3949), 0.0);
    EXPECT_EQ(f.at(0), (std::pair{-26, 200}));
    EXPECT_EQ(f.at(1), (std::pair{300, -18}));
    EXPECT_EQ(f.at(2), (std::pair{654, 300}));
    f.tick();
    EXPECT_EQ(f.at(1), (std::pair{300, 100}));
    // The speed getter answers the exit's end x (an object without an exit ends where it stands).
    EXPECT_EQ(f.objects[1]->rom->rmMovement->getSpeed(), 300);
    EXPECT_EQ(f.objects[2]->rom->rmMovement->getSpeed(), 200);
}

TEST(PresentationMovement, FrameJumpsAndCompletionFollowTheSettings) {
    struct Case {
        const char* name;
        int settings;
        int currentFrame;
        std::vector<int> actions;
        int16_t quit;
        double position;
        int aX;  // A's x after a tick
    } cases[] = {
        {"past the last step: next frame", FRAME_JUMP | COMPLETE, 0, {3945, 3945}, 1, 2, 100},
        {"up to the last step: no jump", FRAME_JUMP | COMPLETE, 0, {3945}, 0, 1, -22},
        {"past the last step without the flag", COMPLETE, 0, {3945, 3945, 3945}, 0, 3, 100},
        {"before step 0 in the first frame", FRAME_JUMP, 0, {3946}, 0, 0, -26},
        {"before step 0 in a later frame: previous frame", FRAME_JUMP, 3, {3946}, 2, -1, -26},
        {"before step 0 in a later frame without the flag", COMPLETE, 3, {3946}, 0, 0, -26},
        {"no completion: a slide goes on", FRAME_JUMP, 0, {3945, 3945}, 1, 2, -18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show f({{entrance(3, 2, 1, c.settings), 100, 200}});
        f.run->rhApp->currentFrame = c.currentFrame;
        f.tick();
        for (int a : c.actions) {
            f.action(a);
            f.tick();
        }
        EXPECT_EQ(f.run->rhQuit, c.quit);
        EXPECT_DOUBLE_EQ(f.action(3949), c.position);
        EXPECT_EQ(f.at(0).first, c.aX);
        EXPECT_EQ(f.record()->resetToEnd, c.quit == 2);
    }
}

namespace {

// A game of frames played on a manual clock, whose objects show one 20 x 10 image with its hot spot
// at (4, 2) and use the presentation movement of their type.
struct ShowGame {
    objecttable::PlayedApp played;
    // `frames[i]` places one object of each listed type (the handle is the type's index).
    ShowGame(const std::vector<PresentationMovementData>& types, const std::vector<std::vector<LevelObjectRecord>>& frames)
        : played(typesOf(types), framesOf(frames), bank()) {}

    static std::vector<uint8_t> bank() {
        DataWriter w;
        writeImageBankBody(w, 2, {solidImage(1, 20, 10, 4, 2)});
        return w.bytes;
    }
    static std::vector<objecttable::Type> typesOf(const std::vector<PresentationMovementData>& data) {
        std::vector<objecttable::Type> types;
        for (size_t i = 0; i < data.size(); i++) {
            objecttable::Type t{static_cast<int>(i), objtype::active,
                                objecttable::MOVES | objecttable::ANIMS | objecttable::SPRITES,
                                u"Slide" + std::u16string(1, static_cast<char16_t>(u'0' + i))};
            t.animations = animationBlock({animationOf({0}, AnimDirection{0, 0, 0, 0, {1}})});
            t.movements = movementBlock({mvtExtensionDefinition(mvtmodule::presentation, presentationBlock(data[i]))}, false);
            types.push_back(t);
        }
        return types;
    }
    static std::vector<FrameDescription> framesOf(const std::vector<std::vector<LevelObjectRecord>>& frames) {
        std::vector<FrameDescription> out;
        for (const auto& objects : frames) {
            FrameDescription f = objecttable::frameOf(objects);
            f.width = 640, f.height = 480;
            f.virtualRect = std::vector<int32_t>{0, 0, 640, 480};
            out.push_back(f);
        }
        return out;
    }
    // Ticks that keep the quit code the run has: a frame change the show asks for takes place.
    void play(int n = 1) {
        for (int i = 0; i < n; i++) {
            played.clock.advance(20);
            played.app->playApplication(false);
        }
    }
    CObject* object(int16_t type) const {
        std::vector<CObject*> c = played.chain(type);
        return c.empty() ? nullptr : c.front();
    }
    std::pair<int, int> at(int16_t type) const {
        CObject* o = object(type);
        return o != nullptr ? std::pair<int, int>{o->hoX, o->hoY} : std::pair{-1, -1};
    }
    double action(int16_t type, int32_t n) const { return object(type)->rom->rmMovement->callMovement(n, 0); }
    int frame() const { return played.app->currentFrame; }
};

}  // namespace

TEST(PresentationMovement, BackBeforeTheFirstStepReturnsToThePreviousShowAtItsEnd) {
    // Frame 0: A waits off the left edge for step 1, B leaves to the right at step 2, C has no
    // effect. Frame 1: D appears at step 0.
    ShowGame g({entrance(3, 2, 1, FRAME_JUMP | COMPLETE), exitOnly(4, 2, 2, FRAME_JUMP | COMPLETE),
                PresentationMovementData{0, 0, 0, 0, 0, 0, FRAME_JUMP}, entrance(1, 0, 0, FRAME_JUMP)},
               {{{10, 0, 100, 200, 0, 0, 0}, {11, 1, 50, 60, 0, 0, 0}, {12, 2, 7, 8, 0, 0, 0}},
                {{20, 3, 300, 100, 0, 0, 0}}});
    ASSERT_NE(g.played.run, nullptr);
    g.play(2);
    ASSERT_EQ(g.frame(), 0);
    EXPECT_EQ(g.at(0), (std::pair{-26, 200}));
    // Forward past the last step: the next frame.
    for (int i = 0; i < 3; i++) g.action(0, 3945);
    g.play(3);
    ASSERT_EQ(g.frame(), 1);
    EXPECT_DOUBLE_EQ(g.action(3, 3949), 0.0);
    // Back before step 0: the previous frame, whose show stands at its end.
    g.action(3, 3946);
    g.play(3);
    ASSERT_EQ(g.frame(), 0);
    EXPECT_DOUBLE_EQ(g.action(0, 3949), 2.0);
    EXPECT_EQ(g.at(0), (std::pair{100, 200}));  // entered
    EXPECT_EQ(g.at(1), (std::pair{654, 60}));   // left
    EXPECT_EQ(g.at(2), (std::pair{7, 8}));      // where it stood
    CGlobalPres* record = g.played.run->getStorage<CGlobalPres>(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count, 3);
    EXPECT_FALSE(record->reset);
    EXPECT_FALSE(record->resetToEnd);
    // Back again from its end.
    g.action(0, 3946);
    EXPECT_EQ(g.at(1), (std::pair{50, 60}));
    EXPECT_DOUBLE_EQ(g.action(0, 3949), 1.0);
}

TEST(PresentationMovement, AShowStartsAtItsEndOnlyWhenItAskedForItsFrame) {
    struct Case {
        const char* name;
        bool frameZeroHasAShow;
        bool showGoesBack;  // else a plain previous-frame quit
        int aX;             // A's x once back in frame 0 (or, without a show there, in frame 1)
        double position;
    } cases[] = {
        {"the show went back", true, true, 100, 1.0},
        {"the frame went back by itself", true, false, -26, 0.0},
        // The record waits for frame 0, which has no show: frame 1's show, met next, starts anew.
        {"the frame gone back to has no show", false, true, -26, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LevelObjectRecord> zero;
        if (c.frameZeroHasAShow) zero.push_back({10, 0, 100, 200, 0, 0, 0});
        ShowGame g({entrance(3, 2, 1, FRAME_JUMP)}, {zero, {{20, 0, 100, 200, 0, 0, 0}}});
        ASSERT_NE(g.played.run, nullptr);
        g.play(2);
        g.played.tick(1);
        g.play(2);
        ASSERT_EQ(g.frame(), 1);
        if (c.showGoesBack) {
            g.action(0, 3946);
        } else {
            g.played.run->rhQuit = 2;
        }
        g.play(3);
        ASSERT_EQ(g.frame(), 0);
        if (!c.frameZeroHasAShow) {
            g.played.tick(1);
            g.play(2);
            ASSERT_EQ(g.frame(), 1);
        }
        EXPECT_EQ(g.at(0).first, c.aX);
        EXPECT_DOUBLE_EQ(g.action(0, 3949), c.position);
    }
}

TEST(PresentationMovement, TheShowWaitsForAnObjectWhoseSizeIsKnown) {
    Show f({{entrance(3, 2, 0), 100, 200}});
    f.box(f.objects[0], 0, 0);
    f.tick(3);
    EXPECT_EQ(f.at(0), (std::pair{100, 200}));
    EXPECT_TRUE(f.record()->reset);
    f.box(f.objects[0], 20, 10, 4, 2);
    f.tick();
    EXPECT_EQ(f.at(0), (std::pair{-22, 200}));
    EXPECT_FALSE(f.record()->reset);
}

TEST(PresentationMovement, AMemberDestroyedMidShowLeavesTheShowToTheOthers) {
    Show f({{entrance(3, 2, 1), 100, 200}, {entrance(4, 4, 1), 300, 100}, {entrance(5, 3, 2), 200, 300}});
    f.tick();
    ASSERT_NE(f.record(), nullptr);
    EXPECT_EQ(f.record()->count, 3);
    f.action(3945);
    f.tick();
    f.destroy(0);  // the first member, which joined the show first
    ASSERT_NE(f.record(), nullptr);
    EXPECT_EQ(f.record()->count, 2);
    EXPECT_EQ(f.record()->myList.size(), 2u);
    f.tick();
    EXPECT_EQ(f.at(1), (std::pair{622, 100}));
    f.action(3945, 1);
    EXPECT_EQ(f.at(1), (std::pair{300, 100}));
    EXPECT_DOUBLE_EQ(f.action(3949, 2), 2.0);
    f.destroy(1);
    f.destroy(2);
    EXPECT_EQ(f.record(), nullptr);  // went with the last member

    // A member that comes afterwards starts a new show.
    f.objects[0] = f.add(0, 100, 200);
    ASSERT_NE(f.record(), nullptr);
    EXPECT_EQ(f.record()->count, 1);
    EXPECT_TRUE(f.record()->reset);
    f.tick();
    EXPECT_EQ(f.at(0), (std::pair{-26, 200}));
}

TEST(PresentationMovement, AMemberSwitchedToAnotherMovementLeavesTheShow) {
    for (bool destroyBeforeItsMove : {false, true}) {
        SCOPED_TRACE(destroyBeforeItsMove);
        Show f({{entrance(3, 2, 1), 100, 200, true}, {entrance(4, 4, 1), 300, 100}});
        f.tick();
        EXPECT_EQ(f.at(0), (std::pair{-26, 200}));
        f.objects[0]->rom->nextMovement(f.objects[0]);
        ASSERT_EQ(f.objects[0]->roc->rcMovementType, CMoveDef::MVTYPE_STATIC);
        // Until its old movement is released the show leaves the object alone.
        f.objects[1]->rom->rmMovement->callMovement(3948, 0);
        EXPECT_EQ(f.at(0), (std::pair{-26, 200}));
        EXPECT_EQ(f.at(1), (std::pair{300, 100}));
        if (destroyBeforeItsMove) {
            // Its old movement goes with the object.
            f.destroy(0);
        } else {
            f.tick();
            EXPECT_EQ(f.at(0), (std::pair{-26, 200}));
        }
        ASSERT_NE(f.record(), nullptr);
        EXPECT_EQ(f.record()->count, 1);
        EXPECT_EQ(f.record()->myList, (std::vector<P*>{f.movement(1)}));
        f.objects[1]->rom->rmMovement->callMovement(3947, 0);
        if (!destroyBeforeItsMove) {
            EXPECT_EQ(f.at(0), (std::pair{-26, 200}));
        }
        f.destroy(1);
        EXPECT_EQ(f.record(), nullptr);
    }
}

TEST(PresentationMovement, WithoutItsRecordAMemberStandsStillAndAnswersZero) {
    Show f({{entrance(3, 2, 0), 100, 200}});
    f.tick();
    std::unique_ptr<CExtStorage> taken = f.run->takeStorage(f.record());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(f.record(), nullptr);
    auto before = f.at(0);
    f.tick(3);
    EXPECT_EQ(f.at(0), before);
    EXPECT_DOUBLE_EQ(f.action(3950), 0.0);
    f.action(3948);
    EXPECT_EQ(f.at(0), before);
    // Positions are still written.
    f.objects[0]->rom->setXPosition(33);
    f.objects[0]->rom->setYPosition(44);
    EXPECT_EQ(f.at(0), (std::pair{33, 44}));
}

TEST(PresentationMovement, BlocksReadFieldByFieldAndZerosPastTheirEnd) {
    const PresentationMovementData full{5, 3, 7, 2, 4, 9, 6};
    struct Case {
        size_t length;
        std::vector<int32_t> fields;
    } cases[] = {
        {29, {5, 3, 7, 2, 4, 9, 6}}, {25, {5, 3, 7, 2, 4, 9, 0}}, {11, {5, 3, 0, 0, 0, 0, 0}},
        {3, {0, 0, 0, 0, 0, 0, 0}},  {0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (bool unicode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.length);
            MovementFrame f;
            DataWriter bytes;
            bytes.raw(movementBlock({mvtExtensionDefinition(u"QUANDREL-Presentation", presentationBlock(full, c.length),
                                                            u".xyz")},
                                    unicode));
            auto file = readerOver(bytes.bytes, unicode);
            auto list = std::make_unique<CMoveDefList>();
            ASSERT_TRUE(list->load(*file));
            int16_t type = f.objectType(std::move(list->moveList));
            f.start();
            CObject* ho = f.create(type, 10, 20);
            auto* w = dynamic_cast<CMoveExtension*>(ho->rom->rmMovement.get());
            ASSERT_NE(w, nullptr);
            auto* m = dynamic_cast<P*>(w->extension());
            ASSERT_NE(m, nullptr);
            EXPECT_EQ((std::vector<int32_t>{m->m_dwEntranceType, m->m_dwEntranceSpeed, m->m_dwEntranceOrder,
                                            m->m_dwExitType, m->m_dwExitSpeed, m->m_dwExitOrder,
                                            m->m_dwFlagsGlobalSettings}),
                      c.fields);
            EXPECT_EQ(std::pair(m->initialX, m->initialY), (std::pair{10, 20}));
            CGlobalPres* rec = f.run->getStorage<CGlobalPres>(3);
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(rec->autoFrameJump, (c.fields[6] & 2) != 0);
            EXPECT_EQ(rec->autoComplete, (c.fields[6] & 4) != 0);
        }
    }
}
