#include <gtest/gtest.h>

#include <vector>

#include "Events/SelectionFixture.h"

namespace eventselection_test {

using namespace selection;

using Objects = std::vector<CObject*>;

bool xAbove(CObject* o, int x) { return o->hoX > x; }

TEST_F(SelectionFrame, ConditionsNarrowATypeAndEachEventStartsAfresh) {
    Objects all = objects(A);
    // First condition of the event: every object is walked and the count is the type's.
    Objects seen = narrow(oil(A), [](CObject* o) { return xAbove(o, 15); });
    EXPECT_EQ(seen, all);
    EXPECT_EQ(selected(A), (Objects{all[0], all[1]}));
    // A second condition of the same event walks what the first kept.
    CObject* first = prog->evt_FirstObject(oil(A));
    EXPECT_EQ(first, all[0]);
    EXPECT_EQ(prog->evtNSelectedObjects, 2);
    narrow(oil(A), [](CObject* o) { return xAbove(o, 25); });
    EXPECT_EQ(selected(A), Objects{all[0]});
    // Untouched types keep no selection in this evaluation.
    EXPECT_TRUE(selected(B).empty());

    // The next event of the same tick sees every object again, without any reset of the types.
    newEvent();
    EXPECT_EQ(narrow(oil(A), [](CObject*) { return true; }), all);
    EXPECT_EQ(prog->evtNSelectedObjects, 3);

    // Once a condition of the branch failed, a type first touched starts empty.
    newEvent();
    prog->rh4ConditionsFalse = true;
    EXPECT_EQ(prog->evt_FirstObject(oil(B)), nullptr);
    EXPECT_EQ(prog->evtNSelectedObjects, 0);
    EXPECT_EQ(info(B)->oilEventCount, prog->rh2EventCount);
    EXPECT_EQ(info(B)->oilNumOfSelected, 0);
}

TEST_F(SelectionFrame, RemovingAnyObjectsDuringAWalkKeepsTheOthersInOrder) {
    // Every pattern of kept objects among the three, the head and consecutive ones included.
    for (int mask = 0; mask < 8; mask++) {
        newEvent();
        Objects all = objects(A);
        Objects expected;
        for (int k = 0; k < 3; k++)
            if (mask & (1 << k)) expected.push_back(all[k]);
        Objects seen = narrow(oil(A), [&](CObject* o) {
            for (CObject* e : expected)
                if (e == o) return true;
            return false;
        });
        EXPECT_EQ(seen, all) << mask;
        EXPECT_EQ(selected(A), expected) << mask;
        EXPECT_EQ(info(A)->oilNumOfSelected, static_cast<int32_t>(expected.size())) << mask;
    }
}

TEST_F(SelectionFrame, QualifierWalksSpanItsTypesInListOrder) {
    qualifiers({{B, A}, {}});
    Objects a = objects(A), b = objects(B);
    CObject* first = prog->evt_FirstObject(qualifier(0));
    EXPECT_EQ(first, b[0]);
    EXPECT_EQ(prog->evtNSelectedObjects, 5);
    // Remove B's head and A's last object while walking the qualifier.
    Objects seen{first};
    prog->evt_DeleteCurrentObject();
    for (CObject* o = prog->evt_NextObject(); o != nullptr; o = prog->evt_NextObject()) {
        seen.push_back(o);
        if (o == a[2]) prog->evt_DeleteCurrentObject();
    }
    EXPECT_EQ(seen, (Objects{b[0], b[1], a[0], a[1], a[2]}));
    EXPECT_EQ(selected(B), Objects{b[1]});
    EXPECT_EQ(selected(A), (Objects{a[0], a[1]}));

    // A type of the qualifier whose selection is empty is skipped.
    narrow(oil(B), [](CObject*) { return false; });
    EXPECT_EQ(narrow(qualifier(0), [](CObject*) { return true; }), (Objects{a[0], a[1]}));
    EXPECT_EQ(prog->evtNSelectedObjects, 2);

    // A qualifier standing for no type, the field -1 and a qualifier the program does not have
    // walk nothing.
    for (int16_t field : {qualifier(1), static_cast<int16_t>(-1), qualifier(7)})
        EXPECT_EQ(prog->evt_FirstObject(field), nullptr) << field;
}

TEST_F(SelectionFrame, SelectionChainsEndAtAnyNegativeLink) {
    // Other parts of the engine end a selection with -1 or with 0x8000: both end it everywhere.
    for (int16_t end : {static_cast<int16_t>(-1), static_cast<int16_t>(0x8000)}) {
        newEvent();
        Objects a = objects(A);
        CObjInfo* t = info(A);
        t->oilEventCount = prog->rh2EventCount;
        t->oilListSelected = a[2]->hoNumber;
        t->oilNumOfSelected = 2;
        a[2]->hoNextSelected = a[0]->hoNumber;
        a[0]->hoNextSelected = end;
        EXPECT_EQ(narrow(oil(A), [](CObject*) { return true; }), (Objects{a[2], a[0]})) << end;
        EXPECT_EQ(prog->count_ObjectsFromOiList(oil(A), -1), nullptr);
        EXPECT_EQ(prog->evtNSelectedObjects, 2) << end;
        prog->evt_AddCurrentObject(a[1]);
        EXPECT_EQ(selected(A), (Objects{a[2], a[0], a[1]})) << end;
        EXPECT_LT(a[1]->hoNextSelected, 0);
    }
    // An empty type's head may be either as well.
    for (int16_t end : {static_cast<int16_t>(-1), static_cast<int16_t>(0x8000)}) {
        newEvent();
        CObjInfo* t = info(C);
        t->oilEventCount = prog->rh2EventCount;
        t->oilListSelected = end;
        t->oilNumOfSelected = 0;
        EXPECT_EQ(prog->evt_FirstObject(oil(C)), nullptr) << end;
        EXPECT_EQ(prog->get_ExpressionObjects(oil(C)), objects(C)[0]) << end;
    }
}

TEST_F(SelectionFrame, AddingObjectsAndQualifiers) {
    qualifiers({{A, B}});
    Objects a = objects(A);
    // Unselected: the object alone; selected: appended once.
    prog->evt_AddCurrentObject(a[1]);
    EXPECT_EQ(selected(A), Objects{a[1]});
    prog->evt_AddCurrentObject(a[0]);
    prog->evt_AddCurrentObject(a[1]);
    EXPECT_EQ(selected(A), (Objects{a[1], a[0]}));
    EXPECT_EQ(info(A)->oilNumOfSelected, 2);

    // The qualifier's types without a selection get an empty one; A keeps its own.
    prog->evt_AddCurrentQualifier(qualifier(0));
    EXPECT_EQ(info(B)->oilEventCount, prog->rh2EventCount);
    EXPECT_EQ(info(B)->oilNumOfSelected, 0);
    EXPECT_EQ(prog->evt_FirstObject(oil(B)), nullptr);
    EXPECT_EQ(selected(A), (Objects{a[1], a[0]}));

    // Forcing one object empties every type of the field and selects the object alone.
    Objects b = objects(B);
    prog->evt_ForceOneObject(qualifier(0), b[1]);
    EXPECT_TRUE(selected(A).empty());
    EXPECT_EQ(info(A)->oilEventCount, prog->rh2EventCount);
    EXPECT_EQ(selected(B), Objects{b[1]});

    prog->deselectThem(oil(B));
    EXPECT_EQ(info(B)->oilNumOfSelected, 0);
    EXPECT_EQ(prog->evt_FirstObject(oil(B)), nullptr);
}

TEST_F(SelectionFrame, TypeWideWalksCoverEveryEntryOfTheType) {
    Objects a = objects(A), b = objects(B), c = objects(C);
    // A plain condition narrowed A first: the type-wide walk still covers A's kept objects.
    narrow(oil(A), [](CObject* o) { return xAbove(o, 15); });
    Objects seen;
    for (CObject* o = prog->evt_FirstObjectFromType(ACTIVE); o != nullptr; o = prog->evt_NextObjectFromType()) {
        seen.push_back(o);
        if (o == a[0] || o == b[1]) prog->evt_DeleteCurrentObject();
    }
    EXPECT_EQ(seen, (Objects{a[0], a[1], b[0], b[1]}));
    EXPECT_EQ(selected(A), Objects{a[1]});
    EXPECT_EQ(selected(B), Objects{b[0]});
    EXPECT_TRUE(selected(C).empty());

    // A second pick of the type in the same event walks what the first kept.
    seen.clear();
    for (CObject* o = prog->evt_FirstObjectFromType(ACTIVE); o != nullptr; o = prog->evt_NextObjectFromType())
        seen.push_back(o);
    EXPECT_EQ(seen, (Objects{a[1], b[0]}));

    // Every type: the counters join.
    seen.clear();
    for (CObject* o = prog->evt_FirstObjectFromType(-1); o != nullptr; o = prog->evt_NextObjectFromType())
        seen.push_back(o);
    EXPECT_EQ(seen, (Objects{a[1], b[0], c[0], c[1]}));

    // Emptying one type, then every type.
    prog->evt_DeleteCurrentType(ACTIVE);
    EXPECT_TRUE(selected(A).empty());
    EXPECT_TRUE(selected(B).empty());
    EXPECT_EQ(selected(C).size(), 2u);
    prog->evt_DeleteCurrent();
    EXPECT_EQ(info(C)->oilNumOfSelected, 0);
    EXPECT_EQ(info(C)->oilEventCount, prog->rh2EventCount);

    // Selecting all of a type starts only the entries not yet selected, and with the flag answers
    // the first object of the first one it started.
    newEvent();
    narrow(oil(A), [](CObject*) { return false; });
    EXPECT_EQ(prog->evt_SelectAllFromType(ACTIVE, true), b[0]);
    EXPECT_TRUE(selected(A).empty());
    EXPECT_EQ(selected(B), b);
}

TEST(SelectionBits, BtsSetsOneBitAndAnswersItsFormerState) {
    uint32_t bits[4] = {};
    EXPECT_FALSE(CEventProgram::bts(bits, 37));
    EXPECT_TRUE(CEventProgram::bts(bits, 37));
    EXPECT_EQ(bits[1], 1u << 5);
    EXPECT_FALSE(CEventProgram::bts(bits, 127));
    EXPECT_EQ(bits[3], 1u << 31);
    for (int outside : {-1, 128, 5000}) EXPECT_FALSE(CEventProgram::bts(bits, outside));
    EXPECT_EQ(bits[0] | bits[2], 0u);
}

TEST_F(SelectionFrame, OrEventsRunOnTheUnionOfTheBranchesThatHeld) {
    Objects a = objects(A), b = objects(B);
    prog->rh4EventCountOR++;
    // Branch 1 selects A's last object; branch 2 selects A's first and every B.
    newEvent();
    narrow(oil(A), [&](CObject* o) { return o == a[2]; });
    prog->evt_MarkSelectedObjects();
    newEvent();
    narrow(oil(A), [&](CObject* o) { return o == a[0]; });
    narrow(oil(B), [](CObject*) { return true; });
    prog->evt_MarkSelectedObjects();
    // Branch 3 takes part with C but selects nothing of it.
    newEvent();
    narrow(oil(C), [](CObject*) { return false; });
    prog->evt_MarkSelectedObjects();

    newEvent();
    prog->evt_BranchSelectedObjects();
    EXPECT_EQ(selected(A), (Objects{a[0], a[2]}));
    EXPECT_EQ(info(A)->oilNumOfSelected, 2);
    EXPECT_EQ(selected(B), b);
    EXPECT_EQ(info(C)->oilEventCount, prog->rh2EventCount);
    EXPECT_EQ(info(C)->oilNumOfSelected, 0);
    EXPECT_EQ(prog->evt_FirstObject(oil(C)), nullptr);

    // The next OR event starts its marks afresh.
    prog->rh4EventCountOR++;
    newEvent();
    narrow(oil(A), [&](CObject* o) { return o == a[1]; });
    prog->evt_MarkSelectedObjects();
    newEvent();
    prog->evt_BranchSelectedObjects();
    EXPECT_EQ(selected(A), Objects{a[1]});
    EXPECT_TRUE(selected(B).empty());
}

TEST_F(SelectionFrame, PickFromIdSelectsOnlyTheObjectItNames) {
    Objects a = objects(A);
    CObject* target = a[1];
    int32_t fixed = target->fixedValue();
    struct Case {
        const char* what;
        int32_t fixed;
        bool narrowFirst;  // a condition already selected only a[0]
        bool expected;
    };
    const Case cases[] = {
        {"the object", fixed, false, true},
        {"another creation number", fixed + 0x10000, false, false},
        {"an index beyond the table", static_cast<int32_t>((static_cast<uint32_t>(fixed) & 0xFFFF0000u) | 0xFFFFu),
         false, false},
        {"an empty slot", static_cast<int32_t>(static_cast<uint32_t>(fixed) & 0xFFFF0000u) | (run->rhMaxObjects - 1),
         false, false},
        {"an object outside the selection", fixed, true, false},
    };
    for (const Case& c : cases) {
        newEvent();
        if (c.narrowFirst) narrow(oil(A), [&](CObject* o) { return o == a[0]; });
        Objects before = selected(A);
        EXPECT_EQ(prog->pickFromId(c.fixed), c.expected) << c.what;
        EXPECT_EQ(selected(A), c.expected ? Objects{target} : before) << c.what;
    }
    // A fixed value kept after its object was destroyed and the slot reused names nothing.
    newEvent();
    int16_t number = target->hoNumber;
    run->f_KillObject(number, false);
    ASSERT_EQ(run->f_CreateObject(-1, A, 0, 0, 0, 0, -1, number), number);
    EXPECT_FALSE(prog->pickFromId(fixed));
}

TEST_F(SelectionFrame, CountingTakesTheSelectionOrEveryObjectAndSkipsTheDestroyed) {
    qualifiers({{A, B}});
    Objects a = objects(A), b = objects(B), c = objects(C);
    a[1]->hoFlags |= CObject::HOF_DESTROYED;
    // Unselected types count all their objects; the stop picks the n-th counted (from 0).
    struct Case {
        int16_t field;
        int32_t stop;
        CObject* expected;
        int32_t count;
    };
    const Case cases[] = {
        {oil(A), -1, nullptr, 2}, {oil(A), 0, a[0], 1},     {oil(A), 1, a[2], 2},    {oil(A), 2, nullptr, 2},
        {qualifier(0), 2, b[0], 3}, {qualifier(0), 3, b[1], 4}, {qualifier(0), 9, nullptr, 4},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(prog->count_ObjectsFromOiList(k.field, k.stop), k.expected) << k.field << " " << k.stop;
        EXPECT_EQ(prog->evtNSelectedObjects, k.count) << k.field << " " << k.stop;
    }
    EXPECT_EQ(prog->count_ObjectsFromType(ACTIVE, 3), b[1]);
    EXPECT_EQ(prog->count_ObjectsFromType(0, -1), nullptr);
    EXPECT_EQ(prog->evtNSelectedObjects, 6);
    EXPECT_EQ(prog->count_ObjectsFromType(0, 5), c[1]);

    // A selection counts only its objects; after a failed condition an unselected type counts none.
    narrow(oil(B), [&](CObject* o) { return o == b[1]; });
    EXPECT_EQ(prog->count_ObjectsFromType(ACTIVE, -1), nullptr);
    EXPECT_EQ(prog->evtNSelectedObjects, 3);
    prog->rh4ConditionsFalse = true;
    EXPECT_EQ(prog->count_ObjectsFromType(ACTIVE, -1), nullptr);
    EXPECT_EQ(prog->evtNSelectedObjects, 1);
}

TEST_F(SelectionFrame, ZonesCountAndNarrow) {
    using Zone = CEventProgram::tagZONE;
    Objects a = objects(A), b = objects(B), c = objects(C);  // a at x=y 30, 20, 10; b 50, 40; c 70, 60
    // Edges: the left and top sides belong to the zone, the right and bottom do not.
    CObject probe;
    probe.hoX = 10;
    probe.hoY = 20;
    struct Edge {
        Zone zone;
        bool in;
    };
    for (const Edge& e : {Edge{{10, 20, 11, 21}, true}, Edge{{11, 20, 30, 30}, false}, Edge{{0, 0, 10, 30}, false},
                          Edge{{0, 0, 30, 20}, false}, Edge{{0, 21, 30, 40}, false}}) {
        EXPECT_EQ(CEventProgram::czaCompare(e.zone, &probe), e.in) << e.zone.left << "," << e.zone.top;
        EXPECT_FALSE(CEventProgram::ctoCompare(e.zone, &probe));  // no box
    }
    probe.hoImgWidth = probe.hoImgHeight = 4;
    EXPECT_TRUE(CEventProgram::ctoCompare(Zone{10, 20, 11, 21}, &probe));

    Zone middle{15, 15, 45, 45};  // a[0], a[1], b[1]
    qualifiers({{A, B}});
    EXPECT_EQ(prog->count_ZoneOneObject(qualifier(0), middle), 3);
    EXPECT_EQ(prog->count_ZoneOneObject(oil(B), middle), 1);
    EXPECT_TRUE(selected(A).empty());  // counting selects nothing

    // Only objects with a box count for the type-wide zone count.
    for (CObject* o : {a[0], b[1]}) o->hoImgWidth = o->hoImgHeight = 8;
    EXPECT_EQ(prog->count_ZoneTypeObjects(middle, -1, ACTIVE), nullptr);
    EXPECT_EQ(prog->evtNSelectedObjects, 2);
    EXPECT_EQ(prog->count_ZoneTypeObjects(middle, 1, 0), b[1]);

    // Narrowing: a selected type keeps its objects inside; an unselected one receives them.
    narrow(oil(A), [&](CObject* o) { return o != a[1]; });
    EXPECT_EQ(prog->select_ZoneTypeObjects(middle, ACTIVE), 2);
    EXPECT_EQ(selected(A), Objects{a[0]});
    EXPECT_EQ(selected(B), Objects{b[1]});
    EXPECT_TRUE(selected(C).empty());
    newEvent();
    prog->rh4ConditionsFalse = true;
    EXPECT_EQ(prog->select_ZoneTypeObjects(Zone{0, 0, 100, 100}, 0), 0);
    EXPECT_EQ(info(C)->oilEventCount, prog->rh2EventCount);
}

TEST_F(SelectionFrame, LineOfSightMeetsTheBoxesOnTheLine) {
    // A 10 x 10 box at (100, 100) with its hot spot at its centre: from 95 to 105 on both axes.
    CObject box;
    box.hoX = box.hoY = 100;
    box.hoImgXSpot = box.hoImgYSpot = 5;
    box.hoImgWidth = box.hoImgHeight = 10;
    struct Case {
        double x1, y1, x2, y2;
        bool expected;
    };
    const Case cases[] = {
        {0, 100, 200, 100, true},     // horizontal through the box
        {200, 100, 0, 100, false},    // straight left: no extent along y, the axis it is followed on
        {0, 50, 200, 50, false},      // horizontal above it
        {0, 100, 90, 100, false},     // stops short of it
        {0, 0, 200, 200, true},       // diagonal through it
        {100, 0, 100, 200, true},     // vertical through it
        {100, 200, 100, 0, false},    // straight up: no extent along x, the axis it is followed on
        {50, 0, 50, 200, false},      // vertical beside it
        {100, 100, 100, 100, false},  // a point, even inside the box
        {0, 200, 200, 200, false},    // horizontal below it
        {200, 0, 0, 200, true},       // right to left, down: followed along y
        {0, 0, 0, 0, false},          // a point outside
        {0, 300, 300, 0, false},      // the other diagonal, passing beside it
        {0, 200, 200, 0, true},       // the other diagonal through its centre
        {110, 0, 100, 200, true},     // steep, in by its right side and out by its bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEventProgram::losCompare(c.x1, c.y1, c.x2, c.y2, &box), c.expected)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;

    // Narrowing over every type: only A's object at (20, 20) is on the line from (0, 20) to (200, 20).
    for (CObject* o : objects(A)) o->hoImgWidth = o->hoImgHeight = 4;
    EXPECT_EQ(prog->select_LineOfSight(0, 20, 200, 20), 1);
    EXPECT_EQ(selected(A), Objects{objects(A)[1]});
    EXPECT_TRUE(selected(B).empty());
    EXPECT_EQ(info(B)->oilEventCount, prog->rh2EventCount);
}

}  // namespace eventselection_test
