#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "CRunApp.h"
#include "Events/SelectionFixture.h"
#include "ObjectSelection.h"

namespace objectselection_test {

using namespace selection;

using Objects = std::vector<CObject*>;

class ObjectSelectionFrame : public SelectionFrame {
protected:
    void SetUp() override {
        SelectionFrame::SetUp();
        service = std::make_unique<ObjectSelection>(played->app.get());
    }
    std::unique_ptr<ObjectSelection> service;
};

bool xBelow25(void*, CObject* o) { return o->hoX < 25; }
bool xIsContext(void* context, CObject* o) { return o->hoX == *static_cast<int*>(context); }

TEST_F(ObjectSelectionFrame, KnowsTheFrameTypesByHandleAcrossListChanges) {
    EXPECT_EQ(service->run, run);
    EXPECT_EQ(service->eventProgram, prog);
    EXPECT_EQ(service->getOILFromOi(B), info(B));
    EXPECT_EQ(service->getOILFromOi(B), info(B));  // from the cache
    EXPECT_EQ(service->getOILFromOi(77), nullptr);
    // The run header's list is made again for each frame: the answer follows the list, never a
    // former entry.
    std::swap(run->rhOiList[static_cast<size_t>(oil(A))], run->rhOiList[static_cast<size_t>(oil(B))]);
    EXPECT_EQ(service->getOILFromOi(B), info(B));
    EXPECT_EQ(service->getOILFromOi(A), info(A));
    const auto atB = static_cast<size_t>(oil(B));
    auto removed = std::move(run->rhOiList[atB]);
    EXPECT_EQ(service->getOILFromOi(B), nullptr);
    // The frame's end, when the application goes, walks the types its objects belong to: give them back.
    run->rhOiList[atB] = std::move(removed);
    std::swap(run->rhOiList[static_cast<size_t>(oil(A))], run->rhOiList[atB]);
}

TEST_F(ObjectSelectionFrame, SelectsAllNoneOneOrAGivenList) {
    Objects a = objects(A), b = objects(B);
    service->selectAll(A);
    EXPECT_EQ(selected(A), a);
    EXPECT_EQ(info(A)->oilNumOfSelected, 3);
    service->selectNone(A);
    EXPECT_EQ(info(A)->oilEventCount, prog->rh2EventCount);
    EXPECT_TRUE(selected(A).empty());
    EXPECT_EQ(prog->evt_FirstObject(oil(A)), nullptr);
    service->selectOneObject(a[1]);
    EXPECT_EQ(selected(A), Objects{a[1]});
    EXPECT_EQ(service->getNumberOfSelected(A), 1);

    // A list in the order given; a repeated object, an object of another type and a null entry
    // are left out, so the chain stays a plain list of the type's objects.
    Objects given{a[2], nullptr, a[0], b[0], a[2]};
    service->selectObjects(A, given.data(), static_cast<int32_t>(given.size()));
    EXPECT_EQ(selected(A), (Objects{a[2], a[0]}));
    EXPECT_EQ(info(A)->oilNumOfSelected, 2);
    // A count below 1 changes nothing.
    service->selectObjects(A, given.data(), 0);
    EXPECT_EQ(selected(A), (Objects{a[2], a[0]}));
    // The event walks see the service's selection.
    EXPECT_EQ(narrow(oil(A), [](CObject*) { return true; }), (Objects{a[2], a[0]}));
}

TEST_F(ObjectSelectionFrame, FiltersKeepTheObjectsThatPassOrThatFailWhenNegated) {
    Objects a = objects(A);  // x 30, 20, 10
    struct Case {
        bool negate;
        Objects kept;
        bool answer;
    };
    for (const Case& c : {Case{false, {a[1], a[2]}, true}, Case{true, {a[0]}, false}}) {
        newEvent();
        // An unselected type is filtered from all its objects.
        EXPECT_EQ(service->filterObjects(nullptr, A, c.negate, xBelow25), c.answer) << c.negate;
        EXPECT_EQ(selected(A), c.kept) << c.negate;
    }
    // A filter that keeps nothing empties the selection; negated it answers true.
    newEvent();
    int none = 999;
    EXPECT_FALSE(service->filterObjects(&none, A, false, xIsContext));
    EXPECT_EQ(info(A)->oilNumOfSelected, 0);
    // An empty selection stays empty and answers false (negate XOR false).
    EXPECT_FALSE(service->filterNonQualifierObjects(&none, A, true, xIsContext));
    EXPECT_TRUE(service->filterObjects(&none, A, true, xIsContext));
    // A type the frame does not use.
    EXPECT_FALSE(service->filterObjects(nullptr, 77, false, xBelow25));
}

TEST_F(ObjectSelectionFrame, QualifiersFilterCountAndMatchEachOfTheirTypes) {
    qualifiers({{A, B}, {C}});
    Objects a = objects(A), b = objects(B);
    int forty = 40;
    // Every type of the qualifier is filtered, not only up to the first that keeps something.
    service->selectOneObject(a[0]);
    EXPECT_TRUE(service->filterObjects(&forty, qualifier(0), false, xIsContext));
    EXPECT_EQ(info(A)->oilNumOfSelected, 0);
    EXPECT_EQ(selected(B), Objects{b[1]});
    EXPECT_EQ(service->getNumberOfSelected(qualifier(0)), 1);

    newEvent();
    service->selectAll(A);
    service->selectAll(B);
    EXPECT_EQ(service->getNumberOfSelected(qualifier(0)), 5);
    EXPECT_EQ(service->getNumberOfSelected(77), 0);

    struct Match {
        CObject* object;
        int16_t oi;
        bool expected;
    };
    for (const Match& m : {Match{a[0], A, true}, Match{a[0], B, false}, Match{b[1], qualifier(0), true},
                           Match{a[2], qualifier(1), false}, Match{objects(C)[0], qualifier(1), true},
                           Match{a[0], qualifier(9), false}, Match{nullptr, A, false}})
        EXPECT_EQ(service->objectIsOfType(m.object, m.oi), m.expected) << m.oi;
}

}  // namespace objectselection_test
