#include <gtest/gtest.h>

#include <vector>

#include "Events/SelectionFixture.h"

namespace eventselectionaction_test {

using namespace selection;

using Objects = std::vector<CObject*>;

// An action body that takes its object as an object action does and records it (null included).
auto recordInto(CEventProgram* prog, Objects& out) {
    return [prog, &out](tagEVT act) { out.push_back(prog->get_ActionObjects(act)); };
}

TEST_F(SelectionFrame, ActionsFindNoObjectAfterAConditionRemovedThemAll) {
    narrow(oil(A), [](CObject*) { return false; });
    ActionRecord act(oil(A));
    act.evt().setEvtFlags(ACTFLAGS_REPEAT);
    Objects got;
    EXPECT_EQ(runActions({{&act, recordInto(prog, got)}}), 1);
    EXPECT_EQ(got, Objects{nullptr});
    EXPECT_EQ(act.evt().evtFlags() & (ACTFLAGS_NOOBJECT | ACTFLAGS_REPEAT), ACTFLAGS_NOOBJECT);
}

TEST_F(SelectionFrame, ActionsRunOncePerSelectedObjectOrOnEveryObjectOfAnUntouchedType) {
    Objects a = objects(A), b = objects(B);
    narrow(oil(A), [&](CObject* o) { return o != a[1]; });
    ActionRecord onA(oil(A)), onB(oil(B));
    Objects gotA, gotB;
    int passes = runActions({{&onA, recordInto(prog, gotA)}, {&onB, recordInto(prog, gotB)}});
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(gotA, (Objects{a[0], a[2]}));
    EXPECT_EQ(gotB, b);  // B was not touched by the conditions: every object
    EXPECT_EQ(onA.evt().evtFlags() & ACTFLAGS_NOOBJECT, 0);

    // A type with fewer objects than another in the same action starts over.
    newEvent();
    ActionRecord withParam(oil(A));
    Objects pairs;
    runActions({{&withParam, [&](tagEVT act) {
                     CObject* second = prog->get_ParamActionObjects(oil(B), act);
                     CObject* first = prog->get_ActionObjects(act);
                     pairs.push_back(first);
                     pairs.push_back(second);
                 }}});
    EXPECT_EQ(pairs, (Objects{a[0], b[0], a[1], b[1], a[2], b[0]}));
}

TEST_F(SelectionFrame, ExpressionsReadTheObjectOfTheCurrentPass) {
    Objects a = objects(A);
    for (size_t k = 0; k < a.size(); k++) a[k]->hoX = 100 + static_cast<int>(k);
    // The conditions' view: the first selected object, else the first object.
    EXPECT_EQ(prog->get_ExpressionObjects(oil(A)), a[0]);
    narrow(oil(A), [&](CObject* o) { return o == a[2]; });
    EXPECT_EQ(prog->get_ExpressionObjects(oil(A)), a[2]);
    narrow(oil(A), [](CObject*) { return false; });
    EXPECT_EQ(prog->get_ExpressionObjects(oil(A)), a[0]);
    EXPECT_EQ(prog->get_ExpressionObjects(oil(C)), objects(C)[0]);

    // During the actions: an action repeated over three objects reads three values, each from the
    // object it acts on; a second action of the same pass reads the same object.
    newEvent();
    ActionRecord set(oil(A)), read(oil(A));
    std::vector<int> values;
    runActions({{&set, [&](tagEVT act) {
                     CObject* target = prog->get_ActionObjects(act);
                     CObject* source = prog->get_ExpressionObjects(oil(A));
                     values.push_back(source != nullptr ? source->hoX : -1);
                     values.push_back(target == source ? 1 : 0);
                 }},
                {&read, [&](tagEVT act) {
                     prog->get_ActionObjects(act);
                     CObject* source = prog->get_ExpressionObjects(oil(A));
                     values.push_back(source != nullptr ? source->hoX : -1);
                 }}});
    EXPECT_EQ(values, (std::vector<int>{100, 1, 100, 101, 1, 101, 102, 1, 102}));
}

TEST_F(SelectionFrame, QualifiersHandOutTheSelectedObjectsOfTheirTypes) {
    qualifiers({{A, B, C}});
    Objects a = objects(A), b = objects(B), c = objects(C);
    ActionRecord act(qualifier(0));

    // No type selected: every object of every type.
    Objects got;
    runActions({{&act, recordInto(prog, got)}});
    Objects everything = a;
    everything.insert(everything.end(), b.begin(), b.end());
    everything.insert(everything.end(), c.begin(), c.end());
    EXPECT_EQ(got, everything);

    // Selected types only, in list order, the head of a type's selection included.
    newEvent();
    narrow(oil(A), [&](CObject* o) { return o == a[1]; });
    narrow(oil(C), [](CObject*) { return true; });
    got.clear();
    runActions({{&act, recordInto(prog, got)}});
    EXPECT_EQ(got, (Objects{a[1], c[0], c[1]}));

    // Selected but all empty: no object.
    newEvent();
    narrow(oil(B), [](CObject*) { return false; });
    got.clear();
    runActions({{&act, recordInto(prog, got)}});
    EXPECT_EQ(got, Objects{nullptr});
    EXPECT_NE(act.evt().evtFlags() & ACTFLAGS_NOOBJECT, 0);

    // The conditions' view of a qualifier: the first selected object, else the first object.
    EXPECT_EQ(prog->get_ExpressionObjects(qualifier(0)), a[0]);
    narrow(oil(C), [&](CObject* o) { return o == c[1]; });
    EXPECT_EQ(prog->get_ExpressionObjects(qualifier(0)), c[1]);
}

// Creates an object of a type at each object of the iteration, as the create action does relative to
// a parent, and adds it to the selection.
auto createAtEach(CEventProgram* prog, CRun* run, int16_t parentField, int16_t createdOi, Objects& parents) {
    return [=, &parents](tagEVT act) {
        prog->rh2EnablePick = false;
        CObject* parent = prog->get_CurrentObjects(parentField);
        parents.push_back(parent);
        if (parent == nullptr) return;
        act.setEvtFlags(prog->repeatFlag ? act.evtFlags() | ACTFLAGS_REPEAT : act.evtFlags() & ~ACTFLAGS_REPEAT);
        if (prog->repeatFlag) prog->rh2ActionLoop = true;
        int32_t n = run->f_CreateObject(-1, createdOi, parent->hoX + 1, parent->hoY, 0, 0, -1, -1);
        if (n >= 0) prog->evt_AddCurrentObject(run->rhObjectList[static_cast<size_t>(n)]);
    };
}

TEST_F(SelectionFrame, ObjectsCreatedDuringAnIterationDoNotJoinIt) {
    qualifiers({{B, A}});
    struct Case {
        const char* what;
        bool narrowA;  // a condition selected two of A's objects first
        bool viaQualifier;
        size_t parents;
    };
    const Case cases[] = {
        {"selected parents", true, false, 2},
        {"every object of an untouched type", false, false, 3},
        {"a qualifier's selected objects", true, true, 2},
        {"a qualifier's objects", false, true, 5},
    };
    for (const Case& k : cases) {
        newEvent();
        Objects before = objects(A);
        int32_t countBefore = run->rhNObjects;
        if (k.narrowA) narrow(oil(A), [&](CObject* o) { return o != before[0]; });
        ActionRecord create(k.viaQualifier ? qualifier(0) : oil(A), OBJ_CREATE, 0);
        ActionRecord after(oil(A));
        Objects parents, later;
        runActions({{&create, createAtEach(prog, run, k.viaQualifier ? qualifier(0) : oil(A), A, parents)},
                    {&after, recordInto(prog, later)}});
        EXPECT_EQ(parents.size(), k.parents) << k.what;
        EXPECT_EQ(run->rhNObjects - countBefore, static_cast<int32_t>(k.parents)) << k.what;
        for (CObject* p : parents) {
            ASSERT_NE(p, nullptr) << k.what;
            bool old = false;
            for (CObject* o : objects(B)) old = old || o == p;
            for (CObject* o : before) old = old || o == p;
            EXPECT_TRUE(old) << k.what << ": a new object became a parent";
        }
        // The new objects joined the selection for the conditions and actions that follow.
        for (CObject* o : objects(A)) {
            bool isNew = true;
            for (CObject* p : before) isNew = isNew && o != p;
            if (!isNew) continue;
            bool inSelection = false;
            for (CObject* s : selected(A)) inSelection = inSelection || s == o;
            EXPECT_TRUE(inSelection) << k.what;
        }
        // Start the next case from the frame's own objects.
        for (CObject* o : objects(A)) {
            bool isNew = true;
            for (CObject* p : before) isNew = isNew && o != p;
            if (isNew) run->f_KillObject(o->hoNumber, false);
        }
    }
}

}  // namespace eventselectionaction_test
