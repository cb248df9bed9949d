/*
 * Links event programs by starting a one-frame application, then inspects what linking left
 * behind: the event lists per condition code, the indexes written into the records, and the
 * collision and limit data of the object types. The tests share three object types, add events to
 * a writer and build a LinkedRun, which links as the frame starts; its helpers give the lists back
 * as pairs of event and record number. Several tests link again with assemblePrograms, or undo the
 * link with unBranchPrograms, to check what is rebuilt, kept or dropped.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "CRMvt.h"
#include "CRunFrame.h"
#include "Events/EventLinkFixtures.h"
#include "Support/LogCapture.h"

using namespace eventlink;
using namespace eventparam;
namespace objtype = gvdwriter::objtype;

namespace {

constexpr int QUALIFIER = 0x8000 | 5;      // the actives A and B list qualifier 5
constexpr int EMPTY_QUALIFIER = 0x8000 | 6;  // a qualifier of counters that no type lists
constexpr int ALWAYS = 0x20;                 // condition flag: evaluated every tick

// A and B actives of qualifier 5 (A with a movement), C a counter drawn without a sprite of its
// own; two A objects, one B, one C.
LinkFrame threeTypes() {
    LinkFrame f;
    // A has handle 1, B 2 and C 3. B lists qualifier 5 in second place, so finding it takes more
    // than a look at the first entry. Only A has the movement flag that the obstacle and wrap
    // checks depend on.
    f.types = {{1, objtype::active, MOVES | SPRITES, {5}},
               {2, objtype::active, SPRITES, {3, 5}},
               {3, objtype::counter, SPRITES | QUICKDISPLAY, {}}};
    // Each record starts with the handle of the level object and then that of its type. Handle 12
    // is thus the one object of type 2, which the test on object references expects to find in a
    // create parameter.
    f.objects = {{10, 1, 5, 5, 0, 0, 0}, {11, 1, 50, 5, 0, 0, 0}, {12, 2, 9, 9, 0, 0, 0}, {13, 3, 1, 1, 0, 0, 0}};
    return f;
}

EventProgramWriter programFor(const LinkFrame&) {
    EventProgramWriter w;
    // The counts are indexed by type plus 7 and decide how many slots a type gets. With 26 here,
    // system condition -26 still has a slot and -27 has none.
    w.nConditions[-1 + 7] = 26;  // system
    w.nConditions[-4 + 7] = 5;   // timer
    w.nConditions[2 + 7] = 1;    // the active's own conditions
    // The order of this table matters: linking turns a reference to entry k into 0x8000 + k, so
    // QUALIFIER becomes 0x8000 and EMPTY_QUALIFIER 0x8001 in the records.
    w.qualifiers = {{QUALIFIER, 2}, {EMPTY_QUALIFIER, 7}};
    return w;
}

EventRecord always(EventRecord r) {
    r.flags |= ALWAYS;
    return r;
}

// Adds up the pairs over all slots, so an event registered under two types counts twice. A list is
// a run of offset pairs ended by -1, and a null list counts as empty. The every-tick list has its
// own pointer and is not part of the sum.
size_t registrations(const CEventProgram& prog) {
    size_t n = 0;
    for (uint32_t slot : prog.listPointers)
        for (const int32_t* l = prog.eventListAt(slot); l != nullptr && l[0] != -1; l += 2) n++;
    return n;
}

TEST(EventLink, EventsAreRegisteredUnderTheCodesOfTheirTypesQualifiersAndSystemObjects) {
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    w.event({condition(2, -5, 1)});
    w.event({condition(2, -6, QUALIFIER)});
    w.event({always(condition(-1, -1))});
    w.event({condition(-4, -3, -1, {time(500)})});
    w.event({condition(-1, -26)});             // the last system condition has a slot
    w.event({condition(-1, -27)});             // beyond the system conditions: no slot
    w.event({condition(2, -82, 1)});           // beyond the active's own conditions: no slot
    w.event({condition(7, -7, EMPTY_QUALIFIER)});  // a qualifier of no type
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);
    CEventProgram& prog = *r.prog;
    EXPECT_TRUE(prog.bReady);

    // A pair names the event and the record inside it, both counted from 0. The helper negates the
    // condition number to index the slots, so -5 is looked up in slot 5 of the type.
    EXPECT_EQ(r.registeredUnder(1, -5), (Pairs{{0, 0}}));
    EXPECT_EQ(r.registeredUnder(2, -5), Pairs{});
    EXPECT_EQ(r.registeredUnder(1, -6), (Pairs{{1, 0}}));
    EXPECT_EQ(r.registeredUnder(2, -6), (Pairs{{1, 0}}));
    EXPECT_EQ(r.registeredUnder(3, -6), Pairs{});
    EXPECT_EQ(r.pairs(prog.rhEventAlways), (Pairs{{2, 0}}));
    EXPECT_EQ(prog.rhEventAlways, prog.eventPointers.data()) << "the every-tick list is the first";
    EXPECT_EQ(r.registeredSystem(-1, -1), (Pairs{{2, 0}}));
    EXPECT_EQ(r.pairs(prog.rh4TimerEventsBase), (Pairs{{3, 0}}));
    EXPECT_EQ(r.registeredSystem(-1, -26), (Pairs{{4, 0}}));
    // Events 0, 2, 3 and 4 give one registration each and event 1 gives two, because its qualifier
    // covers A and B: 6 in all.
    EXPECT_EQ(registrations(prog), 6u) << "nothing beyond the slices, nothing for an empty qualifier";

    // Object-list indexes written into the records.
    EXPECT_EQ(r.record(0, 0).evtOiList(), r.index(1));
    EXPECT_EQ(r.record(1, 0).evtOiList(), static_cast<int16_t>(0x8000));
    EXPECT_EQ(r.record(7, 0).evtOiList(), static_cast<int16_t>(0x8001));

    // The qualifier lists.
    ASSERT_NE(prog.qualToOiList, nullptr);
    const CQualToOiList& q = prog.qualToOiList[0];
    ASSERT_NE(q.qoiList, nullptr);
    // The count covers both values kept for a type, its handle and its index, so two types give 4.
    // The closing pair of -1 stands behind them and is not counted.
    EXPECT_EQ(q.nQoi, 4);
    EXPECT_EQ(std::vector<int16_t>(q.qoiList.get(), q.qoiList.get() + 6),
              (std::vector<int16_t>{1, r.index(1), 2, r.index(2), -1, -1}));
    EXPECT_EQ(q.qoiActionCount, -1);
    EXPECT_EQ(prog.qualToOiList[1].qoiList, nullptr);
    EXPECT_EQ(prog.qualToOiList[1].nQoi, 0);

    // The objects made before linking take their type's slots.
    for (int16_t oi : {1, 2, 3}) {
        CObjInfo* info = r.type(oi);
        ASSERT_FALSE(r.objects(oi).empty());
        for (CObject* ho : r.objects(oi)) {
            // oilEvents is an offset in bytes while a slot is 32 bits wide, hence the division by
            // 4. All objects of one type point at the same slots.
            EXPECT_EQ(ho->hoEvents, prog.listPointers.data() + info->oilEvents / 4) << oi;
            EXPECT_EQ(ho->hoOiList, info);
        }
    }
}

TEST(EventLink, ObjectListIterationCoversPlainTypesAndQualifiers) {
    LinkFrame f = threeTypes();
    LinkedRun r(f, programFor(f));
    ASSERT_NE(r.run, nullptr);
    CEventProgram& prog = *r.prog;
    // Collects a whole iteration. The first call takes the field of a record, the following calls
    // take nothing and go on from a cursor kept in the program, and -1 ends the loop, even when it
    // is the answer to the first call.
    auto all = [&](int16_t field, bool second) {
        std::vector<int16_t> out;
        for (int16_t i = second ? prog.qual_GetFirstOiList2(field) : prog.qual_GetFirstOiList(field); i != -1;
             i = second ? prog.qual_GetNextOiList2() : prog.qual_GetNextOiList())
            out.push_back(i);
        return out;
    };
    struct Case {
        int16_t field;
        std::vector<int16_t> expected;
    };
    // A plain index yields itself once. 0x8002 asks for a third entry in a table of two, and the
    // size of rhOiList is the index linking writes for a handle it can't find; both have to give
    // an empty iteration.
    const Case cases[] = {
        {r.index(2), {r.index(2)}},
        {static_cast<int16_t>(0x8000), {r.index(1), r.index(2)}},
        {static_cast<int16_t>(0x8001), {}},  // no type lists it
        {static_cast<int16_t>(0x8002), {}},  // not a qualifier of the header
        {-1, {}},
        {static_cast<int16_t>(r.run->rhOiList.size()), {}},  // no type
    };
    for (const Case& c : cases) {
        EXPECT_EQ(all(c.field, false), c.expected) << c.field;
        EXPECT_EQ(all(c.field, true), c.expected) << c.field;
    }
    // The two cursors are independent.
    EXPECT_EQ(prog.qual_GetFirstOiList(static_cast<int16_t>(0x8000)), r.index(1));
    // The second cursor starts while the first one stands on A. If they shared their state, the
    // last call below would already be past B and return -1.
    EXPECT_EQ(prog.qual_GetFirstOiList2(static_cast<int16_t>(0x8000)), r.index(1));
    EXPECT_EQ(prog.qual_GetNextOiList2(), r.index(2));
    EXPECT_EQ(prog.qual_GetNextOiList(), r.index(2));
}

TEST(EventLink, OrBranchesAreRegisteredAndMarkersTakeTheFirstKind) {
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    // This event and the next mix the two markers in opposite order. Conditions sit at records 0,
    // 2 and 4 and markers at 1 and 3, so record 3 shows whether the later marker was brought in
    // line with the first, and each branch has to appear under its own type.
    w.event({condition(2, -5, 1), condition(-1, -24), condition(2, -6, 2), condition(-1, -25),
             condition(7, -7, 3)});
    w.event({condition(2, -5, 2), condition(-1, -25), condition(2, -6, 1), condition(-1, -24),
             condition(2, -8, 1)});
    w.event({condition(7, -5, 3)});
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);
    EXPECT_EQ(r.group(0).evgFlags() & (EVGFLAGS_ORINGROUP | EVGFLAGS_ORLOGICAL), EVGFLAGS_ORINGROUP);
    EXPECT_EQ(r.record(0, 3).evtCode(), evrec::makeCode(-1, -24)) << "rewritten to the first marker";
    EXPECT_EQ(r.group(1).evgFlags() & (EVGFLAGS_ORINGROUP | EVGFLAGS_ORLOGICAL), EVGFLAGS_ORINGROUP | EVGFLAGS_ORLOGICAL);
    EXPECT_EQ(r.record(1, 3).evtCode(), evrec::makeCode(-1, -25));
    EXPECT_EQ(r.group(2).evgFlags() & EVGFLAGS_ORINGROUP, 0);
    EXPECT_EQ(r.registeredUnder(1, -5), (Pairs{{0, 0}}));
    EXPECT_EQ(r.registeredUnder(2, -6), (Pairs{{0, 2}}));
    EXPECT_EQ(r.registeredUnder(3, -7), (Pairs{{0, 4}}));
    EXPECT_EQ(r.registeredUnder(2, -5), (Pairs{{1, 0}}));
    EXPECT_EQ(r.registeredUnder(1, -6), (Pairs{{1, 2}}));
    EXPECT_EQ(r.registeredUnder(1, -8), (Pairs{{1, 4}}));
    EXPECT_EQ(r.registeredUnder(3, -5), (Pairs{{2, 0}}));
}

TEST(EventLink, CollisionsBuildTheCollisionListsAndRegisterUnderBothTypes) {
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    // The collision has A as its object and B as its parameter. The qualifier of the next event
    // covers A and B, again with B as parameter, so it yields the pair A and B a second time and
    // adds the pair B and B.
    w.event({condition(2, -14, 1, {object(2, 2)})}, {action(2, 4, 1)});
    w.event({condition(2, -14, QUALIFIER, {object(2, 2)})});
    w.event({condition(2, -4, 1, {object(3, 7)})});
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);
    CEventProgram& prog = *r.prog;
    int16_t a = r.index(1), b = r.index(2);

    EXPECT_EQ(r.registeredUnder(1, -14), (Pairs{{0, 0}, {1, 0}}));
    EXPECT_EQ(r.registeredUnder(2, -14), (Pairs{{0, 0}, {1, 0}})) << "once, though the qualifier covers B";
    EXPECT_EQ(r.registeredUnder(1, -4), (Pairs{{2, 0}}));
    // Unlike a collision, the overlap is registered only under the type the condition is about,
    // not under the type in its parameter.
    EXPECT_EQ(r.registeredUnder(3, -4), Pairs{});
    EXPECT_NE(r.group(0).evgFlags() & EVGFLAGS_STOPINGROUP, 0);

    auto colList = [&](int16_t oi) {
        std::vector<int16_t> out;
        const int16_t* l = r.type(oi)->oilColList.get();
        for (; l != nullptr && l[0] != -1; l += 2) out.insert(out.end(), {l[0], l[1]});
        return out;
    };
    EXPECT_EQ(colList(1), (std::vector<int16_t>{2, b}));
    // B meets A in both collision events but lists it once; its own entry comes from the
    // qualifier, which pairs B with itself.
    EXPECT_EQ(colList(2), (std::vector<int16_t>{1, a, 2, b}));
    EXPECT_EQ(colList(3), std::vector<int16_t>{}) << "overlapping records no collision pair";

    // A collides (0x180), overlaps a type without a sprite of its own (0x1100); its stop action
    // makes B an obstacle of A, which has a movement.
    EXPECT_EQ(r.type(1)->oilLimitFlags, 0x1180);
    EXPECT_EQ(r.type(2)->oilLimitFlags, 0x180);
    EXPECT_EQ(r.type(3)->oilLimitFlags, 0x100);
    // oilLimitList is a start index into limitBuffer, which is shared by the types; a run of
    // handles there ends with -1, and a start of -1 means the type has none. A's run holds just
    // the 2 of B.
    ASSERT_GE(r.type(1)->oilLimitList, 0);
    EXPECT_EQ(prog.limitBuffer[r.type(1)->oilLimitList], 2);
    EXPECT_EQ(prog.limitBuffer[r.type(1)->oilLimitList + 1], -1);
    EXPECT_EQ(r.type(2)->oilLimitList, -1);
    for (CObject* ho : r.objects(1)) {
        EXPECT_EQ(ho->hoLimitFlags, 0x1180);
        EXPECT_NE(ho->hoOEFlags & 0x4000, 0u);
    }

    // While a fade-in runs no collision list is built; the link at its end builds them.
    r.run->rhGameFlags |= CRun::GAMEFLAGS_FIRSTLOOPFADEIN;
    prog.assemblePrograms();
    EXPECT_EQ(r.type(1)->oilColList, nullptr);
    // Only the list is missing after a link under the fade-in; the limit flags have the same value
    // as before.
    EXPECT_EQ(r.type(1)->oilLimitFlags, 0x1180);
    r.run->rhGameFlags &= ~CRun::GAMEFLAGS_FIRSTLOOPFADEIN;
    prog.assemblePrograms();
    EXPECT_EQ(colList(1), (std::vector<int16_t>{2, b}));
}

TEST(EventLink, StopActionsGiveTypesWithAMovementTheirObstaclesBordersAndWrap) {
    struct Case {
        const char* what;
        int oi;            // 1 has a movement, 2 has none
        bool borderEvent;  // leaving the play area by border 5, with a wrap and a bounce action
        int32_t frameFlags;
        int limits;
        int wrap;
        bool collisionFlag;
    };
    // The first two rows differ only in frame flag 0x20, and only the collision flag of the
    // objects changes with it. The last row puts the first row's event on B, which has no
    // movement, and of 0x8210 just 0x200 is left. In the border row the 5 of the parameter comes
    // back in the low bits of 0x8405 and as the wrap value.
    const Case cases[] = {
        {"backdrop and stop", 1, false, 0, 0x8210, 0, false},
        {"backdrop and stop, whole-frame mask", 1, false, 0x20, 0x8210, 0, true},
        {"border, wrap and bounce", 1, true, 0, 0x8405, 5, true},
        {"no movement: no obstacle data", 2, false, 0, 0x200, 0, false},
    };
    for (const Case& c : cases) {
        LinkFrame f = threeTypes();
        EventProgramWriter w = programFor(f);
        if (c.borderEvent)
            w.event({condition(2, -12, c.oi, {shortValue(14, 5)})}, {action(2, 8, c.oi), action(2, 9, c.oi)});
        else
            w.event({condition(2, -13, c.oi)}, {action(2, 4, c.oi)});
        LinkedRun r(f, w);
        ASSERT_NE(r.run, nullptr) << c.what;
        // The application gives every frame the whole-frame mask; linked again without it.
        r.run->rhFrame->leFlags = c.frameFlags;
        // The frame's flags are taken into account at link time, so the new leFlags has no effect
        // before this second link. In the first row the link also has to take back a collision
        // flag that the whole-frame mask brought in.
        r.prog->assemblePrograms();
        CObjInfo* info = r.type(static_cast<int16_t>(c.oi));
        // oilLimitFlags is a signed 16-bit field: 0x8210 is stored as -32240, so the expected int
        // needs the same cast to compare equal. The objects hold the value unsigned, hence the
        // other cast below.
        EXPECT_EQ(info->oilLimitFlags, static_cast<int16_t>(c.limits)) << c.what;
        EXPECT_EQ(info->oilWrap, c.wrap) << c.what;
        EXPECT_EQ(info->oilLimitList, -1) << c.what << ": no obstacle type";
        for (CObject* ho : r.objects(static_cast<int16_t>(c.oi))) {
            EXPECT_EQ(ho->hoLimitFlags, static_cast<uint16_t>(c.limits)) << c.what;
            EXPECT_EQ((ho->hoOEFlags & 0x4000) != 0, c.collisionFlag) << c.what << std::hex << " " << ho->hoOEFlags << " " << r.run->rhFrame->leFlags;
            // An object may have no rom, so the wrap value is compared only where there is one.
            // The braces keep an else inside the macro from binding to this if.
            if (ho->rom) { EXPECT_EQ(ho->rom->rmWrapping, c.wrap) << c.what; }
        }
    }
}

TEST(EventLink, GroupsThatStartInactiveDeactivateTheirEventsUpToTheirOwnEnd) {
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    // Bit 0 of the parameter makes a group start inactive; the other flag values checked below are
    // added by linking.
    auto groupStart = [](int flags) { return condition(-1, -10, -1, {shortValue(34, flags)}); };
    w.event({groupStart(1)});             // 0: starts inactive
    w.event({condition(-1, -1)});         // 1
    w.event({groupStart(0)});             // 2: nested
    w.event({condition(-1, -1)});         // 3
    w.event({condition(-1, -11)});        // 4: nested end
    w.event({condition(-1, -1)});         // 5
    w.event({condition(-1, -11)});        // 6: outer end
    EventRecord cnd = condition(-1, -1, -1, {every(250)});
    // The record, its action and the event get flags that linking has to clear, mixed with some it
    // has to keep. Of these only ALWAYS may remain on the condition, ACTFLAGS_NOTINSTART on the
    // action and EVGFLAGS_GROUPED on the event, while both restriction values go back to 0.
    cnd.flags = EVFLAGS_DONE | ALWAYS | 0x80;
    EventRecord act = action(-1, 3);
    act.flags = ACTFLAGS_REPEAT | ACTFLAGS_NOOBJECT | ACTFLAGS_NOTINSTART;
    EventGroup& g = w.event({cnd}, {act});  // 7
    g.flags = EVGFLAGS_GROUPED | EVGFLAGS_REPEAT | EVGFLAGS_INACTIVE;
    g.restriction = 5;
    g.restrictionCount = 3;
    w.event({groupStart(0)});        // 8: active
    w.event({condition(-1, -1)});    // 9
    w.event({condition(-1, -11)});   // 10
    // The countdown of the every-period parameter starts elsewhere than its period.
    std::vector<uint8_t> countdown = DataWriter().i32(250).i32(7).bytes;
    // The first 32-bit value is the period and the second, at byte 4, the countdown; linking has
    // to turn this 7 into 250.
    w.groups[7].conditions[0].params[0].data = countdown;
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);

    // Events 0 to 6 are the outer group including its start and end. Event 5 follows the nested
    // end and is still inactive, so an end closes only its own group. Event 7 was written as
    // inactive but lies outside the group and comes out active.
    for (int k = 0; k <= 10; k++)
        EXPECT_EQ((r.group(k).evgFlags() & EVGFLAGS_INACTIVE) != 0, k <= 6) << "event " << k;
    // The outer start keeps its 1 and gains 0x8. The nested start was written as 0 and gains 0x4
    // from the group around it, though it does not ask to be inactive itself.
    EXPECT_EQ(r.record(0, 0).firstParam().readShort(0), 0x1 | 0x8);
    EXPECT_EQ(r.record(2, 0).firstParam().readShort(0), 0x4) << "a group inside an inactive group";
    EXPECT_EQ(r.record(8, 0).firstParam().readShort(0), 0);

    tagEVG e = r.group(7);
    EXPECT_EQ(e.evgFlags(), EVGFLAGS_GROUPED) << "flags kept: 0x2100 only";
    EXPECT_EQ(e.evgInhibit(), 0);
    EXPECT_EQ(e.evgInhibitCpt(), 0);
    EXPECT_EQ(r.record(7, 0).evtFlags(), ALWAYS);
    EXPECT_EQ(r.record(7, 1).evtFlags(), ACTFLAGS_NOTINSTART);
    EXPECT_EQ(r.record(7, 0).firstParam().readInt(4), 250) << "the countdown restarts at the period";
}

TEST(EventLink, StringConstantsAreConvertedOnceInTheFilesEncoding) {
    for (bool unicode : {false, true}) {
        LinkFrame f = threeTypes();
        f.unicode = unicode;
        EventProgramWriter w = programFor(f);
        // The application and the program writer each have their own flag, and the two must agree,
        // or the text would be written in one encoding and read in the other.
        w.unicode = unicode;
        w.event({condition(-1, -1)}, {action(-1, 3, -1, {expression(45, 0, w.expression().string(u"Cafe \u20AC"))})});
        LinkedRun r(f, w);
        ASSERT_NE(r.run, nullptr) << unicode;
        CEventProgram& prog = *r.prog;
        // The event has a single condition, so its action is record 1. The token is a view into
        // the program and can be read again after the second link.
        tagEXP token = r.record(0, 1).firstParam().firstToken();
        ASSERT_NE(prog.allocatedStrings, nullptr);
        ASSERT_EQ(prog.allocatedStrings->size(), 1) << unicode;
        EXPECT_EQ(*prog.allocatedStrings->get(0), u"Cafe \u20AC") << unicode;
        EXPECT_EQ(token.expStringIndex(), 0);

        // A second link, after the fade-in or a restart, keeps the converted strings.
        prog.unBranchPrograms();
        prog.assemblePrograms();
        // The token already carries an index when the program is linked again. A repeated
        // conversion would show as a second string or a changed index.
        EXPECT_EQ(prog.allocatedStrings->size(), 1) << unicode;
        EXPECT_EQ(token.expStringIndex(), 0);
    }
}

TEST(EventLink, ObjectReferencesInParametersAndExpressionsAreLinked) {
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    const int expressionCodes[] = {15, 22, 45, 59, 62};
    std::vector<EventRecord> actions;
    // Every parameter code gets an action of its own, so a code that linking passes over fails by
    // itself and is named in the message.
    for (int code : expressionCodes)
        actions.push_back(action(-1, 3, -1, {expression(code, 0, w.expression().integer(1).add().object(2, 81, 2))}));
    // A position can refer to a parent object. With B as the parent, linking has to store B's
    // index in the position, both inside a create parameter and in a position parameter of its
    // own.
    EventPosition parent;
    parent.parentOi = 2;
    parent.parentType = 2;
    actions.push_back(action(-5, 0, -1, {create(parent, 2)}));    // level object 12 is of type 2
    actions.push_back(action(-5, 0, -1, {create(EventPosition{}, QUALIFIER)}));
    actions.push_back(action(-5, 0, -1, {create(EventPosition{}, 4)}));  // no level object: kept
    actions.push_back(action(2, 80, 1, {position(parent, 16), counter(77)}));
    w.event({condition(2, -5, 1, {object(2, 2)})}, actions);
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);
    int16_t b = r.index(2);

    EXPECT_EQ(r.record(0, 0).firstParam().oiList(), b);
    for (int i = 0; i < 5; i++) {
        // The expression is 1 + object, so the object is the third token, two steps after the
        // first. Record 0 is the condition, which puts these five actions at records 1 to 5.
        tagEXP t = r.record(0, 1 + i).firstParam().firstToken().next().next();
        ASSERT_EQ(t.expType(), 2);
        EXPECT_EQ(t.expOiList(), b) << "parameter code " << expressionCodes[i];
    }
    tagEVP create1 = r.record(0, 6).firstParam();
    EXPECT_EQ(create1.createLoHandle(), 12);
    EXPECT_EQ(create1.position().posOiList(), b);
    EXPECT_EQ(r.record(0, 7).firstParam().createLoHandle(), -1) << "a qualifier has no level object";
    EXPECT_EQ(r.record(0, 8).firstParam().createLoHandle(), -1) << "kept as stored";
    EXPECT_EQ(r.record(0, 9).firstParam().position().posOiList(), b);
    EXPECT_EQ(r.record(0, 9).param(1).readInt(0), 0) << "counters restart at every link";
}

TEST(EventLink, EventsNamingObjectsTheFrameDoesNotHaveRegisterNothing) {
    EventProgramWriter probe;
    // Each event breaks a single reference, by handle 99 or by a qualifier missing from the
    // header. All carry the every-tick flag, so a registration made in spite of the bad reference
    // would leave rhEventAlways set.
    const std::vector<std::pair<const char*, EventGroup>> damaged = {
        {"condition of an unknown type", EventGroup{{always(condition(2, -5, 99))}, {}}},
        {"unknown qualifier", EventGroup{{always(condition(2, -5, 0x8000 | 9))}, {}}},
        {"unknown object parameter", EventGroup{{always(condition(2, -5, 1, {object(99, 2)}))}, {}}},
        {"action on an unknown type", EventGroup{{always(condition(-1, -1))}, {action(2, 80, 99)}}},
        {"unknown object expression",
         EventGroup{{always(condition(-1, -1))},
                    {action(-1, 3, -1, {expression(15, 0, probe.expression().object(2, 81, 99))})}}},
        {"unknown position parent", EventGroup{{always(condition(-1, -1))},
                                               {action(2, 80, 1, {position(EventPosition{99, 0, 0, 0, 0, 0, 0, 2, 0})})}}},
    };
    for (const auto& [what, group] : damaged) {
        LinkFrame f = threeTypes();
        EventProgramWriter w = programFor(f);
        // The damaged event goes in first, which makes the good one event 1; finding its pair
        // shows that linking carries on past the damaged one.
        w.groups.push_back(group);
        w.event({condition(2, -6, 1)});
        // The capture has to exist before the run is built, because the program is linked, and the
        // message logged, inside the constructor of LinkedRun.
        LogCapture log;
        LinkedRun r(f, w);
        ASSERT_NE(r.run, nullptr) << what;
        EXPECT_EQ(r.prog->rhEventAlways, nullptr) << what;
        EXPECT_EQ(registrations(*r.prog), 1u) << what;
        EXPECT_EQ(r.registeredUnder(1, -6), (Pairs{{1, 0}})) << what;
        EXPECT_TRUE(log.contains("names an object the frame does not have")) << what;
    }
    // The unknown handle's index stands for no type.
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    w.event({condition(2, -5, 99)});
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);
    // This index is one past the last type, so using it on rhOiList would read outside the list;
    // isLinkedOiList tells it apart from a real one.
    EXPECT_EQ(r.record(0, 0).evtOiList(), static_cast<int16_t>(r.run->rhOiList.size()));
    EXPECT_FALSE(r.prog->isLinkedOiList(r.record(0, 0).evtOiList()));
}

TEST(EventLink, NoListStartsAtOffsetZeroWithoutEveryTickEvents) {
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    // Slots hold offsets, and offset 0 is where the every-tick list goes when there is one.
    // Without such a list the first ordinary one still has to start later, or its slot would look
    // like one without a list.
    w.event({condition(-1, -1)});
    w.event({condition(2, -5, 1)});
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);
    EXPECT_EQ(r.prog->rhEventAlways, nullptr);
    EXPECT_EQ(r.registeredSystem(-1, -1), (Pairs{{0, 0}}));
    EXPECT_EQ(r.registeredUnder(1, -5), (Pairs{{1, 0}}));
}

TEST(EventLink, UnlinkingFreesTheListsAndDetachesTheObjects) {
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    w.event({always(condition(2, -5, QUALIFIER))});
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);
    CEventProgram& prog = *r.prog;
    // The objects point straight into listPointers, so unlinking has to clear hoEvents along with
    // the lists; a pointer kept beyond that would refer to freed storage.
    ASSERT_NE(r.objects(1)[0]->hoEvents, nullptr);
    prog.unBranchPrograms();
    EXPECT_TRUE(prog.listPointers.empty());
    EXPECT_TRUE(prog.eventPointers.empty());
    EXPECT_EQ(prog.qualToOiList, nullptr);
    EXPECT_EQ(prog.rhEventAlways, nullptr);
    // rhEvents is indexed by the negated type, so entry 1 belongs to the system object, type -1.
    EXPECT_EQ(prog.rhEvents[1], nullptr);
    EXPECT_FALSE(prog.bReady);
    for (CObject* ho : r.run->rhObjectList)
        if (ho != nullptr) { EXPECT_EQ(ho->hoEvents, nullptr); }
    // Linking again restores them.
    prog.assemblePrograms();
    EXPECT_EQ(r.pairs(prog.rhEventAlways), (Pairs{{0, 0}}));
    // The lists were built anew, so the object needs a pointer into the present storage, worked
    // out from its type's offset.
    EXPECT_EQ(r.objects(2)[0]->hoEvents, prog.listPointers.data() + r.type(2)->oilEvents / 4);
}

TEST(EventLink, FreeingTheProgramDropsItsListsAndPendingEvents) {
    LinkFrame f = threeTypes();
    EventProgramWriter w = programFor(f);
    w.event({always(condition(2, -5, QUALIFIER))});
    // Gives system condition -15 a list, so the same code raised at the end of the test is one
    // that had an event before the program was freed.
    w.event({condition(-1, -15)});
    LinkedRun r(f, w);
    ASSERT_NE(r.run, nullptr);
    CEventProgram& prog = *r.prog;
    ASSERT_NE(prog.rhEventAlways, nullptr);
    CObject* ho = r.objects(1)[0];
    // A pushed event and a shuffle buffer are left pending, so the checks below can tell that
    // freeing the program drops them as well as the lists.
    prog.push_Event(1, evrec::makeCode(2, -81), 0, ho, 1);
    prog.rh2ShuffleBuffer = std::make_unique<CArrayList<CObject>>();
    prog.freeAssembledData();
    EXPECT_FALSE(prog.hasProgram());
    EXPECT_FALSE(prog.bReady);
    EXPECT_TRUE(prog.listPointers.empty());
    EXPECT_TRUE(prog.eventPointers.empty());
    EXPECT_EQ(prog.qualToOiList, nullptr);
    EXPECT_EQ(prog.rhEventAlways, nullptr);
    EXPECT_EQ(prog.rhEvents[1], nullptr);
    EXPECT_TRUE(prog.rh2PushedEvents.empty());
    EXPECT_EQ(prog.rh2ShuffleBuffer, nullptr);
    // Codes raised afterwards find no list, even from an object still holding its old slots.
    prog.handle_GlobalEvents(evrec::makeCode(-1, -15));
    // The event pushed for this object went with the program, so the handle_PushedEvents call that
    // follows starts from an empty queue.
    EXPECT_FALSE(prog.handle_Event(ho, evrec::makeCode(2, -5)));
    prog.handle_PushedEvents();
}

}  // namespace
