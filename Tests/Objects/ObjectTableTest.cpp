#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

#include "CActive.h"
#include "CCounter.h"
#include "CLayer.h"
#include "CQuestion.h"
#include "CRunFrame.h"
#include "CRunLoopParts.h"
#include "CText.h"
#include "Objects/ObjectTableFixtures.h"

namespace objecttable_test {

using namespace objecttable;
namespace objtype = gvdwriter::objtype;

// Object types of the table tests: an active with every part, a text, a counter and a question
// that are not visible at start, and an active with values only.
std::vector<Type> tableTypes() {
    return {
        {1, objtype::active, MOVES | ANIMS | SPRITES | VALUES, u"Hero", 0, {5, 7}, VISIBLE, 0x1234},
        {2, objtype::text, SPRITES, u"Label"},
        {3, objtype::counter, SPRITES, u"Score", 0, {}, 0},
        {4, objtype::question, SPRITES, u"Ask", 0, {}, 0},
        {6, objtype::active, VALUES, u"Bag"},
    };
}

// Level objects: 10 Hero at (40, 30) on layer 1, 11 Label, 12 Score, 13 Ask, 14 Bag, 15 a Bag
// with a parent (not created by the frame).
FrameDescription tableFrame() {
    return frameOf({{10, 1, 40, 30, 0, 0, 1},
                    {11, 2, 5, 6, 0, 0, 0},
                    {12, 3, 7, 8, 0, 0, 0},
                    {13, 4, 9, 9, 0, 0, 0},
                    {14, 6, 1, 2, 0, 0, 0},
                    {15, 6, 1, 2, 2, 10, 0}});
}

class ObjectTable : public ::testing::Test {
protected:
    void SetUp() override {
        played = std::make_unique<PlayedApp>(tableTypes(), std::vector<FrameDescription>{tableFrame()});
        ASSERT_NE(played->run, nullptr);
        run = played->run;
    }
    int32_t create(int16_t oi, int32_t number = -1, int32_t layer = -1) {
        return run->f_CreateObject(-1, oi, 3, 4, 0, 0, layer, number);
    }
    std::unique_ptr<PlayedApp> played;
    CRun* run = nullptr;
};

TEST_F(ObjectTable, FrameObjectsHaveThePartsAndIdentityTheirDefinitionsGive) {
    // The question is not visible at start, so it is not made; the child level object is skipped.
    ASSERT_EQ(run->rhNObjects, 4);
    struct Expect {
        int number, oi, levelObject, type;
        bool roc, rom, roa, ros, rov;
    };
    const Expect cases[] = {
        {0, 1, 10, objtype::active, true, true, true, true, true},
        {1, 2, 11, objtype::text, true, false, false, true, false},
        {2, 3, 12, objtype::counter, true, false, false, true, false},
        {3, 6, 14, objtype::active, false, false, false, false, true},
    };
    for (const Expect& c : cases) {
        CObject* o = played->object(c.number);
        ASSERT_NE(o, nullptr) << c.number;
        EXPECT_EQ(o->hoNumber, c.number);
        EXPECT_EQ(o->hoCreationId, c.number + 1);
        EXPECT_EQ(o->hoOi, c.oi);
        EXPECT_EQ(o->hoHFII, c.levelObject);
        EXPECT_EQ(o->hoType, c.type);
        EXPECT_EQ(o->hoAdRunHeader, run);
        EXPECT_EQ(o->hoCallRoutine, 1);
        EXPECT_EQ(o->hoOiList, played->type(static_cast<int16_t>(c.oi)));
        EXPECT_EQ(o->roc != nullptr, c.roc) << c.number;
        EXPECT_EQ(o->rom != nullptr, c.rom) << c.number;
        EXPECT_EQ(o->roa != nullptr, c.roa) << c.number;
        EXPECT_EQ(o->ros != nullptr, c.ros) << c.number;
        EXPECT_EQ(o->rov != nullptr, c.rov) << c.number;
    }
    EXPECT_NE(dynamic_cast<CActive*>(played->object(0)), nullptr);
    EXPECT_NE(dynamic_cast<CText*>(played->object(1)), nullptr);
    EXPECT_NE(dynamic_cast<CCounter*>(played->object(2)), nullptr);

    CObject* hero = played->object(0);
    EXPECT_EQ(hero->hoIdentifier, 0x1234);
    EXPECT_EQ(hero->hoX, 40);
    EXPECT_EQ(hero->hoY, 30);
    EXPECT_EQ(hero->hoLayer, 1);
    // A definition without movements gives a static movement: no definition is in use, and the
    // sprite part takes the object for one that stays put.
    EXPECT_EQ(hero->rom->rmMvtNum, -1);
    EXPECT_EQ(hero->rov->getValue(1)->intValue, 7);
    EXPECT_EQ(hero->roc->rcMovementType, 0);
    EXPECT_EQ(hero->ros->rsFlags, CRSpr::RSFLAG_SHOWN | CRSpr::RSFLAG_INACTIVE);
    // Not visible at start: its sprite part starts hidden.
    EXPECT_EQ(played->object(2)->ros->rsFlags & (CRSpr::RSFLAG_HIDDEN | CRSpr::RSFLAG_SHOWN), CRSpr::RSFLAG_HIDDEN);
    EXPECT_NE(played->object(2)->ros->rsCreaFlags & 0x80u, 0u);
    // Z-orders count up per layer from 1.
    EXPECT_EQ(hero->ros->rsZOrder, 2);
    EXPECT_EQ(played->object(1)->ros->rsZOrder, 2);
    EXPECT_EQ(played->object(2)->ros->rsZOrder, 3);
}

TEST_F(ObjectTable, FixedValuesNameTheSlotAndTheCreation) {
    run->rh2CreationCount = 0x1233;
    int32_t n = create(6, 7);
    ASSERT_EQ(n, 7);
    CObject* o = played->object(7);
    EXPECT_EQ(o->hoCreationId, 0x1234);
    EXPECT_EQ(o->fixedValue(), 0x12340007);
    EXPECT_EQ(o->getObjectFromFixed(static_cast<int32_t>(0xFFFF0007)), o);
    EXPECT_EQ(run->getLiveObjectFromFixed(0x12340007), o);
    EXPECT_EQ(run->getLiveObjectFromFixed(static_cast<int32_t>(0xFFFF0007)), nullptr);
    EXPECT_EQ(run->getObjectFromFixed(static_cast<int32_t>(0x0000FFFF)), nullptr);  // beyond the table

    // The slot is reused by a newer object: the slot answers, the kept value does not.
    int32_t kept = o->fixedValue();
    run->f_KillObject(7, false);
    ASSERT_EQ(create(6, 7), 7);
    EXPECT_EQ(run->getObjectFromFixed(kept), played->object(7));
    EXPECT_EQ(run->getLiveObjectFromFixed(kept), nullptr);
    EXPECT_EQ(run->getLiveObjectFromFixed(played->object(7)->fixedValue()), played->object(7));
}

TEST_F(ObjectTable, CreationNumbersSkipZeroWhenTheyWrap) {
    run->rh2CreationCount = 65534;
    int32_t a = create(6), b = create(6);
    EXPECT_EQ(static_cast<uint16_t>(played->object(a)->hoCreationId), 65535);
    EXPECT_EQ(played->object(b)->hoCreationId, 1);
}

TEST_F(ObjectTable, NumbersAndLayersGivenToCreation) {
    // Slots 0 to 3 hold the frame's objects.
    EXPECT_EQ(create(6), 4);
    EXPECT_EQ(create(6, -5), 5);  // a negative number other than -1 takes the first free slot
    EXPECT_EQ(create(6, 40), 40);
    EXPECT_EQ(create(6, 40), -1);  // the slot holds an object
    EXPECT_EQ(create(6, run->rhMaxObjects), -1);
    EXPECT_EQ(create(99), -1);  // no such object info
    EXPECT_EQ(run->rhNObjects, 7);
    run->f_KillObject(1, false);
    EXPECT_EQ(create(6), 1);  // the first free slot again

    struct LayerCase {
        int32_t given, want;
    } layers[] = {{-1, 0}, {1, 1}, {2, 1}, {1000, 1}, {-7, 0}};
    for (const LayerCase& c : layers) {
        int32_t before = run->rhFrame->layers[static_cast<size_t>(c.want)]->nZOrderMax;
        int32_t n = run->f_CreateObject(-1, 1, 0, 0, 0, 0, c.given, -1);
        ASSERT_GE(n, 0);
        EXPECT_EQ(played->object(n)->hoLayer, c.want) << c.given;
        EXPECT_EQ(played->object(n)->ros->rsZOrder, before + 1) << c.given;
    }
    // Creation flag 0x1: the movement slot is made without its movement.
    int32_t n = run->f_CreateObject(-1, 1, 0, 0, 0, 0x1, -1, -1);
    EXPECT_EQ(played->object(n)->rom->rmMvtNum, -1);
}

TEST_F(ObjectTable, TableFullCreatesNothing) {
    run->rhMaxObjects = run->rhNObjects;
    EXPECT_EQ(create(6), -1);
    EXPECT_EQ(played->type(6)->oilNObjects, 1);
}

TEST_F(ObjectTable, ChainsLinkNewObjectsAtTheHeadAndMendWhenOneLeaves) {
    CObjInfo* info = played->type(1);
    int16_t index = -1;
    for (size_t i = 0; i < run->rhOiList.size(); i++)
        if (run->rhOiList[i].get() == info) index = static_cast<int16_t>(i);
    const int16_t head = static_cast<int16_t>(index | 0x8000);

    int32_t first = 0;  // the frame's Hero
    int32_t second = create(1), third = create(1);
    auto numbers = [&] {
        std::vector<int> v;
        for (CObject* o : played->chain(1)) v.push_back(o->hoNumber);
        return v;
    };
    EXPECT_EQ(numbers(), (std::vector<int>{third, second, first}));
    EXPECT_EQ(info->oilNObjects, 3);
    EXPECT_EQ(played->object(third)->hoNumPrev, head);
    EXPECT_EQ(played->object(first)->hoNumNext, CObject::NO_OBJECT);

    run->f_KillObject(second, false);
    EXPECT_EQ(numbers(), (std::vector<int>{third, first}));
    EXPECT_EQ(played->object(first)->hoNumPrev, third);
    run->f_KillObject(third, false);
    EXPECT_EQ(numbers(), (std::vector<int>{first}));
    EXPECT_EQ(played->object(first)->hoNumPrev, head);
    EXPECT_EQ(info->oilObject, first);
    run->f_KillObject(first, true);
    EXPECT_EQ(info->oilObject, CObject::NO_OBJECT);
    EXPECT_EQ(info->oilNObjects, 0);
    // A new object of an emptied type heads the chain again.
    int32_t again = create(1);
    EXPECT_EQ(numbers(), (std::vector<int>{again}));
    EXPECT_EQ(played->object(again)->hoNumPrev, head);
}

// Records the object events the table raises, with whether the object was still in its slot.
struct EventParts : CRunLoopParts {
    std::vector<std::pair<int32_t, bool>> events;
    void handle_Event(CRun& run, CObject* o, int32_t code) override {
        events.emplace_back(code, run.rhObjectList[static_cast<size_t>(o->hoNumber)] == o);
    }
};

TEST_F(ObjectTable, DeletionWaitsForTheEndOfTheTick) {
    EventParts parts;
    run->setParts(&parts);
    int32_t second = create(1), third = create(1);
    run->destroy_Add(second);
    run->destroy_Add(second);  // marked twice: deleted once
    run->destroy_Add(0);
    run->destroy_Add(60);   // an empty slot
    run->destroy_Add(511);  // the last bit of the set, beyond the table
    EXPECT_EQ(run->rhDestroyPos, 4);
    EXPECT_NE(played->object(second), nullptr);
    int32_t before = run->rhNObjects;

    ASSERT_TRUE(played->tick());
    EXPECT_EQ(played->object(second), nullptr);
    EXPECT_EQ(played->object(0), nullptr);
    EXPECT_EQ(run->rhNObjects, before - 2);
    EXPECT_EQ(run->rhDestroyPos, 0);
    for (uint32_t word : run->rhDestroyList) EXPECT_EQ(word, 0u);
    EXPECT_TRUE(parts.events.empty());  // two of three: the type still has an object

    // The last object of its type raises the type's last-object event before it goes.
    played->object(third)->destroy();
    ASSERT_TRUE(played->tick());
    ASSERT_EQ(parts.events.size(), 1u);
    EXPECT_EQ(parts.events[0].first, static_cast<int32_t>(0xFFDF0000u | objtype::active));
    EXPECT_TRUE(parts.events[0].second);
    EXPECT_EQ(played->object(third), nullptr);
    EXPECT_EQ(played->type(1)->oilObject, CObject::NO_OBJECT);

    // Nothing marked: the next tick deletes nothing.
    before = run->rhNObjects;
    ASSERT_TRUE(played->tick());
    EXPECT_EQ(run->rhNObjects, before);
    run->setParts(nullptr);  // the application's end, after the test, runs without these parts
}

TEST_F(ObjectTable, ObjectsCreatedDuringTheirTurnAboveAreCounted) {
    run->rh4ObjectCurCreate = 2;
    run->rh4ObjectAddCreate = 0;
    create(6, 1);
    EXPECT_EQ(run->rh4ObjectAddCreate, 0);
    create(6);
    EXPECT_EQ(run->rh4ObjectAddCreate, 1);
}

TEST_F(ObjectTable, FrameTeardownKillsEveryObjectAtOnce) {
    create(1);
    run->destroy_Add(0);
    run->killFrameObjects();
    EXPECT_EQ(run->rhNObjects, 0);
    for (CObject* o : run->rhObjectList) EXPECT_EQ(o, nullptr);
    for (const auto& info : run->rhOiList) EXPECT_LT(info->oilObject, 0);
    EXPECT_EQ(run->rh4FirstQuickDisplay, CObject::NO_OBJECT);
}

// Counts the calls the game loop's object steps make.
class CountingObject : public CObject {
public:
    int handles = 0, modifs = 0;
    void handle() override { handles++; }
    void modif() override { modifs++; }
};

TEST(ObjectSteps, ChangedObjectsWithCommonDataAreModifiedOnceAndCleared) {
    struct Case {
        uint32_t oeFlags;
        bool common, changed;
        int modifs;
    } cases[] = {
        {MOVES, true, true, 1},
        {ANIMS, true, true, 1},
        {SPRITES, true, true, 1},
        {SPRITES, true, false, 0},
        {VALUES, true, true, 0},  // no common-data flag: left alone even with a part
        {SPRITES, false, false, 0},
    };
    constexpr size_t N = std::size(cases);
    CountingObject objects[N];
    CRun run(nullptr);
    run.rhObjectList.assign(N + 1, nullptr);  // the last slot stays empty
    for (size_t i = 0; i < N; i++) {
        objects[i].hoOEFlags = cases[i].oeFlags;
        if (cases[i].common) {
            objects[i].roc = std::make_unique<CRCom>();
            objects[i].roc->rcChanged = cases[i].changed ? 1 : 0;
        }
        run.rhObjectList[i] = &objects[i];
    }
    run.rhNObjects = static_cast<int32_t>(N);
    CRunLoopParts parts;  // the loop's step reaches the table
    parts.modif_ChangedObjects(run);
    parts.modif_ChangedObjects(run);  // nothing is changed any more
    for (size_t i = 0; i < N; i++) {
        EXPECT_EQ(objects[i].modifs, cases[i].modifs) << i;
        if (objects[i].roc && cases[i].modifs != 0) { EXPECT_EQ(objects[i].roc->rcChanged, 0) << i; }
    }
    EXPECT_EQ(objects[4].roc->rcChanged, 1);
    run.rhObjectList.clear();
    run.rhNObjects = 0;
}

TEST(ObjectSteps, AnObjectsTurnMovesItsNoRepeatListsOn) {
    CRun run(nullptr);
    CRunLoopParts parts;
    for (uint8_t callRoutine : {uint8_t{1}, uint8_t{0}}) {
        CountingObject o;
        o.hoCallRoutine = callRoutine;
        o.hoPrevNoRepeat = std::make_unique<CNoRepeat>();
        o.hoPrevNoRepeat->insert(7);  // the tick before last's
        o.hoBaseNoRepeat = std::make_unique<CNoRepeat>();
        o.hoBaseNoRepeat->insert(9);
        CNoRepeat* current = o.hoBaseNoRepeat.get();
        auto empty = [](const std::unique_ptr<CNoRepeat>& l) { return !l || l->size() == 0; };
        parts.handleObject(run, &o);
        EXPECT_EQ(o.hoPrevNoRepeat.get(), current);
        EXPECT_TRUE(o.hoPrevNoRepeat->contains(9));
        EXPECT_TRUE(empty(o.hoBaseNoRepeat));  // the dropped list, emptied, for this tick
        EXPECT_FALSE(o.hoBaseNoRepeat->contains(7));
        EXPECT_EQ(o.handles, callRoutine);
        parts.handleObject(run, &o);  // a tick without a new code leaves none behind
        EXPECT_TRUE(empty(o.hoPrevNoRepeat));
        EXPECT_FALSE(o.hoPrevNoRepeat->contains(9));
    }
}

// The set keeps every code through its growth and forgets them all when emptied, whichever codes
// share a home slot: a crowd's pair codes differ only in their high half.
TEST(ObjectSteps, TheNoRepeatSetKeepsEachCodeOnceAndForgetsThemWhenEmptied) {
    CNoRepeat set;
    std::vector<uint32_t> codes{0, 0xFFFFFFFFu, 1, 0x10000u};
    for (uint32_t creation = 0; creation < 300; creation++) codes.push_back((creation << 16) | 0x2A);
    for (int round = 0; round < 3; round++) {
        for (size_t i = 0; i < codes.size(); i++) {
            EXPECT_FALSE(set.contains(codes[i])) << round << " " << i;
            EXPECT_TRUE(set.insert(codes[i])) << round << " " << i;
            EXPECT_FALSE(set.insert(codes[i])) << round << " " << i;
        }
        EXPECT_EQ(set.size(), codes.size());
        for (uint32_t code : codes) EXPECT_TRUE(set.contains(code)) << round << " " << code;
        EXPECT_FALSE(set.contains(0x2B));
        set.clear();
        EXPECT_EQ(set.size(), 0u);
        for (uint32_t code : codes) EXPECT_FALSE(set.contains(code)) << round << " " << code;
        if (round == 1) codes.resize(5);  // a smaller tick in the grown table
    }
}

// Sets that grow side by side take their slots from one pool: each keeps its own codes through
// the growth of the others, and room handed back by sets that are gone serves new ones alone.
TEST(ObjectSteps, NoRepeatSetsGrowingTogetherKeepTheirOwnCodes) {
    constexpr uint32_t SETS = 24;
    std::vector<std::unique_ptr<CNoRepeat>> sets;
    auto codeOf = [](uint32_t set, uint32_t n) { return ((n + 1) << 16) | (set + 1); };
    auto fill = [&](uint32_t first, uint32_t codes) {
        for (uint32_t n = 0; n < codes; n++)  // one code to each set in turn, so their growths interleave
            for (uint32_t i = first; i < sets.size(); i++) EXPECT_TRUE(sets[i]->insert(codeOf(i, n))) << i << " " << n;
    };
    auto check = [&](uint32_t codes) {
        for (uint32_t i = 0; i < sets.size(); i++) {
            EXPECT_EQ(sets[i]->size(), codes) << i;
            for (uint32_t n = 0; n < codes; n++) EXPECT_TRUE(sets[i]->contains(codeOf(i, n))) << i << " " << n;
            for (uint32_t j = 0; j < sets.size(); j++)
                if (j != i) { EXPECT_FALSE(sets[i]->contains(codeOf(j, 0))) << i << " " << j; }
        }
    };
    for (uint32_t i = 0; i < SETS; i++) sets.push_back(std::make_unique<CNoRepeat>());
    fill(0, 200);
    check(200);
    for (uint32_t i = 0; i < SETS; i += 2) sets[i] = std::make_unique<CNoRepeat>();  // the old ones' room goes back
    for (uint32_t i = 0; i < SETS; i += 2)
        for (uint32_t n = 0; n < 200; n++) sets[i]->insert(codeOf(i, n));
    check(200);
}

// A crowd's sets take chunks of the pool; once they are gone the chunks go back to the system (but
// for the one blocks are cut from), and a crowd made and destroyed again takes no more than the first.
TEST(ObjectSteps, TheNoRepeatPoolGivesBackTheChunksOfACrowdThatIsGone) {
    const size_t before = CNoRepeat::pooledChunks();
    size_t held = 0;
    for (int round = 0; round < 3; round++) {
        std::vector<std::unique_ptr<CNoRepeat>> sets;
        for (uint32_t i = 0; i < 30000; i++) {  // a record and 32 slots each: about 5.5 MiB
            sets.push_back(std::make_unique<CNoRepeat>());
            for (uint32_t n = 1; n <= 20; n++) sets.back()->insert(n);
        }
        if (round == 0) held = CNoRepeat::pooledChunks();
        EXPECT_LE(CNoRepeat::pooledChunks(), held) << round;
        sets.clear();
        EXPECT_LE(CNoRepeat::pooledChunks(), std::max<size_t>(before, 1)) << round;
        // The chunk kept for cutting, none of whose blocks is out, gives its pages back once.
        if (CNoRepeat::pooledChunks() > 0) {
            EXPECT_GT(CNoRepeat::trim(), 0u) << round;
            EXPECT_EQ(CNoRepeat::trim(), 0u) << round;
        }
    }
}

#if defined(__linux__)
namespace {
// Whether the system was asked to back the mapping holding the address with large pages: its
// flags in /proc/self/smaps hold "hg".
bool askedLargePages(const void* at) {
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<uintptr_t>(at);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &from, &to) == 2) {
            inside = address >= from && address < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.find(" hg") != std::string::npos;
        }
    }
    return false;
}
}  // namespace

// Sets of a crowd that needs more than one chunk lie on large pages, those in the first chunk too.
TEST(ObjectSteps, TheNoRepeatSetsOfACrowdLieOnLargePages) {
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no large pages here";
    std::vector<std::unique_ptr<CNoRepeat>> sets;
    for (uint32_t i = 0; i < 30000; i++) {
        sets.push_back(std::make_unique<CNoRepeat>());
        sets.back()->insert(i + 1);
    }
    if (CNoRepeat::pooledChunks() == 0) GTEST_SKIP() << "the sets come from the ordinary heap here";
    ASSERT_GT(CNoRepeat::pooledChunks(), 1u);
    EXPECT_TRUE(askedLargePages(sets.front().get()));
    EXPECT_TRUE(askedLargePages(sets.back().get()));
}
#endif

TEST(ObjectBox, ScalingWithoutAnImageBankEmptiesTheBox) {
    CObject o;
    o.roc = std::make_unique<CRCom>();
    o.ros = std::make_unique<CRSpr>();
    o.hoImgWidth = o.hoImgHeight = 5;
    o.setScale(1, 1, false);  // nothing changes
    EXPECT_EQ(o.hoImgWidth, 5);
    EXPECT_EQ(o.roc->rcChanged, 0);
    o.setScale(2, 1, true);
    EXPECT_EQ(o.roc->rcScaleX, 2.0f);
    EXPECT_EQ(o.ros->rsFlags & 0x8, 0x8);
    EXPECT_EQ(o.roc->rcChanged, 1);
    EXPECT_EQ(o.hoImgWidth, 0);
    o.roc->rcChanged = 0;
    o.setScale(2, 1, false);  // the flag alone is a change
    EXPECT_EQ(o.ros->rsFlags & 0x8, 0);
    EXPECT_EQ(o.roc->rcChanged, 1);
}

TEST(ObjectBox, TurnedAndScaledContent) {
    struct Case {
        float sx, sy;
        int32_t angle, w, h, xs, ys;
        int32_t width, height, xSpot, ySpot;
    } cases[] = {
        {1, 1, 0, 10, 20, 3, 4, 10, 20, 3, 4},
        {2, 0.5f, 0, 10, 20, 3, 4, 20, 10, 6, 2},
        {1, 1, 90, 10, 20, 0, 0, 20, 10, 0, 10},
        {1, 1, 270, 10, 20, 0, 0, 20, 10, 20, 0},
        {2, 1, 90, 10, 20, 3, 4, 20, 20, 4, 14},
        {1, 1, 45, 10, 10, 0, 0, 14, 14, 0, 7},
    };
    for (const Case& c : cases) {
        CObject o;
        o.roc = std::make_unique<CRCom>();
        o.roc->rcScaleX = c.sx;
        o.roc->rcScaleY = c.sy;
        o.roc->rcAngle = c.angle;
        o.setBoundingBoxFromWidth(c.w, c.h, c.xs, c.ys);
        EXPECT_EQ(o.hoImgWidth, c.width) << c.angle;
        EXPECT_EQ(o.hoImgHeight, c.height) << c.angle;
        EXPECT_EQ(o.hoImgXSpot, c.xSpot) << c.angle;
        EXPECT_EQ(o.hoImgYSpot, c.ySpot) << c.angle;
    }
}

}  // namespace objecttable_test
