/*
 * Checks the pointer, click and key conditions of the keyboard event type, through a linked
 * program and by calling single records. The Pointer fixture links a frame whose nine events each
 * add 1 to the global value of their own index, so the globals tell which events ran. Globals 0 to
 * 4 move when a test places the pointer and passes a tap count to onMouseButton; globals 5 to 8
 * move on a tick. The last two tests set fields by hand before they call a record.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "CRunApp.h"
#include "Events/EventLinkFixtures.h"
#include "Events/RoutineTestSupport.h"

namespace keyboardroutines_test {

using namespace eventlink;
using namespace routinetest;

constexpr int KEYBOARD = OBJ_KEYBOARD;
constexpr int16_t A = 1, B = 2;
constexpr int QUALIFIER = 0x8000 | 3;  // lists A and B
// Click kinds as rhCurParam[0] holds them. A click record matches only its own kind, so one for
// SINGLE answers false while the value is 0x100.
constexpr int SINGLE = 0, DOUBLE = 0x100;

using eventparam::click;
using eventparam::zone;
EventParam objectOf(int oi) { return eventparam::object(oi, gvdwriter::objtype::active); }
EventRecord count(int n) {
    return action(-1, 5, -1, {eventparam::shortValue(50, n), eventparam::expression(22, 0, ExpressionWriter().integer(1))});
}

// Actives A at (10, 10) and B at (100, 100), both 20 by 20 and drawn without a sprite of their own,
// and one qualifier that lists both. Each event counts in a global value when it runs.
class Pointer : public ::testing::Test {
public:
    void SetUp() override {
        EventProgramWriter w;
        // The order is fixed: event k counts in global k, and a later test fetches records by
        // index, as record(4, 0) for the qualifier's double click.
        w.event({condition(KEYBOARD, -5, -1, {click(SINGLE)})}, {count(0)});
        w.event({condition(KEYBOARD, -5, -1, {click(DOUBLE)})}, {count(1)});
        w.event({condition(KEYBOARD, -6, -1, {click(SINGLE), zone(0, 0, 50, 50)})}, {count(2)});
        w.event({condition(KEYBOARD, -7, -1, {click(SINGLE), objectOf(B)})}, {count(3)});
        w.event({condition(KEYBOARD, -7, -1, {click(DOUBLE), objectOf(QUALIFIER)})}, {count(4)});
        // Each per-tick condition is paired with its negation, so a tick raises exactly one of
        // globals 5 and 6, and one of 7 and 8.
        w.event({everyTick(condition(KEYBOARD, -4, -1, {objectOf(A)}))}, {count(5)});
        w.event({everyTick(negated(condition(KEYBOARD, -4, -1, {objectOf(A)})))}, {count(6)});
        w.event({everyTick(condition(KEYBOARD, -3, -1, {zone(0, 0, 50, 50)}))}, {count(7)});
        w.event({everyTick(negated(condition(KEYBOARD, -3, -1, {zone(0, 0, 50, 50)})))}, {count(8)});
        w.qualifiers = {{QUALIFIER, gvdwriter::objtype::active}};
        const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
        for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
        LinkFrame f;
        // The type's list takes the qualifier without its high bit: 0x8003 & 0x7FFF is 3.
        f.types = {{A, gvdwriter::objtype::active, 0, {QUALIFIER & 0x7FFF}},
                   {B, gvdwriter::objtype::active, 0, {QUALIFIER & 0x7FFF}}};
        f.objects = {{10, A, 10, 10, 0, 0, 0}, {11, B, 100, 100, 0, 0, 0}};
        linked = std::make_unique<LinkedRun>(f, w);
        ASSERT_NE(linked->run, nullptr);
        rh = linked->run;
        app = linked->app.get();
        for (CObject* ho : rh->rhObjectList) {
            if (ho == nullptr) continue;
            // With the hot spot at 0, A covers pixels 10 to 29 on both axes and B 100 to 119; the
            // cases below use these edges.
            ho->hoImgWidth = ho->hoImgHeight = 20;
            ho->hoImgXSpot = ho->hoImgYSpot = 0;
        }
        for (int g = 0; g < 9; g++) app->setGlobalValueAt(g, CValue(0));
    }
    std::array<int, 9> counts() const {
        std::array<int, 9> c{};
        for (int g = 0; g < 9; g++) c[static_cast<size_t>(g)] = app->getGlobalValueAt(g)->getInt();
        return c;
    }
    // Takes the coordinates that objects and zones use, and takes off the window position that
    // mouseMoved does not expect.
    void pointAt(int x, int y) { app->mouseMoved(x - rh->rhWindowX, y - rh->rhWindowY); }
    void tick() {
        linked->clock.advance(20);
        rh->doRunLoop();
    }

    std::unique_ptr<LinkedRun> linked;
    CRun* rh = nullptr;
    CRunApp* app = nullptr;
};

TEST_F(Pointer, ClicksInZonesAndOnObjects) {
    struct Case {
        const char* name;
        int x, y, taps;
        std::array<int, 5> counts;  // single, double, single in zone, single on B, double on the qualifier
    };
    const Case cases[] = {
        {"single on A, inside the zone", 15, 15, 1, {1, 0, 1, 0, 0}},
        {"a double click is no single click", 15, 15, 2, {0, 1, 0, 0, 1}},
        {"single on B, outside the zone", 105, 105, 1, {1, 0, 0, 1, 0}},
        {"double on B, through the qualifier", 119, 119, 2, {0, 1, 0, 0, 1}},
        {"the zone's right and bottom edges are outside", 50, 20, 1, {1, 0, 0, 0, 0}},
        {"single on nothing", 70, 70, 1, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the click counters need a reset: no tick runs in this loop, so the per-tick ones
        // stay put.
        for (int g = 0; g < 5; g++) app->setGlobalValueAt(g, CValue(0));
        pointAt(c.x, c.y);
        // One tap runs the SINGLE events and two the DOUBLE ones, within the call itself, so the
        // counts can be read straight after.
        linked->prog->onMouseButton(c.taps);
        std::array<int, 9> all = counts();
        EXPECT_EQ((std::array<int, 5>{all[0], all[1], all[2], all[3], all[4]}), c.counts);
    }
    // The click on an object leaves its sprite's rectangle as the last interaction only when it has
    // a sprite; a click elsewhere leaves the pointer's one-pixel rectangle.
    pointAt(70, 71);
    linked->prog->onMouseButton(1);
    EXPECT_EQ((std::array<double, 4>{app->lastInteraction[0], app->lastInteraction[1], app->lastInteraction[2],
                                     app->lastInteraction[3]}),
              (std::array<double, 4>{70, 71, 1, 1}));
}

TEST_F(Pointer, PointerOverAnObjectAndInAZoneEachTick) {
    struct Step {
        int x, y;
        std::array<int, 4> added;  // over A, not over A, in the zone, not in the zone
    };
    // (29, 29) is A's last pixel, 10 + 20 - 1. (40, 40) is past A but still in the zone, which
    // tells the two conditions apart.
    const Step steps[] = {{15, 15, {1, 0, 1, 0}}, {40, 40, {0, 1, 1, 0}}, {105, 105, {0, 1, 0, 1}}, {29, 29, {1, 0, 1, 0}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        // The globals run on from step to step, so each step is judged by the difference.
        std::array<int, 9> before = counts();
        pointAt(s.x, s.y);
        tick();
        std::array<int, 9> after = counts();
        EXPECT_EQ((std::array<int, 4>{after[5] - before[5], after[6] - before[6], after[7] - before[7],
                                      after[8] - before[8]}),
                  s.added);
    }
}

TEST_F(Pointer, ClickOnAQualifierSelectsTheClickedObjectAlone) {
    CEventProgram& prog = *linked->prog;
    CObject* b = linked->objects(B).at(0);
    // A new event number makes earlier selections stale. The next two lines supply what the
    // condition compares with: the click's kind and the clicked object.
    prog.rh2EventCount++;
    prog.rhCurParam[0] = DOUBLE;
    prog.rh4_2ndObject = b;
    EXPECT_FALSE(trigger(rh, condition(KEYBOARD, -7, -1, {click(SINGLE), objectOf(QUALIFIER)})));
    // The record must be linked for the qualifier: take it from the program.
    tagEVT linkedCnd = linked->record(4, 0);
    EXPECT_TRUE(eventdispatch::callTriggerCondition(linkedCnd, rh, CEventProgram::systemTrigger()));
    CObjInfo* infoA = linked->type(A);
    CObjInfo* infoB = linked->type(B);
    // A carries the current event number with a count of 0, which marks it as filtered and empty.
    // With an old number it would pass for a type not yet filtered, with all its objects
    // available.
    EXPECT_EQ(infoA->oilEventCount, prog.rh2EventCount);
    EXPECT_EQ(infoA->oilNumOfSelected, 0);
    EXPECT_EQ(infoB->oilEventCount, prog.rh2EventCount);
    EXPECT_EQ(infoB->oilNumOfSelected, 1);
    EXPECT_EQ(infoB->oilListSelected, b->hoNumber);
    // Another object than the one named: false.
    prog.rhCurParam[0] = SINGLE;
    // The kind now matches the record of event 3, so the object alone decides: the record names B
    // and is given A.
    prog.rh4_2ndObject = linked->objects(A).at(0);
    EXPECT_FALSE(eventdispatch::callTriggerCondition(linked->record(3, 0), rh, CEventProgram::systemTrigger()));
}

TEST(KeyboardRoutines, TheFixedAnswers) {
    CRunApp app;
    CRun rh(&app);
    for (int key : {-1, -2}) {
        EventRecord pressed = condition(KEYBOARD, key, -1, {eventparam::keyMask(32)});
        EXPECT_FALSE(test(&rh, pressed));
        EXPECT_TRUE(test(&rh, negated(pressed)));
        EXPECT_FALSE(trigger(&rh, pressed));
    }
    // When tested, this condition follows bMouseDown, and its negation gives the opposite.
    app.bMouseDown = true;
    EXPECT_TRUE(test(&rh, condition(KEYBOARD, -8)));
    EXPECT_FALSE(test(&rh, negated(condition(KEYBOARD, -8))));
    app.bMouseDown = false;
    EXPECT_FALSE(trigger(&rh, condition(KEYBOARD, -8)));
    // Number 0 reads x and 1 reads y; a negative position comes back unclamped.
    rh.rh2MouseX = -7;
    rh.rh2MouseY = 300;
    EXPECT_EQ(value(&rh, KEYBOARD, 0), -7);
    EXPECT_EQ(value(&rh, KEYBOARD, 1), 300);
}

}  // namespace keyboardroutines_test
