// The drag-and-drop movement in a running application, driven by touches through the application's
// input (press, drag, release, one tick each): the two drag modes, the object the pointer picks, grid
// snapping, the limit rectangle, bounce and stop; its numbered actions and its data block. Also the
// background tests the extension movements are offered, on a scrolled frame.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CMoveExtension.h"
#include "CRunMvtquandrel_dragdrop.h"
#include "CSpriteGen.h"
#include "EventWriter.h"
#include "ImageWriter.h"
#include "Movements/ExtensionMovementFixture.h"
#include "ObjectWriterMvtExtensions.h"
#include "Objects/ObjectTableFixtures.h"

// Writer records are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace dragdropmovement_test {

using namespace gvdwriter;

constexpr int FLAG_LIMIT = 0x1, FLAG_SNAP = 0x2, FLAG_DROP = 0x4, FLAG_FORCE = 0x8;

// Images 1 and 2: 32 x 32, hot spot at the top-left corner and at (8, 8).
std::vector<uint8_t> bank() {
    DataWriter w;
    writeImageBankBody(w, 3, {solidImage(1, 32, 32, 0, 0), solidImage(2, 32, 32, 8, 8)});
    return w.bytes;
}

objecttable::Type draggable(int handle, const Bytes& block, int image = 1) {
    objecttable::Type t{handle, objtype::active, objecttable::MOVES | objecttable::ANIMS | objecttable::SPRITES,
                        u"Piece" + std::u16string(1, char16_t(u'0' + handle))};
    t.animations = animationBlock({animationOf({0}, AnimDirection{0, 0, 0, 0, {static_cast<int16_t>(image)}})});
    t.movements = movementBlock({mvtExtensionDefinition(mvtmodule::dragdrop, block)}, false);
    return t;
}

// A 640 x 480 frame seen through the 320 x 240 window, one draggable piece per position (the later
// one drawn above), and the touch that drives the pointer.
struct DragGame {
    objecttable::PlayedApp played;
    explicit DragGame(const DragDropMovementData& d, std::vector<std::pair<int, int>> at = {{100, 100}}, int image = 1,
                      std::optional<size_t> length = std::nullopt)
        : played(types(d, at.size(), image, length), {frame(at)}, bank()) {}
    DragGame(const std::vector<objecttable::Type>& types, const FrameDescription& f) : played(types, {f}, bank()) {}

    static std::vector<objecttable::Type> types(const DragDropMovementData& d, size_t n, int image,
                                                std::optional<size_t> length) {
        std::vector<objecttable::Type> t;
        for (size_t i = 0; i < n; i++) t.push_back(draggable(static_cast<int>(i), dragDropBlock(d, length), image));
        return t;
    }
    static FrameDescription frame(const std::vector<std::pair<int, int>>& at) {
        std::vector<LevelObjectRecord> los;
        for (size_t i = 0; i < at.size(); i++)
            los.push_back({static_cast<int>(10 + i), static_cast<int>(i), at[i].first, at[i].second, 0, 0, 0});
        FrameDescription f = objecttable::frameOf(los);
        f.width = 640, f.height = 480;
        f.virtualRect = std::vector<int32_t>{0, 0, 640, 480};
        return f;
    }
    CObject* piece(int i = 0) const {
        std::vector<CObject*> c = played.chain(static_cast<int16_t>(i));
        return c.empty() ? nullptr : c.front();
    }
    CRunMvtquandrel_dragdrop* movement(int i = 0) const {
        CObject* p = piece(i);
        auto* w = p != nullptr && p->rom ? dynamic_cast<CMoveExtension*>(p->rom->rmMovement.get()) : nullptr;
        return w != nullptr ? dynamic_cast<CRunMvtquandrel_dragdrop*>(w->extension()) : nullptr;
    }
    static CTouch touch(double x, double y) {
        CTouch t;
        t.identifier = 1;
        t.x = x, t.y = y;
        return t;
    }
    void press(double x, double y) { played.app->touchesBegan({touch(x, y)}); }
    void drag(double x, double y) { played.app->touchesMoved({touch(x, y)}); }
    void release(double x, double y) { played.app->touchesEnded({touch(x, y)}); }
    void tick() { played.tick(); }
    // Where the piece is; (INT_MIN, INT_MIN) once it is gone.
    std::pair<int, int> at(int i = 0) const {
        CObject* p = piece(i);
        return p != nullptr ? std::pair<int, int>{p->hoX, p->hoY} : std::pair{INT_MIN, INT_MIN};
    }
};

// One pointer event (or none) and the tick after it, with where the piece is and whether it is held.
struct Step {
    char event;  // 'p' press, 'd' drag, 'r' release, '-' nothing
    int x, y;
    std::pair<int, int> at;
    bool dragging;
};

void play(DragGame& g, const std::vector<Step>& steps, int piece = 0) {
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        if (s.event == 'p') g.press(s.x, s.y);
        if (s.event == 'd') g.drag(s.x, s.y);
        if (s.event == 'r') g.release(s.x, s.y);
        g.tick();
        EXPECT_EQ(g.at(piece), s.at);
        CRunMvtquandrel_dragdrop* m = g.movement(piece);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->drag, s.dragging);
    }
}

TEST(DragDropMovement, HeldButtonDragsWhatItPressed) {
    DragGame g({});
    ASSERT_NE(g.played.run, nullptr);
    ASSERT_NE(g.movement(), nullptr);
    play(g, {
                {'p', 110, 110, {100, 100}, true},  // on the piece: picked up where it is
                {'d', 150, 130, {140, 120}, true},  // follows the pointer's movement
                {'d', 170, 90, {160, 80}, true},
                {'r', 170, 90, {160, 80}, false},   // dropped at the release
                {'-', 0, 0, {160, 80}, false},
                {'p', 250, 200, {160, 80}, false},  // beside it: nothing, even when sliding onto it
                {'d', 170, 90, {160, 80}, false},
                {'d', 200, 120, {160, 80}, false},
                {'r', 200, 120, {160, 80}, false},
                {'p', 161, 81, {160, 80}, true},    // the next press on it picks it up again
                {'d', 141, 61, {140, 60}, true},
                {'r', 141, 61, {140, 60}, false},
            });
    EXPECT_EQ(g.piece()->rom->rmMovement->getSpeed(), 0);
    EXPECT_EQ(g.piece()->rom->rmMovement->getAcc(), 100);
    EXPECT_EQ(g.piece()->rom->rmMovement->getDec(), 100);
}

TEST(DragDropMovement, ClickModePicksUpAtOneClickAndDropsAtTheNext) {
    DragGame g({.dragWith = 2});
    ASSERT_NE(g.movement(), nullptr);
    play(g, {
                {'p', 110, 110, {100, 100}, false},
                {'r', 110, 110, {100, 100}, true},  // picked up at the release
                {'-', 0, 0, {100, 100}, true},
                {'p', 200, 150, {190, 140}, true},  // the next press: the piece goes with the pointer
                {'d', 220, 160, {210, 150}, true},
                {'-', 0, 0, {210, 150}, true},
                {'r', 230, 170, {210, 150}, false},  // the release ends it
                {'p', 50, 50, {210, 150}, false},    // a click beside it picks nothing up
                {'r', 50, 50, {210, 150}, false},
                {'p', 215, 155, {210, 150}, false},
                {'r', 215, 155, {210, 150}, true},
                {'p', 250, 180, {245, 175}, true},
                {'r', 260, 190, {255, 185}, true},   // a release at the tick after the press: one tick later
                {'-', 0, 0, {255, 185}, false},
            });
    EXPECT_EQ(g.piece()->rom->rmMovement->getSpeed(), 0);

    // Modes 1, 3 and 4 never start a drag.
    for (int mode : {1, 3, 4}) {
        SCOPED_TRACE(mode);
        DragGame other({.dragWith = mode});
        play(other, {{'p', 110, 110, {100, 100}, false},
                     {'d', 150, 150, {100, 100}, false},
                     {'r', 150, 150, {100, 100}, false},
                     {'p', 150, 150, {100, 100}, false},
                     {'r', 150, 150, {100, 100}, false}});
    }
}

TEST(DragDropMovement, OnlyThePieceDrawnOnTopIsPickedUp) {
    DragGame g({}, {{100, 100}, {116, 116}});
    ASSERT_NE(g.movement(1), nullptr);
    g.press(120, 120);  // over both
    g.tick();
    g.drag(150, 160);
    g.tick();
    EXPECT_EQ(g.at(0), (std::pair{100, 100}));
    EXPECT_EQ(g.at(1), (std::pair{146, 156}));
    g.release(150, 160);
    g.tick();
    g.press(105, 105);  // over the lower one alone
    g.tick();
    g.drag(95, 125);
    g.tick();
    EXPECT_EQ(g.at(0), (std::pair{90, 120}));
    EXPECT_EQ(g.at(1), (std::pair{146, 156}));
}

TEST(DragDropMovement, ThePointerPicksInTheWindowOnAScrolledFrame) {
    DragGame g({}, {{300, 200}});
    ASSERT_NE(g.movement(), nullptr);
    CRun& run = *g.played.run;
    run.rh3DisplayX = 250, run.rh3DisplayY = 150;
    run.rh3Scrolling |= 1;
    g.tick();
    ASSERT_EQ(run.rhWindowX, 250);
    ASSERT_EQ(run.rhWindowY, 150);
    // The piece shows at (50, 50) of the window; a press at its place in the frame misses it.
    play(g, {{'p', 300, 200, {300, 200}, false},
             {'r', 300, 200, {300, 200}, false},
             {'p', 55, 55, {300, 200}, true},
             {'d', 75, 45, {320, 190}, true},
             {'r', 75, 45, {320, 190}, false}});
}

TEST(DragDropMovement, AnObjectOtherThanAnActiveIsPickedByItsBox) {
    // A sub-application object moved by the movement, over an active piece that shares its place.
    objecttable::Type window{1, objtype::subApplication, objecttable::MOVES, u"Window"};
    window.movements = movementBlock({mvtExtensionDefinition(mvtmodule::dragdrop, dragDropBlock({}))}, false);
    DragGame g({draggable(0, dragDropBlock({})), window}, DragGame::frame({{100, 100}, {90, 90}}));
    CObject* host = g.piece(1);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(g.movement(1), nullptr);
    host->hoImgWidth = 40, host->hoImgHeight = 20;  // its box: (90, 90) to (130, 110), edges excluded
    play(g, {{'p', 135, 105, {90, 90}, false},  // beside the box
             {'r', 135, 105, {90, 90}, false},
             {'p', 129, 109, {90, 90}, true},   // its last pixel
             {'d', 149, 119, {110, 100}, true},
             {'r', 149, 119, {110, 100}, false}},
         1);
    // The active piece under the press is the one an active's sprite picks: it moved with it.
    EXPECT_EQ(g.at(0), (std::pair{120, 110}));
}

TEST(DragDropMovement, SnapsToTheGrid) {
    struct Case {
        const char* what;
        DragDropMovementData data;
        int image;
        int toX, toY;  // where the drag takes the piece before snapping
        std::pair<int, int> at;
    } cases[] = {
        {"cells of 32", {.flags = FLAG_SNAP, .gridDx = 32, .gridDy = 32}, 1, 70, 100, {64, 96}},
        {"no snap across, 32 down", {.flags = FLAG_SNAP, .gridDx = 0, .gridDy = 32}, 1, 70, 100, {70, 96}},
        {"no grid at all", {.flags = FLAG_SNAP}, 1, 71, 99, {71, 99}},
        {"grid off", {.gridDx = 32, .gridDy = 32}, 1, 70, 100, {70, 100}},
        {"an origin", {.flags = FLAG_SNAP, .gridOriginX = 10, .gridOriginY = 5, .gridDx = 32, .gridDy = 32}, 1, 70,
         100, {42, 69}},
        {"a hot spot inside", {.flags = FLAG_SNAP, .gridDx = 32, .gridDy = 32}, 2, 70, 100, {40, 72}},
        {"left of and above the origin", {.flags = FLAG_SNAP, .gridDx = 32, .gridDy = 32}, 1, -10, -40, {0, -32}},
        {"negative cells", {.flags = FLAG_SNAP, .gridDx = -32, .gridDy = -5}, 1, 70, 101, {64, 100}},
        {"the widest cells", {.flags = FLAG_SNAP, .gridDx = INT_MIN, .gridDy = INT_MAX}, 1, 70, 100, {0, 0}},
        {"cells of one from the ends of the range",
         {.flags = FLAG_SNAP, .gridOriginX = INT_MAX, .gridOriginY = INT_MIN, .gridDx = -1, .gridDy = 1}, 1, 70, 100,
         {70, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragGame g(c.data, {{100, 100}}, c.image);
        ASSERT_NE(g.piece(), nullptr);
        // The piece's box starts at its hot spot's offset; press inside it.
        const int spot = c.image == 2 ? 8 : 0;
        g.press(104 - spot, 104 - spot);
        g.tick();
        g.drag(104 - spot + c.toX - 100, 104 - spot + c.toY - 100);
        g.tick();
        EXPECT_EQ(g.at(), c.at);
    }
}

TEST(DragDropMovement, StaysInsideItsLimits) {
    // Limits 100 to 300 across and 100 to 200 down; the piece starts at (150, 150).
    DragDropMovementData limited{.flags = FLAG_LIMIT, .limitX = 100, .limitY = 100, .limitWidth = 200,
                                 .limitHeight = 100};
    {
        DragGame g(limited, {{150, 150}});
        play(g, {{'p', 160, 160, {150, 150}, true},
                 {'d', 360, 100, {300, 100}, true},  // held at the limits, still dragged
                 {'d', 260, 110, {250, 100}, true},  // the drag goes on from where the pointer took it
                 {'r', 260, 110, {250, 100}, false}});
    }
    {
        DragDropMovementData drop = limited;
        drop.flags |= FLAG_DROP;
        DragGame g(drop, {{150, 150}});
        play(g, {{'p', 160, 160, {150, 150}, true},
                 {'d', 250, 170, {240, 160}, true},
                 {'d', 360, 170, {300, 160}, false},  // reaching the limit drops it
                 {'d', 200, 170, {300, 160}, false},
                 {'r', 200, 170, {300, 160}, false}});
    }
    // Kept inside also when not dragged, from the first tick; otherwise only a drag is held.
    for (int flags : {FLAG_LIMIT | FLAG_FORCE, FLAG_LIMIT}) {
        SCOPED_TRACE(flags);
        DragDropMovementData d = limited;
        d.flags = flags;
        DragGame g(d, {{50, 250}});
        g.tick();
        EXPECT_EQ(g.at(), (flags & FLAG_FORCE ? std::pair{100, 200} : std::pair{50, 250}));
    }
    // Snapped, then held: a cell past the limit is not taken.
    DragDropMovementData both = limited;
    both.flags |= FLAG_SNAP;
    both.gridDx = both.gridDy = 64;
    DragGame g(both, {{150, 150}});
    play(g, {{'p', 160, 160, {128, 128}, true}, {'d', 250, 250, {192, 192}, true}, {'d', 340, 250, {300, 192}, true}});
}

TEST(DragDropMovement, BounceStopAndStart) {
    // A wall at (200, 100); the events bounce the piece when it meets it.
    objecttable::Type wall{1, objtype::active, objecttable::ANIMS | objecttable::SPRITES, u"Wall"};
    wall.animations = animationBlock({animationOf({0}, AnimDirection{0, 0, 0, 0, {1}})});
    EventProgramWriter events;
    events.event({objectevent::collision(objtype::active, 0, 1, objtype::active)},
                 {action(objtype::active, 9, 0)});
    FrameDescription frame = DragGame::frame({{100, 100}, {200, 100}});
    frame.events = events.body();
    DragGame g({draggable(0, dragDropBlock({})), wall}, frame);
    ASSERT_NE(g.movement(), nullptr);
    CMove& m = *g.piece()->rom->rmMovement;
    play(g, {{'p', 110, 110, {100, 100}, true},
             {'d', 150, 110, {140, 100}, true},
             {'d', 190, 110, {100, 100}, false},  // into the wall: back where the drag began, dropped
             {'-', 0, 0, {100, 100}, false},
             {'d', 120, 110, {100, 100}, false},  // the held press does not pick it up again, even over it
             {'r', 120, 110, {100, 100}, false}});
    EXPECT_EQ(m.getSpeed(), 0);
    m.bounce();  // not dragging: nothing
    EXPECT_EQ(g.at(), (std::pair{100, 100}));

    // A bounce asked outside the move puts the piece back too, and it is drawn there.
    play(g, {{'p', 110, 110, {100, 100}, true}, {'d', 150, 150, {140, 140}, true}, {'r', 150, 150, {140, 140}, false}});
    play(g, {{'p', 145, 145, {140, 140}, true}, {'d', 165, 145, {160, 140}, true}});
    EXPECT_EQ(m.getSpeed(), 50);
    m.bounce();
    EXPECT_EQ(g.at(), (std::pair{140, 140}));
    EXPECT_EQ(m.getSpeed(), 0);
    play(g, {{'r', 165, 145, {140, 140}, false}});
    CSprite* drawn = nullptr;
    for (CSprite* sp = g.played.run->spriteGen->firstSprite; sp != nullptr; sp = sp->objNext)
        if (sp->sprExtraInfo == g.piece()) drawn = sp;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->sprX1, 140);
    EXPECT_EQ(drawn->sprY1, 140);

    // A drag started by the movement's start follows the pointer from there; a stop drops it.
    m.start();
    EXPECT_EQ(m.getSpeed(), 50);
    play(g, {{'p', 180, 160, {155, 155}, true}, {'d', 200, 160, {175, 155}, true}});
    m.stop();
    EXPECT_EQ(m.getSpeed(), 0);
    play(g, {{'d', 220, 180, {175, 155}, false}});
}

TEST(DragDropMovement, ActionsSetAndReadBack) {
    // The module name in any case.
    movetest::ExtensionFrame f(u"Quandrel-DRAGDROP", movetest::dataBlock({1, 0, 100, 50, 200, 80, 0, 0, 16, 16}));
    auto* m = f.movement<CRunMvtquandrel_dragdrop>();
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(f.action(4160), 200);
    EXPECT_DOUBLE_EQ(f.action(4161), 80);
    // A new near edge keeps the far one.
    movetest::expectSetAndRead(f, {{4149, 120, 4158, 120}, {4150, -30, 4159, -30}});
    EXPECT_DOUBLE_EQ(f.action(4160), 180);
    EXPECT_DOUBLE_EQ(f.action(4161), 160);
    movetest::expectSetAndRead(f, {
                                      {4151, 75.9, 4160, 75},
                                      {4152, -20, 4161, -20},
                                      {4154, 7, 4162, 7},
                                      {4155, -8, 4163, -8},
                                      {4156, 24, 4164, 24},
                                      {4157, 0, 4165, 0},
                                      {4151, 3e10, 4160, INT_MAX},
                                  });
    struct Flag {
        int action;
        bool CRunMvtquandrel_dragdrop::*field;
    } flags[] = {{4146, &CRunMvtquandrel_dragdrop::limitedArea},
                 {4147, &CRunMvtquandrel_dragdrop::dropWhenLeaveArea},
                 {4148, &CRunMvtquandrel_dragdrop::forceWithinLimits},
                 {4153, &CRunMvtquandrel_dragdrop::snapToGrid}};
    for (const Flag& fl : flags) {
        SCOPED_TRACE(fl.action);
        for (double p : {1.0, 0.0, -3.0, 0.5}) {
            EXPECT_DOUBLE_EQ(f.action(fl.action, p), 0.0);
            EXPECT_EQ(m->*fl.field, static_cast<int>(p) != 0);
        }
    }
    // The drag mode takes 0 to 4 only.
    for (auto [p, mode] : std::vector<std::pair<double, int>>{{2, 2}, {4, 4}, {5, 4}, {-1, 4}, {0, 0}, {3.7, 3}}) {
        f.action(4145, p);
        EXPECT_EQ(m->dragWith, mode) << p;
    }
    // Numbers outside the block answer 0 and change nothing.
    for (int n : {4144, 4166, 3345, -1})
        EXPECT_DOUBLE_EQ(f.action(n, 99), 0.0) << n;
    EXPECT_DOUBLE_EQ(f.action(4158), 120);
    EXPECT_DOUBLE_EQ(f.action(4164), 24);
}

TEST(DragDropMovement, DataBlockFieldsAndShortBlocks) {
    const DragDropMovementData d{.flags = 0xF, .dragWith = 2, .limitX = 3, .limitY = 4, .limitWidth = 5,
                                 .limitHeight = 6, .gridOriginX = 7, .gridOriginY = 8, .gridDx = 9, .gridDy = 10};
    struct Case {
        std::optional<size_t> length;
        std::vector<int32_t> fields;
    } cases[] = {
        {std::nullopt, {0xF, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {8, {0xF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {29, {0xF, 2, 3, 4, 5, 6, 7, 0, 0, 0}},
        {40, {0xF, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length ? static_cast<int>(*c.length) : -1);
        DragGame g(d, {{150, 150}}, 1, c.length);
        CRunMvtquandrel_dragdrop* m = g.movement();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((std::vector<int32_t>{m->ed_flags, m->ed_dragWithSelected, m->ed_limitX, m->ed_limitY,
                                        m->ed_limitWidth, m->ed_limitHeight, m->ed_gridOriginX, m->ed_gridOriginY,
                                        m->ed_gridDx, m->ed_gridDy}),
                  c.fields);
        EXPECT_EQ(m->limitedArea, (c.fields[0] & 1) != 0);
        EXPECT_EQ(m->snapToGrid, (c.fields[0] & 2) != 0);
        EXPECT_EQ(m->dropWhenLeaveArea, (c.fields[0] & 4) != 0);
        EXPECT_EQ(m->forceWithinLimits, (c.fields[0] & 8) != 0);
        EXPECT_EQ(m->dragWith, c.fields[1]);
        EXPECT_EQ(m->maxX, c.fields[2] + c.fields[4]);
        EXPECT_EQ(m->maxY, c.fields[3] + c.fields[5]);
        EXPECT_EQ(m->lastX, 150);
    }
}

TEST(DragDropMovement, ExtremeLimitsGiveDefinitePositions) {
    struct Case {
        DragDropMovementData data;
        std::pair<int, int> afterDrag;  // pressed at (110, 110) on the piece at (100, 100), dragged by (+40, -30)
    } cases[] = {
        // Far edges that wrap: across, below the near edge, which holds; down, to the top of the range.
        {{.flags = FLAG_LIMIT, .limitX = 200, .limitY = -100, .limitWidth = INT_MAX, .limitHeight = INT_MIN},
         {200, 70}},
        {{.flags = FLAG_LIMIT | FLAG_SNAP, .limitX = INT_MIN, .limitY = INT_MIN, .limitWidth = -1, .limitHeight = INT_MAX,
          .gridOriginX = INT_MIN, .gridOriginY = INT_MAX, .gridDx = -1, .gridDy = INT_MIN},
         {140, -1}},
    };
    for (const Case& c : cases) {
        DragGame g(c.data);
        ASSERT_NE(g.piece(), nullptr);
        g.press(110, 110);
        g.tick();
        g.drag(150, 80);
        g.tick();
        g.tick();
        EXPECT_EQ(g.at(), c.afterDrag);
    }
}

// The background tests offered to the extension movements take frame coordinates, whatever the
// window shows.
TEST(ExtensionMovementServices, BackgroundTestsInFrameCoordinatesOnAScrolledFrame) {
    movetest::MovementFrame f(640, 480);
    f.frame->leEditWinWidth = 320, f.frame->leEditWinHeight = 240;
    f.run->rh3WindowSx = 320, f.run->rh3WindowSy = 240;
    f.place(f.backdrop(f.solid(20, 20), 1), 200, 150);  // an obstacle
    f.place(f.backdrop(f.solid(20, 20), 2), 300, 150);  // a platform
    int16_t type = f.objectType(movetest::only(movetest::extensionDefinition(u"quandrel-dragdrop", {})));
    f.start();
    CObject* ho = f.create(type, 10, 10);
    auto* w = dynamic_cast<CMoveExtension*>(ho->rom->rmMovement.get());
    ASSERT_NE(w, nullptr);
    CRunMvtExtension& ext = *w->extension();
    f.run->redrawLevel(0x102);
    f.scrollTo(150, 100);
    ASSERT_EQ(f.run->rhWindowX, 150);
    ASSERT_EQ(f.run->rhWindowY, 100);
    struct Point {
        int x, y, plane;
        bool free;
    } points[] = {
        {205, 155, 0, false}, {219, 169, 0, false}, {220, 155, 0, true}, {205, 170, 0, true},
        {55, 55, 0, true},    // where the obstacle shows in the window
        {305, 155, 0, true},  {305, 155, 1, false},  // a platform counts from plane 1
    };
    for (const Point& p : points)
        EXPECT_EQ(ext.colMaskTestPoint(p.x, p.y, 0, p.plane), p.free) << p.x << "," << p.y << " plane " << p.plane;
    struct Rect {
        int x, y, w, h, plane;
        bool free;
    } rects[] = {
        {180, 130, 20, 20, 0, true},  {180, 130, 21, 21, 0, false}, {220, 150, 30, 30, 0, true},
        {190, 140, 100, 5, 0, true},  {190, 140, 100, 15, 0, false}, {40, 40, 30, 30, 0, true},
        {290, 140, 20, 20, 0, true},  {290, 140, 20, 20, 1, false},
    };
    for (const Rect& r : rects)
        EXPECT_EQ(ext.colMaskTestRect(r.x, r.y, r.w, r.h, -1, r.plane), r.free) << r.x << "," << r.y << " " << r.w;
}

}  // namespace dragdropmovement_test
