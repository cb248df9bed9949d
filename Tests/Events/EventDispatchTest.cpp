/*
 * Calls the dispatch functions for conditions, actions and expressions directly and checks which
 * routine, filler or extension object answers. The first tests need no frame: they view a record
 * or token in a local byte buffer and use a bare run. The fixture then links a small frame whose
 * three extension instances are probes that log the numbers they receive. A number reaches a probe
 * in the extension's own count: condition -82 arrives as 1, action 82 as 2, expression 81 as 1.
 * Tests that read a selection first start a new evaluation, since selections belong to the current
 * event count.
 */
#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtLoad.h"
#include "CExtension.h"
#include "Support/ScopedExtMaker.h"
#include "CRunExtension.h"
#include "EventRoutines.h"
#include "Events/EventLinkFixtures.h"
#include "Events/RoutineTestSupport.h"

namespace eventdispatch_test {

using namespace eventlink;
using namespace eventparam;

// One record written alone, viewed in place.
using routinetest::LooseRecord;

// Owns the bytes of one expression token. The view from exp() points into them, so the token has
// to outlive every use of that view.
struct LooseToken {
    std::vector<uint8_t> bytes;
    LooseToken(int type, int number) : bytes(ExpressionWriter().function(type, number).bytes()) {}
    tagEXP exp() { return tagEXP{bytes.data()}; }
};

// The slots checked are those the routine tables fill with a filler (a condition that holds or
// does not, an expression that gives 0), hold empty, or do not reach; a slot that has a routine of
// its own is left to the tests of that routine.
TEST(EventDispatch, ConditionsReachTheirTablesAndFillers) {
    enum Answer { NO, YES, ROUTINE };  // ROUTINE: the slot has a routine of its own, not a filler
    struct Case {
        int type, number;
        Answer trigger, plain;
    };
    // A row is checked once with a trigger and once without. For {-3, -8} only the trigger answer
    // is checked, because the plain slot holds a routine of its own.
    const Case cases[] = {
        {-1, -1, YES, YES},        // always holds
        {-1, -2, NO, NO},          // never holds
        {-1, -15, YES, NO},        // holds as a trigger only
        {-1, -10, NO, NO},         // group start
        {-1, -25, NO, NO},         // an OR marker
        {-3, -4, YES, NO},         // frame: true as a trigger only
        {-3, -8, YES, ROUTINE},
        {-3, -7, NO, NO},
        {-4, -3, ROUTINE, NO},     // timer
        {-6, -9, YES, NO},         // keyboard and mouse
        {-6, -11, YES, NO},
        {-6, -12, YES, NO},
        {-6, -10, NO, NO},
        {-6, -13, NO, NO},         // beyond the table
        {-2, -4, NO, NO},          // sound
        {-2, -10, NO, NO},         // beyond the table
        {-5, -9, NO, NO},          // create objects
        {-7, -1, NO, NO},          // players
        {2, -81, NO, NO},          // a kind's own
        {7, -82, NO, NO},          // beyond the counter's own table
        {3, -81, NO, NO},          // text: no own conditions
        {0, -1, NO, NO},           // empty entries
        {8, -1, NO, NO},
        {20, -1, NO, NO},
        {200, -1, NO, NO},         // beyond the dispatch tables
        {-8, -1, NO, NO},
    };
    // A run built on a null pointer is enough here, as the rows marked ROUTINE, which would run
    // real code on it, are skipped below.
    CRun run(nullptr);
    for (const Case& c : cases) {
        LooseRecord r(condition(c.type, c.number));
        if (c.trigger != ROUTINE) {
            EXPECT_EQ(eventdispatch::callTriggerCondition(r.evt(), &run, nullptr), c.trigger == YES)
                << c.type << " " << c.number;
        }
        if (c.plain != ROUTINE) {
            EXPECT_EQ(eventdispatch::callCondition(r.evt(), &run), c.plain == YES) << c.type << " " << c.number;
        }
    }
}

TEST(EventDispatch, ExpressionsWithoutARoutineGiveZero) {
    const std::pair<int, int> codes[] = {
        {-1, 25}, {-1, 27},  // the system's filler that gives 0
        {-1, 36}, {-1, 55}, {-2, 3}, {-2, 11}, {-7, 2}, {-6, 2}, {2, 0},  // empty slots
        {-3, 19}, {-6, 3}, {7, 85},  // beyond their tables
        {4, 80}, {8, 80}, {20, 0}, {200, 1}, {-9, 0},  // types without tables
    };
    CRun run(nullptr);
    for (auto [type, number] : codes) {
        LooseToken token(type, number);
        run.rh4ExpToken = token.exp();
        // Position 3 instead of 0 shows that the result goes to the current place of the pile, not
        // to a fixed slot.
        run.rh4PosPile = 3;
        // A string is put there first, so a call that leaves the slot untouched fails the type
        // check instead of passing on an old integer.
        run.rh4Results[3]->forceString(u"before");
        eventdispatch::callExpression(&run);
        EXPECT_EQ(run.rh4Results[3]->getType(), CValue::TYPE_INT) << type << " " << number;
        EXPECT_EQ(run.rh4Results[3]->getInt(), 0) << type << " " << number;
    }
}

TEST(EventDispatch, EveryTypeHasItsEntryAndNoOther) {
    for (int type = eventdispatch::FIRST_TYPE; type < eventdispatch::FIRST_TYPE + eventdispatch::NUMBER_OF_TYPES; type++) {
        size_t i = static_cast<size_t>(type - eventdispatch::FIRST_TYPE);
        // Present are the negative types, 2 to 7, 9, and 32 upwards; 0, 1, 8 and 10 to 31 have no
        // table. Type 0 is the one exception, with an expression table alone.
        bool present = type < 0 || (type >= 2 && type <= 9 && type != 8) || type >= 32;
        EXPECT_EQ(eventdispatch::triggerDispatch[i] != nullptr, present) << type;
        EXPECT_EQ(eventdispatch::conditionDispatch[i] != nullptr, present) << type;
        EXPECT_EQ(eventdispatch::actionDispatch[i] != nullptr, present) << type;
        EXPECT_EQ(eventdispatch::expressionDispatch[i] != nullptr, present || type == 0) << type;
    }
}

// An extension object that records what the event program asks of it.
class Probe : public CRunExtension {
public:
    // Plain pointers in order of creation. A probe does not take itself out when it is destroyed,
    // so the list has to be cleared before each frame is built.
    static std::vector<Probe*>& made() {
        static std::vector<Probe*> probes;
        return probes;
    }
    bool answer = false;
    bool answersValue = true;
    int value = 0;
    std::vector<int> conditions, actions, expressions;
    CCndExtension* cndReader = nullptr;
    CActExtension* actReader = nullptr;
    // A member, not a local, because expression() hands out its address and the caller reads it
    // after the return.
    CValue result;

    // Sampled inside the call, because the host's flag is down again once the dispatch returns.
    bool raisedInCall = false;
    bool condition(int num, CCndExtension* cnd) override {
        conditions.push_back(num);
        cndReader = cnd;
        raisedInCall = ho != nullptr && (ho->hoFlags & CObject::HOF_TRUEEVENT) != 0;
        return answer;
    }
    void action(int num, CActExtension* act) override {
        actions.push_back(num);
        actReader = act;
    }
    CValue* expression(int num) override {
        expressions.push_back(num);
        if (!answersValue) return nullptr;
        result.forceInt(value);
        return &result;
    }
};

// Object-info handles: EXT has three instances, EMPTY_EXT is an extension type with none, and
// ACTIVE is an object that hosts no extension.
constexpr int EXT = 7, EMPTY_EXT = 8, ACTIVE = 1;

class ExtensionForwarding : public ::testing::Test {
protected:
    // Declared before the linked run so that it is destroyed after it: members go in reverse
    // order, and the maker stays lent while the frame's objects are torn down.
    std::optional<ScopedExtMaker> lend;
    void SetUp() override {
        Probe::made().clear();
        // The second function gives the condition count, 3: numbers 0 to 2, written in the program
        // as -81 to -83.
        lend.emplace(u"IIF", CExtMaker{[]() -> CRunExtension* {
                                           Probe::made().push_back(new Probe());
                                           return Probe::made().back();
                                       },
                                       []() -> int16_t { return 3; }});
        ASSERT_TRUE(lend->lent());
        LinkFrame f;
        f.types = {{EXT, 32, 0, {}}, {EMPTY_EXT, 33, 0, {}}, {ACTIVE, gvdwriter::objtype::active, SPRITES, {}}};
        f.objects = {{10, EXT, 1, 1, 0, 0, 0}, {11, EXT, 2, 2, 0, 0, 0}, {12, EXT, 3, 3, 0, 0, 0},
                     {13, ACTIVE, 4, 4, 0, 0, 0}};
        f.extensions = {{0, u"IIF", u""}, {1, u"IIF", u""}};
        f.extensionMaxHandles = 2;
        EventProgramWriter w;
        EventRecord negated = condition(32, -83, EXT);
        negated.flags2 = EVFLAG2_NOT;
        // Group 0: own condition 1, then own action 2 and common action 5. In
        // linked->record(group, i) the conditions come first, so the actions here are records 1
        // and 2.
        w.event({condition(32, -82, EXT, {shortValue(14, 3)})},
                {action(32, 82, EXT, {shortValue(14, 9)}), action(32, 5, EXT)});
        w.event({negated});
        w.event({condition(32, -5, EXT)});
        // Group 3 carries three expressions in one action: own number 1, one on the type without
        // instances, and common number 3.
        w.event({condition(-1, -1)}, {action(-1, 3, -1,
                                             {expression(15, 0, w.expression().object(32, 81, EXT)),
                                              expression(15, 0, w.expression().object(33, 80, EMPTY_EXT)),
                                              expression(15, 0, w.expression().object(32, 3, EXT))})});
        linked = std::make_unique<LinkedRun>(f, w);
        ASSERT_NE(linked->run, nullptr);
        run = linked->run;
        prog = linked->prog;
        ASSERT_EQ(Probe::made().size(), 3u);
        for (CObject* ho : linked->objects(EXT)) {
            auto* host = dynamic_cast<CExtension*>(ho);
            ASSERT_NE(host, nullptr);
            // The cast holds because the lent maker creates nothing but probes. Filling both lists
            // in one loop keeps probes[i] and hosts[i] a pair.
            probes.push_back(static_cast<Probe*>(host->ext.get()));
            hosts.push_back(ho);
        }
    }

    // A new evaluation: no type is selected yet.
    void newEvaluation() {
        // A type's selection is stamped with the event count, so raising the count makes earlier
        // selections stale without touching the objects.
        prog->rh2EventCount++;
        prog->rh4ConditionsFalse = false;
    }
    // Sorted by address, because the tests compare which instances are selected, not the order of
    // their chain. Expected lists go through sorted() for the same reason.
    std::vector<CObject*> selection() {
        std::vector<CObject*> out;
        for (CObject* ho = prog->evt_FirstObject(linked->index(EXT)); ho != nullptr; ho = prog->evt_NextObject())
            out.push_back(ho);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<CObject*> sorted(std::vector<CObject*> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    double evaluate(tagEXP token) {
        run->rh4ExpToken = token;
        run->rh4PosPile = 0;
        // 99 is a value no caller expects, so an expression that writes nothing cannot pass for
        // one that gives 0.
        run->rh4Results[0]->forceInt(99);
        eventdispatch::callExpression(run);
        return run->rh4Results[0]->getDouble();
    }

    // Owns the frame; run, prog and the pointers in both lists borrow from it and are valid only
    // while it lives.
    std::unique_ptr<LinkedRun> linked;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;
    std::vector<Probe*> probes;
    std::vector<CObject*> hosts;
};

TEST_F(ExtensionForwarding, ConditionsAskEverySelectedInstanceAndKeepThoseThatHold) {
    struct Case {
        int group;
        std::vector<bool> answers;
        bool holds;
        std::vector<int> kept;  // instances (by position in hosts)
        int number;
    };
    // With answers true, false, true, the plain condition keeps instances 0 and 2 and the negated
    // one keeps 1. When all three answer true, the negated condition keeps none and is false as a
    // whole.
    const Case cases[] = {
        {0, {true, false, true}, true, {0, 2}, 1},
        {1, {true, false, true}, true, {1}, 2},  // negated: keeps those that fail
        {0, {false, false, false}, false, {}, 1},
        {1, {true, true, true}, false, {}, 2},
    };
    for (const Case& c : cases) {
        newEvaluation();
        for (size_t i = 0; i < probes.size(); i++) {
            probes[i]->answer = c.answers[i];
            probes[i]->conditions.clear();
            // Raised beforehand so that the check after the call proves the call lowered it: an
            // untriggered condition must not look triggered to the extension.
            hosts[i]->hoFlags |= CObject::HOF_TRUEEVENT;
        }
        tagEVT cnd = linked->record(c.group, 0);
        EXPECT_EQ(eventdispatch::callCondition(cnd, run), c.holds) << c.group;
        std::vector<CObject*> kept;
        for (int k : c.kept) kept.push_back(hosts[k]);
        EXPECT_EQ(selection(), sorted(kept)) << c.group;
        for (size_t i = 0; i < probes.size(); i++) {
            EXPECT_EQ(probes[i]->conditions, std::vector<int>{c.number}) << c.group;
            EXPECT_EQ(hosts[i]->hoFlags & CObject::HOF_TRUEEVENT, 0) << c.group;
        }
    }
    ASSERT_NE(run->pCndExtension, nullptr);
    EXPECT_EQ(probes[0]->cndReader, run->pCndExtension.get());

    // A common condition number is not the extension's.
    newEvaluation();
    for (Probe* p : probes) p->conditions.clear();
    // The answer is ignored; what matters is that number -5, above -81, is handled without asking
    // a probe.
    eventdispatch::callCondition(linked->record(2, 0), run);
    for (Probe* p : probes) EXPECT_TRUE(p->conditions.empty());
}

TEST_F(ExtensionForwarding, TriggersAskTheTriggeringInstanceOnly) {
    tagEVT cnd = linked->record(0, 0);
    for (bool answer : {true, false}) {
        newEvaluation();
        for (Probe* p : probes) {
            p->answer = answer;
            p->conditions.clear();
        }
        // Lowered first, so finding it set inside the call can only be the work of the dispatch.
        hosts[1]->hoFlags &= ~CObject::HOF_TRUEEVENT;
        EXPECT_EQ(eventdispatch::callTriggerCondition(cnd, run, hosts[1]), answer);
        EXPECT_TRUE(probes[0]->conditions.empty());
        EXPECT_EQ(probes[1]->conditions, std::vector<int>{1});
        EXPECT_TRUE(probes[1]->raisedInCall) << "set while its condition is raised";
        EXPECT_EQ(hosts[1]->hoFlags & CObject::HOF_TRUEEVENT, 0) << "and only then";
        if (answer) { EXPECT_EQ(selection(), std::vector<CObject*>{hosts[1]}); }
    }
    // The condition reader points at the condition's parameters.
    ASSERT_NE(run->pCndExtension, nullptr);
    EXPECT_EQ(run->pCndExtension->pParams[0].p, cnd.firstParam().p);
    // The condition has one parameter; the entry after it is null, which lets an extension tell
    // that there is no second one.
    EXPECT_EQ(run->pCndExtension->pParams[1].p, nullptr);
    // An object that is no extension host answers false.
    EXPECT_FALSE(eventdispatch::callTriggerCondition(cnd, run, linked->objects(ACTIVE)[0]));
}

TEST_F(ExtensionForwarding, ActionsRunOncePerInstanceWithTheActionReader) {
    tagEVT act = linked->record(0, 1);
    tagEVT common = linked->record(0, 2);
    newEvaluation();
    // The test plays the action loop by hand: a new action count and pass 0 start it, and a call
    // raises rh2ActionLoop when instances are left for another pass.
    prog->rh2ActionCount++;
    prog->rh2ActionLoopCount = 0;
    prog->rh2ActionLoop = false;
    prog->rh2ActionOn = true;
    for (tagEVT a : {act, common}) eventdispatch::callAction(a, run);
    // The first pass serves one instance, so three instances take two more. The limit of 10 ends
    // the test if the loop flag never stays down.
    for (int pass = 0; prog->rh2ActionLoop && pass < 10; pass++) {
        // Lowered before the calls, so that each pass has to ask anew for the next one.
        prog->rh2ActionLoop = false;
        prog->rh2ActionLoopCount++;
        for (tagEVT a : {act, common})
            if ((a.evtFlags() & ACTFLAGS_REPEAT) != 0) eventdispatch::callAction(a, run);
    }
    prog->rh2ActionOn = false;
    for (Probe* p : probes) EXPECT_EQ(p->actions, std::vector<int>{2}) << "once each, the common action never";
    ASSERT_NE(run->pActExtension, nullptr);
    EXPECT_EQ(probes[2]->actReader, run->pActExtension.get());
    // The reader still points at the extension's own action although the common one was called
    // after it, so common actions do not go through the reader.
    EXPECT_EQ(run->pActExtension->pEvent.p, act.p);
    EXPECT_EQ(run->pActExtension->pParams[0].p, act.firstParam().p);
}

TEST_F(ExtensionForwarding, ExpressionsReadOneInstanceOrGiveZero) {
    newEvaluation();
    // All hold the same value because the test does not fix which instance answers, only that
    // exactly one is asked.
    for (Probe* p : probes) p->value = 42;
    tagEVT act = linked->record(3, 1);
    tagEXP own = act.param(0).firstToken();
    tagEXP none = act.param(1).firstToken();
    tagEXP common = act.param(2).firstToken();
    EXPECT_EQ(evaluate(own), 42);
    int asked = 0;
    for (Probe* p : probes) {
        asked += static_cast<int>(p->expressions.size());
        if (!p->expressions.empty()) { EXPECT_EQ(p->expressions, std::vector<int>{1}); }
    }
    EXPECT_EQ(asked, 1) << "one instance answers";
    // The probes now return a null pointer, which the dispatch has to turn into 0 in the result
    // slot.
    for (Probe* p : probes) p->answersValue = false;
    EXPECT_EQ(evaluate(own), 0) << "no value";
    EXPECT_EQ(evaluate(none), 0) << "a type without instances";
    // A common expression number is not the extension's.
    for (Probe* p : probes) p->expressions.clear();
    evaluate(common);
    for (Probe* p : probes) EXPECT_TRUE(p->expressions.empty());
}

}  // namespace eventdispatch_test
