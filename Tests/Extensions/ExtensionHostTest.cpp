// The extension host: creation with the data block, handling and its answers, the three redraw
// paths, pause, both destructions, iteration over the frame's objects, expression parameters,
// events raised from the object's own actions, storage by kind and whole-file saving.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CEventProgram.h"
#include "Extensions/ExtensionFixture.h"
#include "Support/LogCapture.h"

namespace exttest {
namespace {

using gvdwriter::extensionBlock;
// Part flags a ProbeType carries in oeFlags. They decide which parts the host is created with, and
// through that which redraw path a changed object takes.
constexpr uint32_t MOVES = gvdwriter::oeflags::movements, SPRITES = gvdwriter::oeflags::sprites;
constexpr uint32_t BACKSAVE = 0x2;

// Builds count placements of one object type, numbered from 10 and spaced by 5 in both position
// fields, so a count of 3 gives 10, 11, 12 at 0, 5, 10. The oi passed has to be the handle of a
// ProbeType given to the same frame.
std::vector<LevelObjectRecord> instances(int count, int oi = 1) {
    std::vector<LevelObjectRecord> out;
    for (int i = 0; i < count; i++) out.push_back({10 + i, oi, 5 * i, 5 * i, 0, 0, 0});
    return out;
}

// Compares whole journal entries, so counting "destroy" leaves "destroy(fast)" out. The journal is
// emptied when a ProbeFrame is built, so counts start with the newest frame unless a test clears
// it later.
size_t countOf(const std::string& call) {
    return static_cast<size_t>(std::count(journal().begin(), journal().end(), call));
}

// The probe settings are one static object that outlives each test. Resetting them on both sides
// keeps answers and read counts from leaking into the next test, and drops callbacks that hold
// references to locals of a finished test body.
class ExtensionHost : public ::testing::Test {
protected:
    void SetUp() override { settings() = ProbeSettings{}; }
    void TearDown() override { settings() = ProbeSettings{}; }
};

// Each case builds a one-object frame and compares what the probe noted inside createRunObject.
// The private value is checked twice: as seen during creation, which shows the host sets it before
// the call, and on the host afterwards.
TEST_F(ExtensionHost, CreationHandsTheDataBlockVersionAndPrivateValue) {
    struct Case {
        const char* what;
        gvdwriter::Bytes section;
        bool unicode;
        bool block;
        int32_t length, version, privateValue;
    };
    // A section of just 20 bytes still supplies version and private value but no file, so
    // blockLength stays at the probe's initial -1. With no section at all, version and private
    // value arrive as 0.
    const Case cases[] = {
        {"no section", {}, false, false, -1, 0, 0},
        {"section of 20 bytes", extensionBlock(5, 9, 77, {}), false, false, -1, 5, 77},
        {"three data bytes", extensionBlock(6, 9, -3, {1, 2, 3}), false, true, 3, 6, -3},
        {"unicode application", extensionBlock(7, 9, 1, {4, 5}), true, true, 2, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be set before the frame is built, because createRunObject runs inside the
        // ProbeFrame constructor.
        settings().blockReads = c.block ? c.length : 0;
        ProbeFrame f({{1, 0, c.section}}, instances(1), programWriter(), c.unicode);
        ASSERT_NE(f.run, nullptr);
        Probe* p = f.probe(0);
        ASSERT_NE(p, nullptr);
        // Stops here if fewer than two calls were noted, since the next checks index the journal
        // directly.
        ASSERT_GE(journal().size(), 2u);
        EXPECT_EQ(journal()[0], "initialize");
        EXPECT_EQ(journal()[1], "create");
        EXPECT_EQ(p->ho, f.host(0));
        EXPECT_EQ(p->rh, f.run);
        EXPECT_EQ(p->hadBlock, c.block);
        EXPECT_EQ(p->blockLength, c.length);
        EXPECT_EQ(p->version, c.version);
        EXPECT_EQ(p->privateAtCreate, c.privateValue);
        EXPECT_EQ(f.host(0)->privateData, c.privateValue);
        if (c.block) {
            EXPECT_EQ(p->blockUnicode, c.unicode);
            // The block handed over starts after the 20 byte header: the section with data {1, 2,
            // 3} is 23 bytes long and the probe reads its last three.
            gvdwriter::Bytes data(c.section.begin() + 20, c.section.end());
            EXPECT_EQ(p->block, data);
        }
    }
}

TEST_F(ExtensionHost, ABlockReadPastItsEndIsLoggedWithTheName) {
    // Two bytes more than the block holds: the reads give 9 and 8, then 0 for each read past the
    // end.
    settings().blockReads = 4;
    // Capturing has to start before the frame exists, because the damaged read is logged during
    // construction.
    LogCapture log;
    ProbeFrame f({{1, 0, extensionBlock(1, 0, 0, {9, 8})}}, instances(1));
    ASSERT_NE(f.probe(0), nullptr);
    EXPECT_EQ(f.probe(0)->block, (std::vector<uint8_t>{9, 8, 0, 0}));
    EXPECT_TRUE(log.contains("Extension data damaged: IIF"));
}

// The answer is treated as two independent bits: 2 stops further handling, 1 asks for a redraw.
// Each case counts calls and redraws separately, so mixing up the bits shows in one count or the
// other.
TEST_F(ExtensionHost, HandleAnswersStopAndRedraw) {
    EXPECT_EQ(CRunExtension().handleRunObject(), CRunExtension::REFLAG_ONESHOT);  // the base's answer
    struct Case {
        int32_t answer;
        int callsInThreeTicks;
        size_t redraws;  // displayRunObject(null) over the frame's life so far
    };
    // Without common data nothing else asks for redraws: the opening tick and three more.
    const Case cases[] = {{0, 3, 0}, {1, 3, 4}, {2, 0, 0}, {3, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        settings().handleAnswer = c.answer;
        ProbeFrame f({{1, 0, {}}}, instances(1));
        Probe* p = f.probe(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->handles, 1);  // the frame's opening tick
        int before = p->handles;
        for (int i = 0; i < 3; i++) f.tick();
        EXPECT_EQ(p->handles - before, c.callsInThreeTicks);
        EXPECT_EQ(countOf("display(null)"), c.redraws);
        EXPECT_EQ(f.host(0)->handleStopped(), (c.answer & 2) != 0);
        // reHandle: called again from the next tick on, until it answers the stop again.
        f.host(0)->reHandle();
        before = p->handles;
        f.tick();
        f.tick();
        // A stopping probe is called on the first of the two ticks, answers the stop again and is
        // skipped on the second, hence 1. The others are called on both.
        EXPECT_EQ(p->handles - before, (c.answer & 2) != 0 ? 1 : 2);
    }
}

// With handling stopped, the probe's own answer can't ask for a redraw, so what is counted comes
// from rcChanged alone. The object's flags pick one of three paths, and the other two must stay
// silent.
TEST_F(ExtensionHost, AChangedObjectIsRedrawnByItsOwnPathWhileHandlingIsStopped) {
    settings().handleAnswer = CRunExtension::REFLAG_ONESHOT;
    struct Case {
        const char* what;
        uint32_t oeFlags;
        int zoneInfos;
        std::vector<int32_t> maskFlags;
        size_t nullDisplays;
    };
    // The sprite path shows as one getZoneInfos call, the level path as one collision mask request
    // with flags -1, and the last path as one displayRunObject with a null renderer.
    const Case cases[] = {
        {"sprite part: the sprite is updated", SPRITES, 1, {}, 0},
        {"drawn into the level: the level is redrawn", MOVES | BACKSAVE, 0, {-1}, 0},
        {"neither: the object draws itself", MOVES, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeFrame f({{1, c.oeFlags, {}}}, instances(1));
        Probe* p = f.probe(0);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(f.host(0)->roc);
        // One tick runs before the baseline is taken, so calls made during start-up are not
        // counted against the handle() call below.
        f.tick();
        int zones = p->zoneInfos;
        p->maskFlags.clear();
        journal().clear();
        f.host(0)->roc->rcChanged = 1;
        // Cleared so that bit 4, tested at the end for the level path, can only have been set by
        // this handle() call.
        f.run->rh3Scrolling = 0;
        f.host(0)->handle();
        EXPECT_EQ(f.host(0)->roc->rcChanged, 0);
        EXPECT_EQ(p->zoneInfos - zones, c.zoneInfos);
        EXPECT_EQ(p->maskFlags, c.maskFlags);
        EXPECT_EQ(countOf("display(null)"), c.nullDisplays);
        if (!c.maskFlags.empty()) { EXPECT_NE(f.run->rh3Scrolling & 4, 0); }
    }
}

// The run counts its pauses, and extensions hear just the change from 0 to 1 and back. With two
// instances each change adds two entries; the second pause and the first resume add none.
TEST_F(ExtensionHost, NestedPausesPauseAndContinueOnce) {
    ProbeFrame f({{1, 0, {}}}, instances(2));
    ASSERT_NE(f.run, nullptr);
    journal().clear();
    f.run->pause();
    f.run->pause();
    f.run->resume();
    EXPECT_EQ(journal(), (std::vector<std::string>{"pause", "pause"}));
    f.run->resume();
    f.run->resume();  // at 0 already: nothing
    EXPECT_EQ(journal(), (std::vector<std::string>{"pause", "pause", "continue", "continue"}));
}

TEST_F(ExtensionHost, DeferredAndFrameEndDestructions) {
    {
        ProbeFrame f({{1, 0, {}}}, instances(2));
        ASSERT_NE(f.run, nullptr);
        journal().clear();
        // Only queues the object. It is destroyed during the following tick, by the call without
        // the fast flag, and the host then leaves the object table.
        f.run->destroy_Add(f.host(0)->hoNumber);
        f.tick();
        EXPECT_EQ(journal(), std::vector<std::string>{"destroy"});
        EXPECT_EQ(f.hosts().size(), 1u);
        // The frame's end kills the rest at once.
        f.run->killRunLoop(0, false);
        EXPECT_EQ(journal(), (std::vector<std::string>{"destroy", "destroy(fast)"}));
    }
    EXPECT_EQ(journal().size(), 2u);  // released once
}

TEST_F(ExtensionHost, ObjectIterationSkipsHolesAndRestarts) {
    ProbeFrame f({{1, 0, {}}}, instances(4));
    ASSERT_EQ(f.hosts().size(), 4u);
    // The hosts are collected before the kills, because hosts() lists what is in the table at the
    // time and the numbers of the middle two are needed.
    std::vector<CExtension*> all = f.hosts();
    f.run->f_KillObject(all[1]->hoNumber, true);
    f.run->f_KillObject(all[2]->hoNumber, true);
    CExtension* h = all[0];
    // The position of the iteration is kept between calls, so the second pass proves
    // getFirstObject rewinds it. Having reached the end, getNextObject goes on answering null
    // instead of wrapping round.
    for (int pass = 0; pass < 2; pass++) {
        std::vector<CObject*> seen;
        for (CObject* o = h->getFirstObject(); o != nullptr; o = h->getNextObject()) seen.push_back(o);
        EXPECT_EQ(seen, (std::vector<CObject*>{all[0], all[3]}));
        EXPECT_EQ(h->getNextObject(), nullptr);
    }
}

// ACT_READ records its expression parameter: the probe's EXP_SUM of (10, 20) plus 5.
EventProgramWriter sumProgram() {
    EventProgramWriter w = programWriter();
    ExpressionWriter e;
    // Extension actions and expressions are numbered from 80 in the event data, and the probe
    // receives the number with 80 taken off. Conditions run downwards from -81, so -(81 + n)
    // reaches the probe as n.
    e.object(KIND, 80 + EXP_SUM, 1).integer(10).separator().integer(20).close().add().integer(5);
    EventRecord always = condition(-1, -1);
    // The flag makes the event's actions run on each tick, so one tick() gives one evaluation of
    // the expression.
    always.flags |= EVFLAGS_ALWAYS;
    w.event({always}, {action(KIND, 80 + ACT_READ, 1, {eventparam::expression(15, 0, e)})});
    return w;
}

TEST_F(ExtensionHost, ExpressionParametersAreReadInOrderAndNotPastTheLast) {
    struct Case {
        int reads;
        std::vector<int32_t> values;
        int32_t result;
    };
    // A third read of two parameters answers 0 and leaves the "+ 5" after the arguments in place.
    const Case cases[] = {{2, {10, 20}, 35}, {3, {10, 20, 0}, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads);
        settings().expReads = c.reads;
        std::vector<int32_t> results;
        // Captures results by reference, so results is declared before the frame and outlives it.
        settings().onAction = [&](CRun* rh, CActExtension* act) { results.push_back(act->getParamExpression(rh, 0)); };
        ProbeFrame f({{1, 0, {}}}, instances(1), sumProgram());
        ASSERT_NE(f.probe(0), nullptr);
        // Drops what the action recorded while the frame was being built, leaving exactly one
        // entry from the tick below.
        results.clear();
        Probe* p = f.probe(0);
        p->readValues.clear();
        f.tick();
        EXPECT_EQ(results, std::vector<int32_t>{c.result});
        EXPECT_EQ(p->reads, c.values);
        // Separate values: the first still holds the first parameter after the later reads.
        ASSERT_GE(p->readValues.size(), 2u);
        // Distinct pointers show that getExpParam does not hand out one reused value. An extension
        // may therefore hold its first parameter while reading the next.
        EXPECT_NE(p->readValues[0], p->readValues[1]);
        EXPECT_EQ(p->firstAfterAll, 10);
    }
}

TEST_F(ExtensionHost, AParameterTheExtensionDoesNotReadIsNotEvaluated) {
    // The second parameter draws a random number: the seed moves only when it is read.
    EventProgramWriter w = programWriter();
    ExpressionWriter e;
    // Builds EXP_SUM(10, Random(100)).
    e.object(KIND, 80 + EXP_SUM, 1).integer(10).separator().function(-1, 1).integer(100).close().close();
    EventRecord always = condition(-1, -1);
    always.flags |= EVFLAGS_ALWAYS;
    w.event({always}, {action(KIND, 80 + ACT_READ, 1, {eventparam::expression(15, 0, e)})});
    for (int reads : {1, 2}) {
        SCOPED_TRACE(reads);
        settings().expReads = reads;
        settings().onAction = [](CRun* rh, CActExtension* act) { act->getParamExpression(rh, 0); };
        ProbeFrame f({{1, 0, {}}}, instances(1), w);
        ASSERT_NE(f.run, nullptr);
        // Taken after construction, since building the frame may already have evaluated the
        // expression and moved the seed.
        uint16_t seed = f.run->rh3Graine;
        f.tick();
        // The seed serves as the witness of evaluation: with one read the Random call must be
        // skipped, with two it must run.
        EXPECT_EQ(f.run->rh3Graine != seed, reads == 2);
        EXPECT_EQ(f.probe(0)->reads.front(), 10);
    }
}

// Unread arguments have to be stepped over without running them, and evaluation must resume right
// after the matching closing parenthesis. The result shows where it resumed, the unchanged random
// seed that nothing was run on the way.
TEST_F(ExtensionHost, ArgumentsLeftUnreadArePassedUnevaluatedAndTheRestApplies) {
    // Random(100), an expression of the object and parentheses inside arguments, then "+ 5".
    auto random = [](ExpressionWriter& e) -> ExpressionWriter& { return e.function(-1, 1).integer(100).close(); };
    // Builds EXP_SUM(10, Random(100), EXP_SUM(1, 2), (3 + 4), -Random(100)) + 5. The inner closing
    // parentheses and separators must not be taken for those of the outer call.
    auto nested = [&](int oi) {
        ExpressionWriter e;
        e.object(KIND, 80 + EXP_SUM, oi).integer(10).separator();
        random(e).separator().object(KIND, 80 + EXP_SUM, 1).integer(1).separator().integer(2).close();
        e.separator().open().integer(3).add().integer(4).close().separator().sub();
        random(e).close().add().integer(5);
        return e;
    };
    ExpressionWriter noArguments;
    // EXP_SUM without an argument list, followed directly by "+ 5": a read here must answer 0 and
    // leave the addition alone.
    noArguments.object(KIND, 80 + EXP_SUM, 1).add().integer(5);
    ExpressionWriter twoArguments;
    twoArguments.object(KIND, 80 + EXP_SUM, 1).integer(10).separator().integer(20).close().add().integer(5);
    struct Case {
        const char* what;
        ExpressionWriter e;
        int reads;
        int32_t result;
    };
    // The nested cases read at most the first argument, 10, because reading further would reach
    // Random and move the seed. In the last case no object exists to ask, so the call counts as 0
    // and its arguments are still skipped, leaving 5.
    const Case cases[] = {
        {"none read of two", twoArguments, 0, 5},
        {"one read of two", twoArguments, 1, 15},
        {"three read of two", twoArguments, 3, 35},
        {"one read of none", noArguments, 1, 5},
        {"none read of nested ones", nested(1), 0, 5},
        {"one read of nested ones", nested(1), 1, 15},
        {"a type without instances", nested(2), 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        EventRecord always = condition(-1, -1);
        always.flags |= EVFLAGS_ALWAYS;
        w.event({always}, {action(KIND, 80 + ACT_READ, 1, {eventparam::expression(15, 0, c.e)})});
        settings().expReads = c.reads;
        std::vector<int32_t> results;
        settings().onAction = [&](CRun* rh, CActExtension* act) { results.push_back(act->getParamExpression(rh, 0)); };
        // Type 2 is defined but not placed, since instances(1) refers to type 1. That is what
        // nested(2) addresses.
        ProbeFrame f({{1, 0, {}}, {2, 0, {}}}, instances(1), w);
        ASSERT_NE(f.run, nullptr);
        results.clear();
        uint16_t seed = f.run->rh3Graine;
        f.tick();
        EXPECT_EQ(results, std::vector<int32_t>{c.result});
        EXPECT_EQ(f.run->rh3Graine, seed);
    }
}

TEST_F(ExtensionHost, AnActionReadsItsOwnParametersAfterRaisingAndTheRaisedBitEndsWithTheRaise) {
    // The raising action reads its tag before and after the raise; the raised event's condition and
    // action have parameters of their own.
    std::vector<int32_t> tags;
    // Stays null while the frame is built, so the callback returns early and nothing is raised
    // until the host is known.
    CExtension* host = nullptr;
    settings().onAction = [&](CRun* rh, CActExtension* act) {
        int32_t tag = act->getParamExpression(rh, 0);
        tags.push_back(tag);
        // Tag 3 comes from the raised event's own action and must not raise again, otherwise the
        // raise would recurse.
        if (tag != 1 || host == nullptr) return;
        host->generateEvent(CND_RAISED, 0);
        // The raised event has moved the run on to other parameters by now. This read must still
        // find the 1 of the raising action, not the 3 of the nested one.
        tags.push_back(act->getParamExpression(rh, 0));
    };
    auto expression = [](int v) { return eventparam::expression(15, 0, ExpressionWriter().integer(v)); };
    EventProgramWriter w = programWriter();
    EventRecord always = condition(-1, -1);
    always.flags |= EVFLAGS_ALWAYS;
    w.event({always}, {action(KIND, 80 + ACT_READ, 1, {expression(1)})});
    w.event({condition(KIND, -(81 + CND_RAISED), 1, {expression(7), expression(8)})},
            {action(KIND, 80 + ACT_READ, 1, {expression(3)})});
    ProbeFrame f({{1, 0, {}}}, instances(1), w);
    host = f.host(0);
    ASSERT_NE(host, nullptr);
    tags.clear();
    // After the tick the event count is one higher, so loop - 1 matches neither count. The last
    // check then depends on the raised bit alone, which must be clear.
    int32_t loop = host->getEventCount();
    f.tick();
    EXPECT_EQ(tags, (std::vector<int32_t>{1, 3, 1}));  // the raised event ran: the bit was set in it
    EXPECT_EQ(host->hoFlags & CObject::HOF_TRUEEVENT, 0);
    EXPECT_FALSE(host->eventHoldsNow(loop - 1));
}

TEST_F(ExtensionHost, ARaiseFromAnActionRunsAtOnceAndTheActionListGoesOnAsItWas) {
    struct Seen {
        int32_t tag;
        bool actionOn;
        int64_t actionCount;
    };
    std::vector<Seen> seen;
    // Each tagged action notes its tag together with the program's action state at that moment, so
    // the state before, during and after the raise can be compared.
    settings().onAction = [&](CRun* rh, CActExtension* act) {
        seen.push_back({act->getParamExpression(rh, 0), rh->rhEvtProg->rh2ActionOn, rh->rhEvtProg->rh2ActionCount});
    };
    EventProgramWriter w = programWriter();
    auto tagged = [](int tag) {
        return action(KIND, 80 + ACT_READ, 1, {eventparam::expression(15, 0, ExpressionWriter().integer(tag))});
    };
    EventRecord always = condition(-1, -1);
    always.flags |= EVFLAGS_ALWAYS;
    // The raise sits between two tagged actions. A raise that was merely queued would give the
    // tags 1, 2, 3; running it at once gives 1, 3, 2.
    w.event({always}, {tagged(1), action(KIND, 80 + ACT_RAISE, 1), tagged(2)});
    w.event({condition(KIND, -(81 + CND_RAISED), 1)}, {tagged(3)});
    ProbeFrame f({{1, 0, {}}}, instances(1), w);
    ASSERT_NE(f.run, nullptr);
    seen.clear();
    f.tick();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].tag, 1);
    EXPECT_EQ(seen[1].tag, 3);  // the raised event ran inside the action
    EXPECT_EQ(seen[2].tag, 2);
    EXPECT_TRUE(seen[0].actionOn);
    EXPECT_TRUE(seen[2].actionOn);  // given back once the raised event ended
    // The stamp stays where the raised event's actions took it, so no later run reuses theirs.
    EXPECT_GT(seen[2].actionCount, seen[0].actionCount);
}

// The condition is evaluated once per nested raise, so raisedSeen measures the depth reached. It
// has to equal the limit on both ticks.
TEST_F(ExtensionHost, RaisesNestedWithoutEndStopAtTheLimitWithOneLogLine) {
    // The raised event calls the action that raises it again.
    EventProgramWriter w = programWriter();
    EventRecord always = condition(-1, -1);
    always.flags |= EVFLAGS_ALWAYS;
    w.event({always}, {action(KIND, 80 + ACT_RAISE, 1)});
    w.event({condition(KIND, -(81 + CND_RAISED), 1)}, {action(KIND, 80 + ACT_RAISE, 1)});
    // Created before the frame so that raises during construction are covered too: the message may
    // appear once over the whole run, not once per tick.
    LogCapture log;
    ProbeFrame f({{1, 0, {}}}, instances(1), w);
    ASSERT_NE(f.probe(0), nullptr);
    Probe* p = f.probe(0);
    for (int i = 0; i < 2; i++) {
        p->raisedSeen = 0;
        f.tick();
        EXPECT_EQ(p->raisedSeen, CRun::MAX_FASTLOOP_DEPTH);
        // The depth must return to 0 when the nest unwinds; a remainder would shorten the chain on
        // the next tick.
        EXPECT_EQ(f.run->rh4RaiseDepth, 0);
    }
    auto lines = std::count_if(log.lines.begin(), log.lines.end(),
                               [](const std::string& l) { return l.find("nested too deeply") != std::string::npos; });
    EXPECT_EQ(lines, 1);
}

TEST_F(ExtensionHost, EventsHoldWhileRaisedOrInTheLoopTheyHappened) {
    ProbeFrame f({{1, 0, {}}}, instances(1));
    CExtension* h = f.host(0);
    ASSERT_NE(h, nullptr);
    int32_t now = h->getEventCount();
    // With the raised bit cleared, the answer rests on the comparison with the current event count
    // alone.
    h->hoFlags &= ~CObject::HOF_TRUEEVENT;
    EXPECT_TRUE(h->eventHoldsNow(now));
    f.tick();
    EXPECT_EQ(h->getEventCount(), now + 1);
    EXPECT_FALSE(h->eventHoldsNow(now));
    // Sets the bit by hand, which makes even an outdated count hold.
    h->hoFlags |= CObject::HOF_TRUEEVENT;
    EXPECT_TRUE(h->eventHoldsNow(now));
}

TEST_F(ExtensionHost, ServicesOnOtherObjects) {
    ProbeFrame f({{1, MOVES, {}}}, instances(2));
    ASSERT_EQ(f.hosts().size(), 2u);
    CExtension* a = f.host(0);
    CExtension* b = f.host(1);
    // No extension movement: nothing is called and the answer is 0.
    EXPECT_EQ(a->callMovement(b, 1, 2.5), 0.0);
    // A null object is accepted and gives the same 0 as an object whose movement is not an
    // extension.
    EXPECT_EQ(a->callMovement(nullptr, 1, 2.5), 0.0);
    // Another host's expression with the parameter in its private data.
    CValue* v = a->callExpression(b, 3, 41);  // the probe answers nothing for 3
    EXPECT_EQ(v, nullptr);
    // The parameter was stored on b, the host being asked, and can still be read after the call
    // although the expression answered nothing.
    EXPECT_EQ(b->getExpressionParam(), 41);
    EXPECT_EQ(a->callExpression(nullptr, 0, 1), nullptr);
    EXPECT_EQ(a->description(), u"Probe");
    EXPECT_EQ(a->ext->description(), u"Probe");
    EXPECT_EQ(a->getApplication(), f.app.get());
    EXPECT_EQ(a->getImage(1), nullptr);  // no image bank entry
    // Outside its own expression an object reads no parameter.
    CValue* outside = a->getExpParam();
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->getInt(), 0);
}

// Two empty classes that differ in nothing but their type, so a lookup can tell them apart only by
// checking the type as well as the id.
class RecordA : public CExtStorage {};
class RecordB : public CExtStorage {};

TEST_F(ExtensionHost, StorageAnswersOnlyARecordOfTheAskedKind) {
    ProbeFrame f({{1, 0, {}}}, instances(1));
    CRun& run = *f.run;
    auto a = std::make_unique<RecordA>();
    // Ownership moves into the storage with addStorage, so the raw pointer is kept to compare
    // identities afterwards.
    RecordA* kept = a.get();
    EXPECT_EQ(run.addStorage(std::move(a), 0x4743434E), kept);
    // A foreign record under the asked id is not handed out.
    EXPECT_EQ(run.getStorage<RecordB>(0x4743434E), nullptr);
    EXPECT_EQ(run.getStorage<RecordA>(0x4743434E), kept);
    auto b = std::make_unique<RecordB>();
    RecordB* other = b.get();
    EXPECT_EQ(run.addStorage(std::move(b), 0x4743434E), other);  // another kind: kept beside it
    EXPECT_EQ(run.getStorage<RecordB>(0x4743434E), other);
    // The new record is discarded and the stored one returned, so callers have to use the returned
    // pointer. The storage ends with two records, one per kind.
    EXPECT_EQ(run.addStorage(std::make_unique<RecordA>(), 0x4743434E), kept);  // same kind: the first stays
    EXPECT_EQ(f.app->extensionStorage.size(), 2u);
}

TEST_F(ExtensionHost, FilesAreSavedWholeUnderTheWritingPathOnly) {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // creates.
    char pattern[] = "/tmp/gvd-ext-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path folder(pattern);
    ProbeFrame f({{1, 0, {}}}, instances(1));
    ASSERT_NE(f.host(0), nullptr);
    // Points the writing path at the fresh folder, so the files saved below land there and the
    // folder listing can be compared exactly.
    f.app->folders.documents = folder.string();
    // Five bytes without a terminator: the length comes from the array, and the file must hold
    // exactly those five.
    const uint8_t bytes[] = {'s', 'a', 'v', 'e', 'd'};
    EXPECT_TRUE(f.host(0)->saveFile(u"slot.dat", bytes));
    std::ifstream in(folder / "slot.dat", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "saved");
    // A name that leaves the folder gives no path: nothing is written.
    EXPECT_FALSE(f.host(0)->saveFile(u"../escaped.dat", bytes));
    // Looks in the parent folder, where "../escaped.dat" would have landed, so the refusal is
    // checked on disk as well as by the answer.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escaped.dat"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"slot.dat"});  // no temporary left behind
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace exttest
