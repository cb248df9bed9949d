// The broad phase of the overlap lists against the full walk it stands for: a crowd of objects of
// several kinds and sizes, moved, made and destroyed between and during queries, must get the same
// objects in the same order from both.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "CCollisionGrid.h"
#include "CMove.h"
#include "CObject.h"
#include "CSprite.h"
#include "Movements/MovementFixture.h"

using namespace movetest;

namespace {

struct Crowd {
    MovementFrame f{640, 480, 2};
    std::mt19937 rng{20261216};
    std::vector<int16_t> types;
    std::vector<int16_t> images;
    std::vector<std::vector<int16_t>> lists;  // collision lists, as linking writes them

    // Room for `most` objects in the frame.
    explicit Crowd(int16_t most = 500) {
        f.frame->maxObjects = most;
        std::vector<std::unique_ptr<CMoveDef>> none;
        for (int i = 0; i < 3; i++) {
            std::vector<std::unique_ptr<CMoveDef>> defs;
            defs.push_back(plainDefinition(0));
            types.push_back(f.objectType(std::move(defs)));
        }
        types.push_back(f.objectType({}, MOVES, 7));  // a counter: by box alone, whatever its layer
        f.start();
        for (int16_t t : types) f.limits(t, COLLIDES);
        images = {f.solid(8, 8), f.solid(32, 32), f.solid(100, 20, 0xFF0000FFu, 50, 10), f.solid(700, 500),
                  f.image(40, 40, 0, 0, [](int x, int y) { return (x + y) % 3 == 0 ? 0xFF00FF00u : 0u; })};
        auto index = [this](int16_t oi) {
            for (size_t k = 0; k < f.run->rhOiList.size(); k++)
                if (f.run->rhOiList[k] && f.run->rhOiList[k]->oilOi == oi) return static_cast<int16_t>(k);
            return static_cast<int16_t>(-1);
        };
        lists = {{types[0], index(types[0]), -1, -1},
                 {types[2], index(types[2]), types[0], index(types[0]), types[2], index(types[2]), -1, -1},
                 {types[3], index(types[3]), 77, 40, types[1], index(types[1]), types[1], -3, -1, -1}};
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // The step, cut so that the coordinate plus it stays an int32_t.
    static int32_t within(int32_t v, int32_t step) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + step, INT32_MIN, INT32_MAX) - v);
    }
    int32_t coordinate() {
        switch (pick(12)) {
            case 0: return INT32_MAX - pick(50);
            case 1: return INT32_MIN + pick(50);
            case 2: return pick(40000) - 20000;
            default: return pick(1000) - 180;
        }
    }
    // Moves, turns, scales or resizes the object as the engine's code would leave it, through each
    // form of write of its box.
    void change(CObject* ho) {
        switch (pick(6)) {
            case 0:
                ho->roc->rcAngle = pick(360);
                ho->roc->rcScaleX = 0.5f + static_cast<float>(pick(30)) / 10.0f;
                ho->roc->rcScaleY = 0.5f + static_cast<float>(pick(30)) / 10.0f;
                ho->setBoxFromImage(ho->roc->rcImage);
                break;
            case 1: MovementFrame::box(ho, pick(300) - 20, pick(300) - 20, pick(60) - 30, pick(60) - 30); break;
            case 2:
                ho->hoX += within(ho->hoX, pick(80) - 40), ho->hoY -= within(ho->hoY, -(pick(80) - 40));
                ++ho->hoImgWidth, ho->hoImgHeight--, ho->hoImgXSpot -= 3, ho->hoImgYSpot += 3;
                break;
            default: ho->hoX = coordinate(), ho->hoY = coordinate(); break;
        }
    }
    CObject* add() {
        int16_t type = types[static_cast<size_t>(pick(static_cast<int>(types.size())))];
        CObject* ho = f.create(type, coordinate(), coordinate(), pick(2), images[static_cast<size_t>(pick(5))]);
        if (ho != nullptr && pick(4) == 0) change(ho);
        return ho;
    }
    // Small objects on a lattice, of the first `kinds` types in turn.
    void lattice(size_t kinds) {
        for (int i = 0; i < 48; i++) {
            CObject* ho = f.create(types[static_cast<size_t>(i) % kinds], 20 + (i % 8) * 21, 20 + (i / 8) * 21, 0, images[0]);
            ASSERT_NE(ho, nullptr);
            MovementFrame::box(ho, 10, 10, 5, 5);
        }
    }
    std::vector<CObject*> live() const {
        std::vector<CObject*> all;
        for (CObject* ho : f.run->rhObjectList)
            if (ho != nullptr) all.push_back(ho);
        return all;
    }
    std::vector<CObject*> answer(CObject* ho, int32_t x, int32_t y, const int16_t* list, bool grid) {
        f.run->collisionGrid().setBroadPhase(grid);
        const CRCom& rc = *ho->roc;
        CRun::ObjectList l = f.run->objectAllCol_IXY(ho, rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY, x, y, list);
        std::vector<CObject*> found;
        for (size_t i = 0; i < l.size(); i++) found.push_back(l[i]);
        f.run->collisionGrid().setBroadPhase(true);
        return found;
    }
    // Every list (and none) for the object, at its place and beside it: answers compared, and the
    // count of non-empty answers added up, so that the crowd is seen to meet.
    int compare(CObject* ho) {
        int met = 0;
        int32_t dx = pick(3) == 0 ? pick(64) - 32 : 0;
        for (size_t l = 0; l <= lists.size(); l++) {
            const int16_t* list = l < lists.size() ? lists[l].data() : nullptr;
            int32_t x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{ho->hoX} + dx, INT32_MIN, INT32_MAX)), y = ho->hoY;
            std::vector<CObject*> fast = answer(ho, x, y, list, true);
            std::vector<CObject*> full = answer(ho, x, y, list, false);
            EXPECT_EQ(fast, full) << "object " << ho->hoNumber << " list " << l;
            if (!full.empty()) met++;
        }
        return met;
    }
};

}  // namespace

TEST(CollisionGrid, AnswersAsTheFullWalkOnARandomCrowd) {
    Crowd c;
    for (int i = 0; i < 160; i++) c.add();
    int met = 0;
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Between queries, outside the handle loop: anything may change.
        for (CObject* ho : c.live())
            if (c.pick(4) == 0) c.change(ho);
        for (int k = 0; k < 6; k++) {
            std::vector<CObject*> all = c.live();
            c.f.run->f_KillObject(all[static_cast<size_t>(c.pick(static_cast<int>(all.size())))]->hoNumber, true);
            c.add();
        }
        for (CObject* ho : c.live()) met += c.compare(ho);

        // A handle loop: each object moves, then asks; some make or destroy objects, some run an
        // action list that moves other objects, handled already or not, between its queries.
        CRun& run = *c.f.run;
        for (size_t i = 0; i < run.rhObjectList.size(); i++) {
            CObject* ho = run.rhObjectList[i];
            if (ho == nullptr) continue;
            run.rh4ObjectCurCreate = static_cast<int32_t>(i);
            if (c.pick(2) == 0) c.change(ho);
            switch (c.pick(12)) {
                case 0: c.add(); break;
                case 1: {
                    std::vector<CObject*> all = c.live();
                    CObject* gone = all[static_cast<size_t>(c.pick(static_cast<int>(all.size())))];
                    if (gone != ho) run.f_KillObject(gone->hoNumber, true);
                    break;
                }
                case 2: {
                    CObject* moved = run.rhObjectList[static_cast<size_t>(c.pick(static_cast<int>(run.rhObjectList.size())))];
                    c.change(moved != nullptr ? moved : ho);
                    break;
                }
                case 3: {
                    for (int k = 0; k < 2; k++) {
                        CObject* moved = run.rhObjectList[static_cast<size_t>(c.pick(static_cast<int>(run.rhObjectList.size())))];
                        if (moved == nullptr || moved == ho) continue;
                        moved->hoX = ho->hoX, moved->hoY = ho->hoY;  // onto the object it then tests
                        met += c.compare(ho);
                    }
                    break;
                }
                default: break;
            }
            met += c.compare(ho);
            if (c.pick(3) == 0) c.change(ho);  // its handle goes on after its query
        }
    }
    EXPECT_GT(met, 500);
}

TEST(CollisionGrid, ExtremeBoxesAndPlacesMeetAsTheWalkSays) {
    Crowd c;
    struct Case {
        int32_t x, y, w, h, xSpot, ySpot;
    } cases[] = {
        {INT32_MAX, INT32_MAX, 100, 100, 0, 0},   {INT32_MIN, INT32_MIN, 100, 100, 0, 0},
        {INT32_MAX, 0, 2000, 10, -5000, 0},       {INT32_MIN, 10, 10, 10, 5000, 0},
        {100, 100, -80, -80, 0, 0},               {320, 240, 5000, 5000, 2500, 2500},
        {-100000, 240, 200000, 4, 0, 0},          {0, 0, 0, 0, 0, 0},
    };
    std::vector<CObject*> placed;
    for (const Case& k : cases) {
        CObject* ho = c.f.create(c.types[0], 0, 0, 0, c.images[1]);
        ASSERT_NE(ho, nullptr);
        MovementFrame::box(ho, k.w, k.h, k.xSpot, k.ySpot);
        ho->hoX = k.x, ho->hoY = k.y;
        placed.push_back(ho);
    }
    for (int i = 0; i < 40; i++) c.add();
    int met = 0;
    for (CObject* ho : c.live()) met += c.compare(ho);
    EXPECT_GT(met, 0);
    // The object far wider than a cell is met from the middle of the frame, and so is the one as
    // wide as the frame's row.
    CObject* probe = c.f.create(c.types[3], 300, 238, 0);
    MovementFrame::box(probe, 4, 4);
    std::vector<CObject*> found = c.answer(probe, probe->hoX, probe->hoY, nullptr, true);
    EXPECT_NE(std::find(found.begin(), found.end(), placed[5]), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), placed[6]), found.end());
}

TEST(CollisionGrid, AWalkerGoingToAndFroAcrossCellEdgesIsMetWhereverItIs) {
    // Small objects on a lattice, and one that walks in short steps back and forth over a few cells
    // (the grid's cells are 32 pixels here): after each step it and every other object ask.
    Crowd c;
    c.lattice(3);
    CObject* walker = c.f.create(c.types[1], 60, 60, 0, c.images[0]);
    ASSERT_NE(walker, nullptr);
    MovementFrame::box(walker, 16, 16, 8, 8);
    int met = 0;
    for (int step = 0; step < 120; step++) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // Towards one end of the walk and back, a few pixels a step, the other axis now and then.
        const int32_t toward = (step / 15) % 2 == 0 ? 1 : -1;
        walker->hoX += toward * (1 + c.pick(9));
        if (c.pick(4) == 0) walker->hoY += c.pick(13) - 6;
        for (CObject* ho : c.live()) met += c.compare(ho);
    }
    EXPECT_GT(met, 200);
}

TEST(CollisionGrid, WalkersAreMetByTheirBoxesWhileTheirCellsLagBehind) {
    // A box that moves keeps the cells it covered lately for a while, as long as they stay beside
    // the ones it covers: the objects there must meet it by its box alone, and lose it once it has
    // gone. Walks of a few pixels a step, turning back every few steps (or never), over a lattice
    // of small objects (the grid's cells are 32 pixels here); one walker is so wide that it takes
    // in more cells than the grid keeps a box in, or fewer, as it goes.
    struct Case {
        const char* what;
        int32_t w, h;    // the walker's box
        int32_t dx, dy;  // its step
        int turn;        // steps before it turns back, 0 never
    } cases[] = {
        {"small, one way", 16, 16, 5, 0, 0},
        {"small, on the diagonal, to and fro", 16, 16, 4, 3, 9},
        {"tall and thin, down and up", 4, 70, 0, 7, 8},
        {"about six cells wide, to and fro", 180, 180, 6, 5, 11},
        {"about six cells wide, one way", 180, 170, 9, 4, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Crowd c;
        c.lattice(3);
        CObject* walker = c.f.create(c.types[1], 40, 40, 0, c.images[0]);
        ASSERT_NE(walker, nullptr);
        MovementFrame::box(walker, k.w, k.h, k.w / 2, k.h / 2);
        int met = 0;
        for (int step = 0; step < 40; step++) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            const int32_t toward = k.turn == 0 || (step / k.turn) % 2 == 0 ? 1 : -1;
            walker->hoX += toward * k.dx, walker->hoY += toward * k.dy;
            for (CObject* ho : c.live()) met += c.compare(ho);
        }
        EXPECT_GT(met, 0);
    }
}

TEST(CollisionGrid, ACrowdPiledInAFewCellsIsMetAsItComesAndGoes) {
    // More objects in one cell than a cell keeps in place (the grid's cells are 32 pixels here):
    // each in turn walks out over a cell's edge and back, some are destroyed and others made on the
    // pile, so that the numbers a cell keeps past its first ones are taken out from the middle,
    // from their end and from the first ones too.
    Crowd c;
    std::vector<CObject*> pile;
    for (int i = 0; i < 24; i++) {
        CObject* ho = c.f.create(c.types[static_cast<size_t>(i % 3)], 70 + (i % 5) * 3, 70 + (i / 5) * 3, 0, c.images[0]);
        ASSERT_NE(ho, nullptr);
        MovementFrame::box(ho, 6, 6, 3, 3);
        pile.push_back(ho);
    }
    int met = 0;
    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (size_t i = static_cast<size_t>(round) % 3; i < pile.size(); i += 2) {
            CObject* ho = pile[i];
            const int32_t away = round % 2 == 0 ? 20 : -20;
            ho->hoX += away;
            for (CObject* other : c.live()) met += c.compare(other);
            ho->hoX -= away, ho->hoY += round % 2 == 0 ? 1 : -1;
        }
        for (CObject* other : c.live()) met += c.compare(other);
        // One of the pile goes, and another comes in its place.
        const size_t gone = static_cast<size_t>(c.pick(static_cast<int>(pile.size())));
        c.f.run->f_KillObject(pile[gone]->hoNumber, true);
        pile[gone] = c.f.create(c.types[static_cast<size_t>(round % 3)], 72, 74, 0, c.images[0]);
        ASSERT_NE(pile[gone], nullptr);
        MovementFrame::box(pile[gone], 6, 6, 3, 3);
    }
    EXPECT_GT(met, 1000);
}

TEST(CollisionGrid, BoxesNearCellEdgesAreMetFromEverySide) {
    // One box stays put while a probe passes over and around it, a pixel a step, along rows and
    // columns that cross the box's edges; at each place both ask. The grid's cells are 32 pixels
    // here, and the level 640 by 480.
    struct Case {
        const char* what;
        int32_t x, y, w, h;  // the box
        int32_t pw, ph;      // the probe
    } cases[] = {
        {"one cell wide, on a cell's corner", 64, 64, 32, 32, 16, 16},
        {"one cell wide, off the corner", 75, 70, 32, 32, 8, 8},
        {"from a cell's last pixel", 63, 63, 16, 16, 16, 16},
        {"a pixel wider and higher than a cell", 64, 64, 33, 33, 16, 16},
        {"wide and low", 40, 100, 60, 10, 12, 40},
        {"at the level's right and bottom edges", 624, 464, 16, 16, 32, 32},
        {"past the level's far corner", 650, 490, 20, 20, 16, 16},
        {"at negative coordinates", -20, -12, 16, 16, 32, 32},
        {"astride the origin", -8, -8, 24, 24, 1, 1},
        {"of no size", 96, 96, 0, 0, 16, 16},
        {"of negative size", 96, 96, -20, -20, 32, 32},
        {"met by a probe of no size", 64, 64, 16, 16, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Crowd c;
        CObject* target = c.f.create(c.types[3], 0, 0, 0);
        CObject* probe = c.f.create(c.types[3], 0, 0, 0);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(probe, nullptr);
        MovementFrame::box(target, k.w, k.h);
        MovementFrame::box(probe, k.pw, k.ph);
        target->hoX = k.x, target->hoY = k.y;
        const int32_t w = std::max(k.w, 0), h = std::max(k.h, 0);
        int met = 0;
        auto askAt = [&](int32_t px, int32_t py) {
            probe->hoX = px, probe->hoY = py;
            met += c.compare(probe) + c.compare(target);
        };
        // Rows, then columns: across them the probe ends short of the box, at its edge, inside it
        // and past it.
        for (int32_t across : {-k.ph - 1, -k.ph + 1, -1, 0, h / 2, h - 1, h})
            for (int32_t along = -k.pw - 36; along <= w + 36; along++) askAt(k.x + along, k.y + across);
        for (int32_t across : {-k.pw - 1, -k.pw + 1, -1, 0, w / 2, w - 1, w})
            for (int32_t along = -k.ph - 36; along <= h + 36; along++) askAt(k.x + across, k.y + along);
        EXPECT_GT(met, 0);
    }
}

TEST(CollisionGrid, AnObjectThatGrowsAndShrinksIsMetAtEverySize) {
    // Small objects on a lattice, and one that takes each size in turn (from larger than a cell to
    // within one, to more cells than a query looks at, and back) while it walks a few pixels a step.
    Crowd c;
    c.lattice(4);
    CObject* changing = c.f.create(c.types[3], 70, 70, 0);
    ASSERT_NE(changing, nullptr);
    const struct {
        int32_t w, h;
    } sizes[] = {{100, 100}, {16, 16}, {32, 32}, {33, 8}, {8, 33}, {250, 250}, {32, 32}, {1, 1}, {64, 64}, {20, 20}};
    int met = 0;
    for (int step = 0; step < 100; step++) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const auto& s = sizes[static_cast<size_t>(step / 10)];
        MovementFrame::box(changing, s.w, s.h, s.w / 2, s.h / 2);
        changing->hoX += (step / 5) % 2 == 0 ? 3 + c.pick(5) : -(3 + c.pick(5));
        changing->hoY += c.pick(9) - 4;
        for (CObject* ho : c.live()) met += c.compare(ho);
    }
    EXPECT_GT(met, 100);
}

TEST(CollisionGrid, TheObstacleQuestionAnswersAsASearchOfTheFullList) {
    // Whether an obstacle other than the ignored type meets a place, against the search of the full
    // walk's list it stands for: asked directly (grid on and off) and through a movement's position
    // test, whose type then has the obstacles as its limit list.
    Crowd c;
    for (int i = 0; i < 160; i++) c.add();
    CRun& run = *c.f.run;
    // The first type asks through a collision list that names a type twice and leaves one out.
    const std::vector<int16_t>& own = c.lists[1];
    c.f.info(c.types[0]).oilColList = std::make_unique<int16_t[]>(own.size());
    std::copy(own.begin(), own.end(), c.f.info(c.types[0]).oilColList.get());
    constexpr int NONE = -1, ABSENT = 9;  // no ignored type; a type no object is of
    struct Case {
        std::vector<int> obstacles;  // indexes in the crowd's types
        int ignored;
    } cases[] = {
        {{0}, NONE},       {{0, 1}, 0},       {{1, 0}, 1},       {{3}, NONE},
        {{ABSENT}, NONE},  {{2, ABSENT}, 2},  {{0, 1, 2, 3}, NONE}, {{0, 1, 2, 3}, 3},
    };
    auto typeOf = [&c](int k) { return k == ABSENT ? static_cast<int16_t>(77) : c.types[static_cast<size_t>(k)]; };
    int blocked = 0, free = 0;
    for (int round = 0; round < 3; round++) {
        for (CObject* ho : c.live())
            if (c.pick(3) == 0) c.change(ho);
        for (const Case& k : cases) {
            std::vector<int16_t> obstacles;
            for (int o : k.obstacles) obstacles.push_back(typeOf(o));
            const int16_t ignored = k.ignored == NONE ? static_cast<int16_t>(-1) : typeOf(k.ignored);
            auto listed = [&](const std::vector<CObject*>& found, int16_t skip) {
                return std::any_of(found.begin(), found.end(), [&](const CObject* o) {
                    return o->hoOi != skip && std::find(obstacles.begin(), obstacles.end(), o->hoOi) != obstacles.end();
                });
            };
            for (CObject* ho : c.live()) {
                const CRCom& rc = *ho->roc;
                const int32_t x = c.pick(3) == 0 ? ho->hoX / 2 + c.pick(64) : ho->hoX, y = ho->hoY;
                for (size_t l = 0; l <= c.lists.size(); l++) {
                    SCOPED_TRACE(testing::Message() << "object " << ho->hoNumber << " list " << l << " ignored " << k.ignored);
                    const int16_t* list = l < c.lists.size() ? c.lists[l].data() : nullptr;
                    const bool expected = listed(c.answer(ho, x, y, list, false), ignored);
                    for (bool grid : {true, false}) {
                        run.collisionGrid().setBroadPhase(grid);
                        EXPECT_EQ(run.obstacleCol_IXY(ho, rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY, x, y, list,
                                                      obstacles.data(), obstacles.size(), ignored),
                                  expected)
                            << "grid " << grid;
                        run.collisionGrid().setBroadPhase(true);
                    }
                    (expected ? blocked : free)++;
                }
                // The movement's test: its type's own collision list, the case's obstacles, and the
                // flag that ignores its own type.
                if (!ho->rom || !ho->rom->rmMovement) continue;
                CObjInfo& info = *ho->hoOiList;
                info.oilLimitList = static_cast<int32_t>(c.f.program.limitBuffer.size());
                c.f.program.limitBuffer.insert(c.f.program.limitBuffer.end(), obstacles.begin(), obstacles.end());
                c.f.program.limitBuffer.push_back(-1);
                const std::vector<CObject*> found = c.answer(ho, x, y, info.oilColList.get(), false);
                for (bool own : {false, true})
                    EXPECT_EQ(ho->rom->rmMovement->tst_Position(x, y, own), !listed(found, own ? ho->hoOi : int16_t{-1}))
                        << "object " << ho->hoNumber << " own " << own;
                info.oilLimitList = -1;
            }
        }
    }
    EXPECT_GT(blocked, 200);
    EXPECT_GT(free, 200);
}

TEST(CollisionGrid, ACrowdedCellKeepsTheWalksOrderAsObjectsComeGoAndCrossItsEdges) {
    // More objects in a few cells than make their loose boxes tight (the grid's cells are 32
    // pixels here), of three types in turn: they step a pixel or a few at a time over the cells'
    // edges and back (within their loose boxes and past them), some are destroyed from the middle
    // of their chains and others made, so that the chains are ranked again and the cells' lists
    // take the new places; each asks with every list after each change.
    Crowd c;
    std::vector<CObject*> pile;
    auto make = [&](int i) {
        CObject* ho = c.f.create(c.types[static_cast<size_t>(i % 3)], 50 + c.pick(28), 50 + c.pick(28), 0, c.images[0]);
        if (ho != nullptr) MovementFrame::box(ho, 8, 8, 4, 4);
        return ho;
    };
    for (int i = 0; i < 90; i++) {
        CObject* ho = make(i);
        ASSERT_NE(ho, nullptr);
        pile.push_back(ho);
    }
    int met = 0;
    for (int round = 0; round < 8; round++) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (CObject* ho : pile) {
            const int32_t step = c.pick(3) == 0 ? c.pick(21) - 10 : c.pick(3) - 1;
            if (c.pick(2) == 0)
                ho->hoX += step;
            else
                ho->hoY += step;
        }
        for (size_t i = 0; i < pile.size(); i += 3) met += c.compare(pile[i]);
        // A few go, from anywhere in their chains, and as many come.
        for (int k = 0; k < 5; k++) {
            const size_t gone = static_cast<size_t>(c.pick(static_cast<int>(pile.size())));
            c.f.run->f_KillObject(pile[gone]->hoNumber, true);
            pile[gone] = make(round + k);
            ASSERT_NE(pile[gone], nullptr);
        }
        for (CObject* ho : c.live()) met += c.compare(ho);
    }
    EXPECT_GT(met, 1000);
}

TEST(CollisionGrid, ObjectsInSeveralCellsAndTheLargeListAreMetOnceInTheWalksOrder) {
    // Objects of every size, from a few pixels to more cells than the grid keeps a box in, met by
    // probes covering one cell, a few and many: each object meets a probe once, in the walk's
    // order, however many of the probe's cells it is registered in.
    Crowd c;
    const struct {
        int32_t w, h;
    } sizes[] = {{4, 4}, {31, 31}, {33, 33}, {70, 20}, {20, 70}, {100, 100}, {200, 200}, {300, 250}};
    for (int i = 0; i < 80; i++) {
        const auto& s = sizes[static_cast<size_t>(i) % std::size(sizes)];
        CObject* ho = c.f.create(c.types[static_cast<size_t>(i % 3)], 60 + c.pick(300), 60 + c.pick(200), 0, c.images[0]);
        ASSERT_NE(ho, nullptr);
        MovementFrame::box(ho, s.w, s.h, s.w / 2, s.h / 2);
    }
    int met = 0;
    for (int round = 0; round < 3; round++) {
        for (CObject* ho : c.live()) {
            met += c.compare(ho);
            for (size_t l = 0; l <= c.lists.size(); l++) {
                const int16_t* list = l < c.lists.size() ? c.lists[l].data() : nullptr;
                std::vector<CObject*> found = c.answer(ho, ho->hoX, ho->hoY, list, true);
                std::vector<CObject*> once = found;
                std::sort(once.begin(), once.end());
                // A list naming a type twice meets its objects twice: only without one is each once.
                if (l != 1) {
                    EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "list " << l;
                }
            }
        }
        for (CObject* ho : c.live()) ho->hoX += c.pick(41) - 20, ho->hoY += c.pick(41) - 20;
    }
    EXPECT_GT(met, 40);  // by their masks: the images are smaller than most boxes
}

TEST(CollisionGrid, AManyObjectCrowdOfOneTypeIsMetInItsChainsOrder) {
    // So many objects of one type meeting each other that the grid puts them in order by their
    // places in the chain (rather than by merging its cells' runs), over a cell's corner: asked with
    // lists naming the type once, twice, beside others and not at all, as they step about and some
    // of the chain go and others come. The pile lies close together in the chain, or spread through
    // a long one among objects far away (as a crowd's neighbours are).
    struct Form {
        int pile, apart;
        size_t most;  // the most candidates of one query, at least
    };
    for (const Form form : {Form{150, 0, 200}, Form{80, 80, 100}}) {
        SCOPED_TRACE(testing::Message() << "apart " << form.apart);
        Crowd c(static_cast<int16_t>(form.pile * (form.apart + 1) + 64));
        const int16_t index = c.lists[0][1];
        c.lists.push_back({c.types[0], index, c.types[0], index, -1, -1});
        std::vector<CObject*> pile;
        auto make = [&] {
            CObject* ho = c.f.create(c.types[0], 52 + c.pick(24), 52 + c.pick(24), 0, c.images[0]);
            if (ho != nullptr) MovementFrame::box(ho, 16, 16, 8, 8);
            return ho;
        };
        for (int i = 0; i < form.pile; i++) {
            for (int k = 0; k < form.apart; k++)
                ASSERT_NE(c.f.create(c.types[0], 400 + c.pick(200), 300 + c.pick(150), 0, c.images[0]), nullptr);
            CObject* ho = make();
            ASSERT_NE(ho, nullptr);
            pile.push_back(ho);
        }
        size_t most = 0;
        for (int round = 0; round < 4; round++) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            for (CObject* ho : pile) ho->hoX += c.pick(7) - 3, ho->hoY += c.pick(7) - 3;
            for (size_t i = 0; i < pile.size(); i += 5) {
                c.compare(pile[i]);
                CCollisionGrid& grid = c.f.run->collisionGrid();
                grid.prepare(*c.f.run);
                const auto* named = grid.candidates(*c.f.run, CCollisionGrid::boxOf(*pile[i]), c.lists.back().data(),
                                                    pile[i]->hoNumber);
                ASSERT_NE(named, nullptr);
                most = std::max(most, named->size());
            }
            for (int k = 0; k < 6; k++) {
                const size_t gone = static_cast<size_t>(c.pick(static_cast<int>(pile.size())));
                c.f.run->f_KillObject(pile[gone]->hoNumber, true);
                pile[gone] = make();
                ASSERT_NE(pile[gone], nullptr);
            }
        }
        // Each box meets most of the others, taken twice with the type named twice.
        EXPECT_GT(most, form.most);
    }
}

// Objects of the first three types on a lattice, 80 a row.
void onLattice(Crowd& c, int count, std::vector<CObject*>& out) {
    for (int i = 0; i < count; i++) {
        CObject* ho = c.f.create(c.types[static_cast<size_t>(i % 3)], 4 + (i % 80) * 6, 4 + (i / 80) * 7, 0, c.images[0]);
        ASSERT_NE(ho, nullptr);
        out.push_back(ho);
    }
}

// A crowd that goes with its frame ("next frame": the frame's end kills every object at once, with
// no destroy list) gives back its room as a destroyed one does; a few objects going with their frame leave the grid's
// room alone, so that a frame of few objects played again and again takes none anew.
TEST(CollisionGrid, ACrowdThatGoesWithItsFrameGivesBackItsRoom) {
    for (int count : {4000, 40}) {
        SCOPED_TRACE(count);
        Crowd c(4200);
        std::vector<CObject*> crowd;
        onLattice(c, count, crowd);
        ASSERT_EQ(crowd.size(), static_cast<size_t>(count));
        int met = 0;
        for (size_t i = 0; i < crowd.size(); i += 7) met += c.compare(crowd[i]);
        EXPECT_GT(met, 0);
        CCollisionGrid& grid = c.f.run->collisionGrid();
        const size_t held = grid.heldBytes();
        EXPECT_GT(held, size_t{0});
        c.f.run->killRunLoop(CRun::LOOPEXIT_NEXTLEVEL, false);
        EXPECT_EQ(c.f.run->rhNObjects, 0);
        EXPECT_EQ(grid.heldBytes(), count >= 1024 ? 0u : held);
    }
}

TEST(CollisionGrid, ACrowdGoneGivesBackItsRoomAndTheFewLeftAreMetAsBefore) {
    // A crowd on a lattice, asked about, then destroyed at the end of a tick: down to half, the grid
    // keeps its room (a count going to and fro takes none anew); down to a few, it gives it all
    // back, and those left, and those made after, are met as the full walk meets them.
    Crowd c(4200);
    std::vector<CObject*> crowd;
    onLattice(c, 4000, crowd);
    ASSERT_EQ(crowd.size(), 4000u);
    int met = 0;
    for (size_t i = 0; i < crowd.size(); i += 97) met += c.compare(crowd[i]);
    EXPECT_GT(met, 20);
    CCollisionGrid& grid = c.f.run->collisionGrid();
    const size_t held = grid.heldBytes();
    EXPECT_GT(held, size_t{4000} * 16);
    auto destroy = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; i++) c.f.run->destroy_Add(crowd[i]->hoNumber);
        c.f.run->destroy_List();
        crowd.erase(crowd.begin() + static_cast<std::ptrdiff_t>(from), crowd.begin() + static_cast<std::ptrdiff_t>(to));
    };
    destroy(0, 2000);
    EXPECT_EQ(c.f.run->rhNObjects, 2000);
    EXPECT_EQ(grid.heldBytes(), held);
    for (size_t i = 0; i < crowd.size(); i += 89) met += c.compare(crowd[i]);
    destroy(0, crowd.size() - 12);
    EXPECT_EQ(c.f.run->rhNObjects, 12);
    EXPECT_EQ(grid.heldBytes(), 0u);
    // Boxes written before the next query, which the grid no longer listens to.
    for (CObject* ho : crowd) ho->hoX += 3, ho->hoY -= 2;
    met = 0;
    for (CObject* ho : crowd) met += c.compare(ho);
    for (int i = 0; i < 30; i++) ASSERT_NE(c.add(), nullptr);
    for (CObject* ho : c.live()) met += c.compare(ho);
    EXPECT_GT(met, 0);
    EXPECT_GT(grid.heldBytes(), 0u);
}
