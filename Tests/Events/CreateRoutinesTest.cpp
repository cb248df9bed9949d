#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "CCreateRoutines.h"
#include "CRVal.h"
#include "CRunFrame.h"
#include "EventRoutines.h"
#include "PositionParam.h"
#include "Events/EventLinkFixtures.h"
#include "Events/SelectionFixture.h"

namespace createroutines_test {

using namespace selection;

constexpr int CREATE = OBJ_CREATE;
constexpr int ZONE_PARAM = 24;  // any code: the zone conditions read the data alone
using Objects = std::vector<CObject*>;

using Loose = eventlink::LooseRecord;

EventParam zone(int left, int top, int right, int bottom) {
    return eventparam::raw(ZONE_PARAM, DataWriter().i16(left).i16(top).i16(right).i16(bottom).bytes);
}
EventParam value(int32_t v, int comparison = 0) {
    return eventparam::expression(PARAM_EXPRESSION, comparison, ExpressionWriter().integer(v));
}

class CreateConditions : public SelectionFrame {
protected:
    void SetUp() override {
        SelectionFrame::SetUp();
        // Every object a 4 x 4 box, so the zone counts see it; A's objects have alterable values.
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr) ho->hoImgWidth = ho->hoImgHeight = 4;
        for (CObject* ho : objects(A)) ho->rov = std::make_unique<CRVal>();
    }
    bool test(const EventRecord& r) {
        Loose l(r);
        return eventdispatch::callCondition(l.evt(), run);
    }
    bool test(int number, std::vector<EventParam> params = {}) { return test(condition(CREATE, number, -1, std::move(params))); }
    Objects all(std::initializer_list<int16_t> types) const {
        Objects out;
        for (int16_t t : types)
            for (CObject* o : selected(t)) out.push_back(o);
        return out;
    }
};

// A at 10, 20, 30 and B at 40, 50 are actives; C at 60, 70 are counters (y = x).
TEST_F(CreateConditions, CountsAndZonesTable) {
    struct Case {
        const char* what;
        int number;
        std::vector<EventParam> params;
        bool answer;
    };
    const Case cases[] = {
        {"no active in a zone of counters", -1, {zone(55, 55, 100, 100)}, true},
        {"an active in the zone", -1, {zone(0, 0, 15, 15)}, false},
        {"no object in a zone of counters", -13, {zone(55, 55, 100, 100)}, false},
        {"no object in an empty zone", -13, {zone(200, 200, 300, 300)}, true},
        {"actives in a zone: 2", -2, {zone(15, 15, 35, 35), value(2)}, true},
        {"actives in a zone: not 3", -2, {zone(15, 15, 35, 35), value(3)}, false},
        {"actives in a zone, the right edge out", -2, {zone(10, 10, 30, 30), value(2)}, true},
        {"actives in a zone, comparison 6", -2, {zone(0, 0, 100, 100), value(5, 6)}, false},
        {"objects in a zone: 7 >= 7", -14, {zone(0, 0, 100, 100), value(7, 4)}, true},
        {"objects in a zone, comparison 6", -14, {zone(0, 0, 100, 100), value(7, 6)}, false},
        {"number of actives 5", -3, {value(5)}, true},
        {"number of actives < 5", -3, {value(5, 3)}, false},
        {"number of objects 7", -15, {value(7)}, true},
        {"number of objects > 6", -15, {value(6, 5)}, true},
        {"a zone parameter missing reads an empty zone", -13, {}, true},
        {"not used", -9, {}, false},
        {"not used", -10, {}, false},
    };
    for (const Case& c : cases) {
        newEvent();
        EXPECT_EQ(test(c.number, c.params), c.answer) << c.what;
    }
    // The negation bit is not consulted.
    newEvent();
    EventRecord r = condition(CREATE, -15, -1, {value(7)});
    r.flags2 = EVFLAG2_NOT;
    EXPECT_TRUE(test(r));
}

TEST_F(CreateConditions, PickInZoneSelectsTheObjectsInside) {
    EXPECT_TRUE(test(-6, {zone(15, 15, 65, 65)}));
    Objects inA = selected(A);
    std::sort(inA.begin(), inA.end(), [](CObject* a, CObject* b) { return a->hoX < b->hoX; });
    ASSERT_EQ(inA.size(), 2u);
    EXPECT_EQ(inA[0]->hoX, 20);
    EXPECT_EQ(inA[1]->hoX, 30);
    EXPECT_EQ(selected(B).size(), 2u);
    // The active form leaves the counters alone; the every-type form takes the one at 60.
    EXPECT_TRUE(selected(C).empty());
    EXPECT_NE(info(C)->oilEventCount, prog->rh2EventCount);
    newEvent();
    EXPECT_TRUE(test(-18, {zone(15, 15, 65, 65)}));
    ASSERT_EQ(selected(C).size(), 1u);
    EXPECT_EQ(selected(C)[0]->hoX, 60);
    newEvent();
    EXPECT_FALSE(test(-18, {zone(200, 200, 300, 300)}));
}

TEST_F(CreateConditions, RandomPicks) {
    struct Case {
        const char* what;
        int number;
        std::vector<EventParam> params;
        std::vector<int16_t> types;  // the types the pick may come from
        size_t candidates;  // C counts only its object selected before
        bool activesOnly;  // only the actives' selection is cleared
    };
    const Case cases[] = {
        {"an active", -5, {}, {A, B}, 5, true},
        {"an active in a zone", -4, {zone(35, 35, 100, 100)}, {B}, 2, false},
        {"an object", -17, {}, {A, B, C}, 6, false},
        {"an object in a zone", -16, {zone(45, 45, 100, 100)}, {B, C}, 2, false},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> seen;
        run->rh3Graine = 1234;
        for (int draw = 0; draw < 40; draw++) {
            // A counter selected before the pick.
            newEvent();
            prog->evt_AddCurrentObject(obj(C, 1));
            ASSERT_TRUE(test(c.number, c.params)) << c.what;
            Objects picked = c.activesOnly ? all({A, B}) : all({A, B, C});
            if (c.activesOnly) { EXPECT_EQ(selected(C), Objects{obj(C, 1)}) << c.what; }
            ASSERT_EQ(picked.size(), 1u) << c.what;
            EXPECT_NE(std::find(c.types.begin(), c.types.end(), picked[0]->hoOi), c.types.end()) << c.what;
            if (std::find(seen.begin(), seen.end(), picked[0]->hoNumber) == seen.end()) seen.push_back(picked[0]->hoNumber);
        }
        // The seeded draws reach every candidate.
        EXPECT_EQ(seen.size(), c.candidates) << c.what;
    }
}

TEST_F(CreateConditions, RandomPickWithoutCandidatesLeavesTheSelection) {
    prog->evt_AddCurrentObject(obj(A, 0));
    EXPECT_FALSE(test(-16, {zone(500, 500, 600, 600)}));
    EXPECT_FALSE(test(-4, {zone(55, 55, 100, 100)}));  // only counters there
    EXPECT_EQ(selected(A), Objects{obj(A, 0)});
    // With every object gone, the plain picks fail too.
    for (CObject* ho : run->rhObjectList)
        if (ho != nullptr) ho->hoFlags |= CObject::HOF_DESTROYED;
    newEvent();
    EXPECT_FALSE(test(-17));
    EXPECT_FALSE(test(-5));
    EXPECT_NE(info(A)->oilEventCount, prog->rh2EventCount);
}

TEST_F(CreateConditions, PickByFixedValue) {
    CObject* target = obj(B, 1);
    int32_t fixed = target->fixedValue();
    EXPECT_TRUE(test(-7, {value(fixed)}));
    EXPECT_EQ(selected(B), Objects{target});
    // A type already narrowed in the event must hold the object.
    newEvent();
    prog->evt_AddCurrentObject(obj(B, 0));
    EXPECT_FALSE(test(-19, {value(fixed)}));
    EXPECT_EQ(selected(B), Objects{obj(B, 0)});
    // A slot reused by a newer object: its creation number differs.
    newEvent();
    int16_t slot = target->hoNumber;
    run->f_KillObject(slot, true);
    int32_t made = run->f_CreateObject(-1, B, 0, 0, 0, 0, -1, slot);
    ASSERT_EQ(made, slot);
    EXPECT_FALSE(test(-7, {value(fixed)}));
    EXPECT_TRUE(test(-7, {value(run->rhObjectList[static_cast<size_t>(slot)]->fixedValue())}));
    // An index beyond the table.
    newEvent();
    EXPECT_FALSE(test(-7, {value(0x0000FFFF)}));
}

TEST_F(CreateConditions, ValueAndFlagFiltersTable) {
    // A's values 0: 5, 10, 15 (by x); flags: the first has flag 3, the second flag 31, the third
    // flag 8 (what flag 40 would be if the number were taken modulo 32).
    Objects as = objects(A);
    std::sort(as.begin(), as.end(), [](CObject* a, CObject* b) { return a->hoX < b->hoX; });
    for (size_t i = 0; i < as.size(); i++) as[i]->rov->getValue(0)->forceInt(static_cast<int32_t>(5 * (i + 1)));
    as[1]->rov->getValue(0)->forceDouble(10.75);  // compared as the integer 10
    as[0]->rov->rvValueFlags = 1u << 3;
    as[1]->rov->rvValueFlags = 1u << 31;
    as[2]->rov->rvValueFlags = 1u << 8;
    EventParam number0 = eventparam::shortValue(50, 0);
    auto numberBy = [](int32_t n) { return eventparam::expression(53, 0, ExpressionWriter().integer(n)); };
    struct Case {
        const char* what;
        int number;
        std::vector<EventParam> params;
        bool answer;
        Objects a;       // A's selection after
        size_t others;   // B's and C's objects still selected
    };
    const Case cases[] = {
        // B's objects have no values: the value filters and the flag-on forms drop them.
        {"actives whose value 0 >= 10", -8, {number0, value(10, 4)}, true, {as[1], as[2]}, 0},
        {"value 10.75 is 10", -8, {number0, value(10, 0)}, true, {as[1]}, 0},
        {"the value number by expression", -8, {numberBy(0), value(15, 0)}, true, {as[2]}, 0},
        {"value number 26", -8, {numberBy(26), value(0, 4)}, false, {}, 0},
        {"value number -1", -20, {numberBy(-1), value(0, 4)}, false, {}, 0},
        {"objects whose value 0 < 100", -20, {number0, value(100, 3)}, true, {as[0], as[1], as[2]}, 0},
        {"actives with flag 3 on", -11, {value(3)}, true, {as[0]}, 0},
        {"flag 31 on", -21, {value(31)}, true, {as[1]}, 0},
        {"flag 259 is flag 3", -21, {value(259)}, true, {as[0]}, 0},
        {"flag 40 on: no bit", -21, {value(40)}, false, {}, 0},
        {"flag 40 off keeps every object", -22, {value(40)}, true, {as[0], as[1], as[2]}, 4},
        {"actives with flag 3 off", -12, {value(3)}, true, {as[1], as[2]}, 2},
    };
    auto sorted = [](Objects v) {
        std::sort(v.begin(), v.end(), [](CObject* a, CObject* b) { return a->hoX < b->hoX; });
        return v;
    };
    for (const Case& c : cases) {
        newEvent();
        EXPECT_EQ(test(c.number, c.params), c.answer) << c.what;
        EXPECT_EQ(sorted(selected(A)), c.a) << c.what;
        EXPECT_EQ(selected(B).size() + selected(C).size(), c.others) << c.what;
    }
}

TEST_F(CreateConditions, LineOfSight) {
    auto los = [&](int x1, int y1, int x2, int y2) {
        newEvent();
        return test(-23, {value(x1), value(y1), value(x2), value(y2)});
    };
    EXPECT_TRUE(los(0, 0, 100, 100));  // the diagonal meets every object
    EXPECT_EQ(all({A, B, C}).size(), 7u);
    EXPECT_TRUE(los(0, 20, 100, 20));
    ASSERT_EQ(all({A, B, C}).size(), 1u);
    EXPECT_EQ(all({A, B, C})[0]->hoX, 20);
    // Straight up, straight left and a single point meet nothing, even through an object.
    EXPECT_FALSE(los(20, 100, 20, 0));
    EXPECT_FALSE(los(100, 20, 0, 20));
    EXPECT_FALSE(los(20, 20, 20, 20));
    EXPECT_TRUE(all({A, B, C}).empty());
    // Straight down and straight right do.
    EXPECT_TRUE(los(20, 0, 20, 100));
    EXPECT_TRUE(los(0, 20, 100, 20));
}

TEST(CreateRoutines, NumberOfObjectsExpression) {
    CRun run(nullptr);
    run.rhNObjects = 42;
    for (auto& slot : run.rh4Results) slot = std::make_unique<CValue>();
    std::vector<uint8_t> token = ExpressionWriter().function(CREATE, 0).bytes();
    run.rh4ExpToken = tagEXP{token.data()};
    run.rh4PosPile = 0;
    eventdispatch::callExpression(&run);
    EXPECT_EQ(run.rh4Results[0]->getInt(), 42);
}

// ---- the create action

class CreateAction : public SelectionFrame {
protected:
    // An action record creating an object of `oi` at the position, linked by hand: no level object,
    // the parent's object-list index.
    ActionRecord record(const EventPosition& pos, int oi) {
        ActionRecord r(-1);
        r.bytes = Loose(action(CREATE, 0, -1, {eventparam::create(pos, oi)})).bytes;
        if (pos.parentOi != -1) r.evt().param(0).position().setPosOiList(oil(static_cast<int16_t>(pos.parentOi)));
        return r;
    }
    int create(ActionRecord& r) {
        return runActions({{&r, [&](tagEVT act) { eventdispatch::callAction(act, run); }}});
    }
    Objects newest(int16_t oi, size_t before) const {
        Objects chain = objects(oi);
        // New objects go in front of their type's chain.
        return Objects(chain.begin(), chain.begin() + static_cast<long>(chain.size() - before));
    }
};

TEST_F(CreateAction, AtEachParentOfItsOwnType) {
    ActionRecord r = record({A, 0, 3, -2, 0, 0, 1, ACTIVE, 0}, A);
    EXPECT_EQ(create(r), 3);
    Objects made = newest(A, 3);
    ASSERT_EQ(made.size(), 3u);
    std::vector<std::pair<int, int>> points;
    for (CObject* o : made) points.emplace_back(o->hoX, o->hoY);
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{13, 8}, {23, 18}, {33, 28}}));
    // The new objects, and only they, are A's selection.
    Objects sel = selected(A);
    std::sort(sel.begin(), sel.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(sel, made);
    EXPECT_EQ(r.evt().evtFlags() & ACTFLAGS_REPEAT, 0);
}

TEST_F(CreateAction, AtTheSelectedParentsOnly) {
    CObject* b0 = obj(B, 0);
    prog->evt_AddCurrentObject(b0);
    prog->evt_AddCurrentObject(obj(A, 0));
    prog->evt_AddCurrentObject(obj(A, 2));
    std::vector<int> parents{obj(A, 0)->hoX, obj(A, 2)->hoX};
    std::sort(parents.begin(), parents.end());
    ActionRecord r = record({A, 0, 0, 0, 0, 0, 1, ACTIVE, 0}, B);
    EXPECT_EQ(create(r), 2);
    Objects made = newest(B, 2);
    ASSERT_EQ(made.size(), 2u);
    std::vector<int> xs{made[0]->hoX, made[1]->hoX};
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, parents);
    // B's selection gains the new objects after the one selected before.
    Objects sel = selected(B);
    ASSERT_EQ(sel.size(), 3u);
    EXPECT_EQ(sel[0], b0);
}

TEST_F(CreateAction, InTheFrame) {
    ASSERT_NE(run->rhFrame, nullptr);
    const int32_t lastLayer = static_cast<int32_t>(run->rhFrame->layers.size()) - 1;
    ActionRecord r = record({-1, POSFLAG_NODIR, 77, 88, 0, 0, 1, 0, 5}, C);
    size_t before = objects(C).size();
    EXPECT_EQ(create(r), 1);
    Objects made = newest(C, before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->hoX, 77);
    EXPECT_EQ(made[0]->hoY, 88);
    EXPECT_EQ(made[0]->hoLayer, lastLayer);  // layer 5 is held inside the frame's layers
    EXPECT_EQ(selected(C), made);
}

TEST_F(CreateAction, NothingCreated) {
    struct Case {
        const char* what;
        EventPosition pos;
        int oi;
        int32_t room;  // free slots left in the object table; -1 leaves it
    };
    const Case cases[] = {
        {"an object info the frame lacks", {-1, 0, 5, 5, 0, 0, 1, 0, 0}, 99, -1},
        {"a parent type the frame lacks", {99, 0, 5, 5, 0, 0, 1, ACTIVE, 0}, A, -1},
        {"a full object table", {-1, 0, 5, 5, 0, 0, 1, 0, 0}, A, 0},
    };
    for (const Case& c : cases) {
        newEvent();
        int32_t limit = run->rhMaxObjects;
        if (c.room >= 0) run->rhMaxObjects = run->rhNObjects + c.room;
        ActionRecord r = record(c.pos, c.oi);
        r.evt().setEvtFlags(ACTFLAGS_REPEAT);  // left as it was when no parent resolves
        int32_t count = run->rhNObjects;
        create(r);
        EXPECT_EQ(run->rhNObjects, count) << c.what;
        EXPECT_TRUE(selected(A).empty()) << c.what;
        if (c.pos.parentOi == 99) { EXPECT_EQ(r.evt().evtFlags() & ACTFLAGS_REPEAT, ACTFLAGS_REPEAT) << c.what; }
        run->rhMaxObjects = limit;
    }
}

// A record shorter than a creation parameter reads zeros for what it lacks: object info 0, which
// the frame does not have, so nothing is made.
TEST_F(CreateAction, TruncatedParameterReadsZeros) {
    ActionRecord r(-1);
    r.bytes = Loose(action(CREATE, 0, -1, {eventparam::raw(PARAM_CREATE, {0xFF, 0xFF, 0, 0})})).bytes;
    int32_t count = run->rhNObjects;
    create(r);
    EXPECT_EQ(run->rhNObjects, count);
    ActionRecord none(-1);
    none.bytes = Loose(action(CREATE, 0, -1)).bytes;
    create(none);
    EXPECT_EQ(run->rhNObjects, count);
}

}  // namespace createroutines_test

namespace createroutines_test {

// Objects made one after the other join the selection at its end, whatever changed it in between,
// in an action run (where the end is remembered) and outside one.
TEST_F(CreateAction, NewObjectsJoinTheSelectionAtItsEnd) {
    for (bool inActions : {false, true}) {
        newEvent();
        prog->rh2ActionCount++;
        prog->rh2ActionOn = inActions;
        auto make = [&](int x) {
            return run->rhObjectList[static_cast<size_t>(run->f_CreateObject(-1, A, x, x, 0, 0, -1, -1))];
        };
        const Objects placed = objects(A);
        CObject* first = make(100);
        prog->evt_AddNewObject(first);
        CObject* second = make(101);
        prog->evt_AddNewObject(second);
        EXPECT_EQ(selected(A), (Objects{first, second})) << inActions;
        // Another object added the usual way.
        CObject* old = placed[0];
        prog->evt_AddCurrentObject(old);
        CObject* third = make(102);
        prog->evt_AddNewObject(third);
        EXPECT_EQ(selected(A), (Objects{first, second, old, third})) << inActions;
        // The end removed, another object added: the head and the count are back where they were.
        narrow(oil(A), [&](CObject* o) { return o != third; });
        prog->evt_AddCurrentObject(placed[1]);
        CObject* fourth = make(103);
        prog->evt_AddNewObject(fourth);
        EXPECT_EQ(selected(A), (Objects{first, second, old, placed[1], fourth})) << inActions;
        // A new event starts a new selection.
        newEvent();
        CObject* fifth = make(104);
        prog->evt_AddNewObject(fifth);
        EXPECT_EQ(selected(A), Objects{fifth}) << inActions;
        prog->rh2ActionOn = false;
    }
}

}  // namespace createroutines_test
