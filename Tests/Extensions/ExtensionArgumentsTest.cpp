// Extension expressions read and pass their arguments by their kind's counts, whichever ending
// tokens the data file separates and closes them with: inside larger expressions, nested in each
// other and in system functions, with parentheses and unary minus in them, read in part or not at
// all, with no instance of the type, and for a kind the engine does not host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "Extensions/ExtensionFixture.h"
#include "Support/LogCapture.h"

namespace extarguments_test {
namespace {

using namespace exttest;

constexpr int HOSTED = 32, UNHOSTED = 33;
constexpr int LIVE = 1, ABSENT = 2, FOREIGN = 3;  // object-info handles: an instance, none, an unhosted kind

// Expressions: 0 one argument (answers it + 1), 1 two (10a + b), 2 three (100a + 10b + c), 3 none
// (7), 4 two of which it reads the first (a), 5 two it does not read, 6 one it does not read, 7 one
// read after evaluating a parameter of its own (10 times that parameter, 2 * 3, plus the argument);
// 8, whose count the kind does not give, reads two (10a + b; a missing one reads 0).
// Action 0 records its expression parameter.
std::vector<int32_t>& recorded() {
    static std::vector<int32_t> values;
    return values;
}
class Counted : public CRunExtension {
public:
    CValue* expression(int32_t num) override {
        auto arg = [&] {
            CValue* v = ho->getExpParam();
            return v != nullptr ? v->getInt() : -999;
        };
        switch (num) {
            case 0: return rh->getTempValue(arg() + 1);
            case 1: {
                const int32_t a = arg(), b = arg();
                return rh->getTempValue(10 * a + b);
            }
            case 2: {
                const int32_t a = arg(), b = arg(), c = arg();
                return rh->getTempValue(100 * a + 10 * b + c);
            }
            case 3: return rh->getTempValue(7);
            case 8: {
                const int32_t a = ho->getExpParam()->getInt(), b = ho->getExpParam()->getInt();
                return rh->getTempValue(10 * a + b);
            }
            case 4: return rh->getTempValue(arg());
            case 7: {
                // Another expression evaluated while this one is under way.
                static const std::vector<uint8_t> own = [] {
                    ExpressionWriter e;
                    e.integer(2).mul().integer(3);
                    const EventParam p = eventparam::expression(15, 0, e);
                    DataWriter w;
                    w.i16(static_cast<int16_t>(4 + p.data.size())).i16(static_cast<int16_t>(p.code)).raw(p.data);
                    return w.bytes;
                }();
                const tagEXP cursor = rh->rh4ExpToken;
                const int32_t inner = rh->get_EventExpressionInt(tagEVP{const_cast<uint8_t*>(own.data())});
                rh->rh4ExpToken = cursor;
                return rh->getTempValue(10 * inner + arg());
            }
            default: return nullptr;
        }
    }
    void action(int32_t num, CActExtension* act) override {
        if (num == 0) recorded().push_back(act->getParamExpression(rh, 0));
    }
};
constexpr const char* COUNTS = "12302211";

// The ending assignments: this engine's own, the two codes swapped, two negative codes.
struct Assignment {
    const char* name;
    ExpressionEndings endings;
};
// Also codes whose low half is not 0, positive and negative: object types in operand position.
const Assignment ASSIGNMENTS[] = {{"usual", ExpressionEndings::usual()},
                                  {"swapped", ExpressionEndings::swapped()},
                                  {"negative", ExpressionEndings::negative()},
                                  {"with a low half", {0x00140005, 0x00160007}},
                                  {"negative with a low half", {-0x00020001, -0x00010001}}};

// Writes calls: an extension's expression n of an object-info, or a system function, with arguments.
using Build = std::function<void(ExpressionWriter&)>;
Build call(int type, int oi, int n, std::vector<Build> args) {
    return [=](ExpressionWriter& e) {
        if (type >= HOSTED)
            e.object(type, 80 + n, oi);
        else
            e.function(type, n);
        for (size_t i = 0; i < args.size(); i++) {
            if (i > 0) e.separator();
            args[i](e);
        }
        if (!args.empty()) e.close();
    };
}
Build ext(int n, std::vector<Build> args) { return call(HOSTED, LIVE, n, std::move(args)); }
Build absent(int n, std::vector<Build> args) { return call(HOSTED, ABSENT, n, std::move(args)); }
Build foreign(int n, std::vector<Build> args) { return call(UNHOSTED, FOREIGN, n, std::move(args)); }
Build sys(int n, std::vector<Build> args) { return call(-1, 0, n, std::move(args)); }
Build num(int32_t v) {
    return [=](ExpressionWriter& e) {
        if (v < 0) e.sub();
        e.integer(v < 0 ? -v : v);
    };
}
// Tokens in a row: operands, operators ("+", "*", "-"), parentheses ("(", ")").
Build seq(std::vector<std::variant<Build, const char*>> parts) {
    return [=](ExpressionWriter& e) {
        for (const auto& p : parts) {
            if (const Build* b = std::get_if<Build>(&p)) {
                (*b)(e);
                continue;
            }
            const std::string t = std::get<const char*>(p);
            if (t == "+") e.add();
            if (t == "*") e.mul();
            if (t == "-") e.sub();
            if (t == "(") e.open();
            if (t == ")") e.close();
        }
    };
}
constexpr int MAX = 41, RANDOM = 1;

// Plays one frame whose every-tick event records each expression; the frame has one instance of
// the hosted kind, a second hosted type without instances and a type of a kind the engine does not
// host.
// `later`: expressions of a second frame, which is not played.
// `compared`: expressions each compared for equality with a value by a condition whose action
// records that value.
// `ticks`: the ticks played, each recording every expression again.
std::vector<int32_t> play(const std::vector<Build>& expressions, const std::vector<Build>& later = {},
                          const std::vector<std::pair<Build, int32_t>>& compared = {}, int ticks = 1) {
    ScopedExtMaker lend(NAME, CExtMaker::of<Counted>(COUNTS));
    AppDescription d = plainApplication(later.empty() ? 1 : 2, false);
    std::vector<gvdwriter::ObjectInfo> infos;
    for (auto [handle, type] : {std::pair{LIVE, HOSTED}, {ABSENT, HOSTED}, {FOREIGN, UNHOSTED}}) {
        gvdwriter::ObjectDefinition def;
        def.flags2 = 0x8;
        infos.push_back({handle, type, 0, 0, 0, u"Kind", def.bytes()});
    }
    DataWriter w;
    gvdwriter::writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, NAME, u"", std::nullopt, 0}, {1, u"NotAKind", u"", std::nullopt, 0}};
    d.extensionMaxHandles = 2;
    d.frames[0].levelObjects = {{10, LIVE, 0, 0, 0, 0, 0}};
    auto events = [&compared](const std::vector<Build>& all) {
        EventProgramWriter program = programWriter();
        std::vector<EventRecord> actions;
        for (const Build& b : all) {
            ExpressionWriter e;
            b(e);
            actions.push_back(action(HOSTED, 80, LIVE, {eventparam::expression(15, 0, e)}));
        }
        EventRecord always = condition(-1, -1);
        always.flags |= EVFLAGS_ALWAYS;
        program.event({always}, actions);
        for (const auto& [b, value] : compared) {
            ExpressionWriter e, v;
            b(e);
            v.integer(value);
            EventRecord equal = condition(-1, -3, -1, {eventparam::expression(22, 0, e), eventparam::expression(22, 0, v)});
            equal.flags |= EVFLAGS_ALWAYS;
            program.event({equal}, {action(HOSTED, 80, LIVE, {eventparam::expression(15, 0, v)})});
        }
        return program.body();
    };
    d.frames[0].events = events(expressions);
    if (!later.empty()) {
        d.frames[1].levelObjects = {{10, LIVE, 0, 0, 0, 0, 0}};
        d.frames[1].events = events(later);
    }
    std::unique_ptr<CRunApp> app;
    ManualRunClock clock{1000};
    CRun* run = startedOnClock(app, writeApplication(d), clock);
    recorded().clear();
    if (run == nullptr) return {};
    for (int i = 0; i < ticks; i++) {
        clock.advance(20);
        run->doRunLoop();
    }
    return recorded();
}

struct Row {
    const char* what;
    Build expression;
    int32_t value;
};

TEST(ExtensionArguments, ReadAndPassedByCountWhateverTheEndingTokens) {
    const Row rows[] = {
        {"1000 + two + 100", seq({num(1000), "+", ext(1, {num(3), num(4)}), "+", num(100)}), 1134},
        {"two * two", seq({ext(1, {num(3), num(4)}), "*", ext(1, {num(1), num(2)})}), 408},
        {"one + 100", seq({ext(0, {num(5)}), "+", num(100)}), 106},
        {"1000 + three + 100", seq({num(1000), "+", ext(2, {num(1), num(2), num(3)}), "+", num(100)}), 1223},
        {"none + 5", seq({ext(3, {}), "+", num(5)}), 12},
        {"none - 5", seq({ext(3, {}), "-", num(5)}), 2},
        {"nested calls", seq({ext(1, {num(7), ext(1, {num(-1), num(3)})}), "+", num(5)}), 68},
        {"a system function inside", seq({ext(1, {sys(MAX, {num(2), num(9)}), num(1)}), "+", num(1)}), 92},
        {"inside a system function", seq({sys(MAX, {ext(1, {num(3), num(4)}), num(5)}), "+", num(1)}), 35},
        {"parentheses in arguments",
         seq({ext(1, {seq({"(", num(1), "+", num(2), ")"}), seq({"(", num(3), "*", "(", num(1), "+", num(1), ")", ")"})}),
              "+", num(1)}),
         37},
        {"minus starting read ones", seq({ext(1, {num(-2), num(-3)}), "+", num(100)}), 77},
        {"minus starting unread ones", seq({ext(5, {num(-1), num(2)}), "+", num(5)}), 5},
        {"one unread minus", seq({ext(6, {num(-1)}), "+", num(5)}), 5},
        {"nested unread minus", seq({ext(5, {num(7), ext(6, {num(-1)})}), "+", num(5)}), 5},
        {"fewer read than counted", seq({ext(4, {num(6), sys(RANDOM, {num(-100)})}), "+", num(5)}), 11},
        {"fewer read, a minus unread", seq({ext(4, {num(4), num(-1)}), "+", num(5)}), 9},
        {"no instance", seq({num(1000), "+", absent(2, {num(1), num(-2), sys(MAX, {num(3), num(4)})}), "+", num(100)}),
         1100},
        {"no instance, nested", seq({absent(1, {num(-7), ext(1, {num(-1), num(3)})}), "+", num(5)}), 5},
        {"unhosted", seq({foreign(0, {num(-1), num(2)}), "+", num(5)}), 5},
        {"unhosted, nested", seq({num(1000), "+", foreign(0, {num(3), foreign(1, {num(-4)})}), "*", num(2), "+", num(100)}),
         1100},
        {"unhosted without arguments", seq({foreign(2, {}), "-", num(5)}), -5},
        {"inside an unhosted one", seq({foreign(0, {ext(1, {num(-1), num(3)}), sys(MAX, {num(1), num(2)})}), "+", num(5)}),
         5},
        {"unhosted before a subtraction",
         seq({num(1000), "+", num(2), "*", "(", foreign(2, {}), "-", num(5), ")", "+", num(100)}), 1090},
        {"unhosted before a subtraction in an argument", ext(1, {seq({foreign(2, {}), "-", num(5)}), num(3)}), -47},
        {"unhosted before a subtraction in a system function", sys(MAX, {seq({foreign(2, {}), "-", num(5)}), num(-9)}),
         -5},
        {"unhosted taking a negative argument", seq({"(", foreign(2, {num(-5)}), "-", num(5), ")", "+", num(1)}), -4},
        {"a chain of unhosted ones", [](ExpressionWriter& e) {
             e.integer(1000).add().open();
             for (int i = 0; i < 48; i++) e.object(UNHOSTED, 80, FOREIGN).sub();
             e.integer(5).close();
         }, 995},
        {"unhosted taking a negative argument, then another", seq({foreign(0, {foreign(1, {num(-3)}), num(2)}), "-", num(1)}),
         -1},
        // Two calls before a subtraction, one closing for them: only the second can take it, as
        // the counted call needs its separator.
        {"the second of two unhosted ones taking a negative argument",
         ext(1, {seq({foreign(2, {}), "-", num(5)}), foreign(3, {num(-3)})}), -50},
        // Only the first can: the second's closing would leave the counted call a separator too many.
        {"the first of two unhosted ones taking arguments",
         ext(1, {foreign(2, {num(-5), seq({foreign(3, {}), "-", num(3)})}), num(2)}), 2},
        // Both readings are allowed: the later call takes them.
        {"either of two unhosted ones", seq({"(", foreign(2, {}), "-", num(5), "+", num(100), "*", foreign(3, {num(-3)}), ")", "+", num(1)}),
         -4},
        {"a separator telling an unhosted one takes arguments", seq({ext(0, {seq({foreign(0, {num(-1), num(2)}), "-", num(5)})})}),
         -4},
        {"unhosted before a subtraction at the end", seq({num(1000), "+", num(2), "*", foreign(2, {}), "-", num(5)}), 995},
        {"unhosted taking a negative argument at the end", seq({num(1000), "+", foreign(2, {num(-5)})}), 1000},
        {"a counted call inside an unhosted one inside a counted one",
         ext(1, {seq({foreign(0, {num(-1), ext(1, {num(-2), num(3)})}), "-", num(2)}), num(4)}), -16},
        {"another expression evaluated inside an argument",
         seq({ext(7, {num(2)}), "+", "(", foreign(2, {num(-5)}), "-", num(1), ")"}), 61},
        {"a chain of 480 unhosted ones", [](ExpressionWriter& e) {
             e.integer(1000).add().open();
             for (int i = 0; i < 480; i++) e.object(UNHOSTED, 80, FOREIGN).sub();
             e.integer(5).close();
         }, 995},
        {"a chain of 480 unhosted ones, the last taking a negative argument", [](ExpressionWriter& e) {
             e.integer(1000).add().open();
             for (int i = 0; i < 480; i++) e.object(UNHOSTED, 80, FOREIGN).sub();
             e.integer(5).close().close().add().integer(1);
         }, 1001},
    };
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        std::vector<Build> all;
        for (const Row& r : rows) all.push_back(r.expression);
        const std::vector<int32_t> values = play(all);
        ASSERT_EQ(values.size(), std::size(rows));
        for (size_t i = 0; i < values.size(); i++) EXPECT_EQ(values[i], rows[i].value) << rows[i].what;
    }
}

TEST(ExtensionArguments, ReadingsFoundOnlyAfterManyTriesAreFound) {
    // Calls without a count that each take a negative argument, side by side and nested: the
    // closing of each is met only after the reading before it was found wrong. And pairs of calls
    // of which either may take arguments, where the reading chosen is found only after those of
    // the pairs after it were tried.
    auto summed = [](int n) {
        return [=](ExpressionWriter& e) {
            e.integer(1);
            for (int i = 0; i < n; i++) e.add().object(UNHOSTED, 82, FOREIGN).sub().integer(1).close();
        };
    };
    auto nested = [](int n) {
        return [=](ExpressionWriter& e) {
            e.integer(1).add();
            for (int i = 0; i < n; i++) e.object(UNHOSTED, 82, FOREIGN).sub();
            e.integer(1);
            for (int i = 0; i < n; i++) e.close();
        };
    };
    // Two-argument P(U - U - 1), 7 + U - U - 1) + U - U - 1) + ... ), 9): the first allowed
    // reading is P(U - U(-1), 7 + U - U - 1) + U - U(-1) + ... + U(-U(-1) + U(-U(-1))), 9), which
    // is 10 * 0 + 7 - 1.
    auto pairs = [](int n) {
        return [=](ExpressionWriter& e) {
            e.object(HOSTED, 81, LIVE);
            for (int i = 0; i < n; i++) {
                if (i == 1) e.separator().integer(7).add();
                if (i > 1) e.add();
                e.object(UNHOSTED, 82, FOREIGN).sub().object(UNHOSTED, 83, FOREIGN).sub().integer(1).close();
            }
            e.close().separator().integer(9).close();
        };
    };
    const Row rows[] = {
        {"8 side by side", summed(8), 1},     {"40 side by side", summed(40), 1},   {"200 side by side", summed(200), 1},
        {"8 nested", nested(8), 1},           {"40 nested", nested(40), 1},         {"150 nested", nested(150), 1},
        {"4 pairs", pairs(4), 6},             {"14 pairs", pairs(14), 6},           {"100 pairs", pairs(100), 6},
    };
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        std::vector<Build> all = {ext(1, {num(3), num(4)})};  // tells the file's endings
        for (const Row& r : rows) all.push_back(r.expression);
        const std::vector<int32_t> values = play(all);
        ASSERT_EQ(values.size(), std::size(rows) + 1);
        for (size_t i = 0; i < std::size(rows); i++) EXPECT_EQ(values[i + 1], rows[i].value) << rows[i].what;
    }
}

TEST(ExtensionArguments, ACallWithoutACountReadsTheSameInAConditionsParameter) {
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        // The counted call tells the file's endings.
        EXPECT_EQ(play({ext(1, {num(3), num(4)})}, {},
                       {{seq({num(1000), "+", num(2), "*", "(", foreign(2, {}), "-", num(5), ")", "+", num(100)}), 1090},
                        {ext(1, {seq({foreign(2, {}), "-", num(5)}), foreign(3, {num(-3)})}), -50},
                        {seq({foreign(2, {num(-5)}), "+", num(3)}), 3}}),
                  (std::vector<int32_t>{34, 1090, -50, 3}));
    }
}

TEST(ExtensionArguments, TheEndingsAreLearnedOnlyWhereCertainAndFromEveryFrame) {
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        // The parenthesis around an unhosted call teaches nothing: its separator is not a closing.
        EXPECT_EQ(play({seq({"(", foreign(0, {num(5), num(-6), num(7)}), ")"}), ext(1, {num(3), num(4)}),
                        seq({num(1000), "+", foreign(0, {num(1), num(2)}), "+", num(100)})}),
                  (std::vector<int32_t>{0, 34, 1100}));
        // The first frame holds no construct of certain ending; the second does.
        LogCapture log;
        EXPECT_EQ(play({seq({foreign(0, {num(3), num(-4)}), "+", num(5)})}, {ext(1, {num(3), num(4)})}),
                  std::vector<int32_t>{5});
        EXPECT_FALSE(log.contains("does not tell which token closes"));
    }
}

TEST(ExtensionArguments, EveryRegistryRowCountsEveryExpressionOfItsKind) {
    // The number of expressions of each kind built into the engine, written out by hand from each
    // kind's list of expressions (not taken from the rows): a row whose counts stop short leaves the
    // last expressions to the reading without a count, and one that runs long counts expressions
    // the kind does not have.
    const std::map<std::u16string, size_t> expressions = {
        {u"jxarray", 14}, {u"jxclock", 22}, {u"parser", 42},
        {u"parse", 42}, {u"Layer", 26}, {u"DeadReckoning", 16}, {u"quandrel-movement-controller", 75},
        {u"InAndOutController", 0}, {u"Easing", 16}, {u"jxdirect", 5}, {u"AdvDir", 13},
        {u"MoveIt", 12}, {u"MoveSafely2", 6}, {u"ObjectMover", 2}, {u"Platform", 13},
        {u"ActiveBackdrop", 3}, {u"CalcRect", 2}, {u"jxhisc", 4}, {u"jxini", 6},
        {u"CreateByName", 1}, {u"IIF", 16}, {u"jxrandom", 10}, {u"MTRandom", 6},
        {u"StringTokenizer", 5}, {u"ForEach", 4}, {u"JxBoxA", 37}, {u"JxBoxB", 37},
        {u"get", 2}, {u"iOS", 8}, {u"iOSGetDevice", 1}, {u"RateMe", 0},
        {u"Accelerometer", 10}, {u"Location", 8}, {u"MultipleTouch", 12}, {u"Inventory", 15},
        {u"WargameMap", 20}, {u"Flocking", 25}, {u"AdvGameBoard", 45}, {u"AdvPathMov", 21},
        {u"GameCenterConnect", 5}, {u"GameCenterLeaderboard", 7}, {u"GameCenterAchievements", 7}, {u"GameCenterAchievement", 5},
        {u"GameCenterMultiplayer", 4}, {u"JoystickControl", 6}, {u"jxinput", 3}, {u"jxwctrl", 15},
        {u"iOSButton", 1}, {u"iOSSingleEdit", 1}, {u"iOSMultipleEdit", 1}, {u"jxlist", 18},
        {u"jxpica", 15}, {u"Capture", 1}, {u"Camera", 0}, {u"iOSVideo", 4},
        {u"jxbutton", 6}, {u"jxedit", 11}};
    for (const CExtRegistration& row : extensionRegistry()) {
        const std::u16string name = row.name;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const auto kind = expressions.find(name);
        ASSERT_NE(kind, expressions.end());
        EXPECT_EQ(row.maker.expressionArguments.size(), kind->second);
        for (char digit : row.maker.expressionArguments) EXPECT_TRUE(digit >= '0' && digit <= '9');
    }
    EXPECT_EQ(extensionRegistry().size(), expressions.size());
}

TEST(ExtensionArguments, CallsCutShortByTheExpressionsEndReadAndPassNothingPastIt) {
    // Arguments missing at the end of the expression read 0; passing stops at the end.
    const Row rows[] = {
        {"a read one missing", seq({ext(1, {num(3)}), "+"}), 30},  // the closing token stands for nothing
        {"unread ones missing", [](ExpressionWriter& e) { e.object(HOSTED, 80 + 5, LIVE).integer(1); }, 0},
        {"no instance, cut in a parenthesis", [](ExpressionWriter& e) { e.object(HOSTED, 81, ABSENT).open().integer(1); }, 0},
        {"unhosted, a minus at the end", [](ExpressionWriter& e) { e.object(UNHOSTED, 80, FOREIGN).sub(); }, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(play({r.expression}), std::vector<int32_t>{r.value});
    }
}

TEST(ExtensionArguments, CallsNestedDeeperThanEvaluationGoesLogAndReadZero) {
    // 200 levels: counted calls, and unhosted ones each taking a negative argument (the only
    // reading: read with none taking any, 7 + 0 - 0 ... - 1 would stop at the first closing); then
    // the expressions after them evaluate as usual.
    auto nested = [](int type, int oi, bool minus) {
        return [=](ExpressionWriter& e) {
            e.integer(7).add();
            for (int i = 0; i < 200; i++) {
                e.object(type, 80, oi);
                if (minus) e.sub();
            }
            e.integer(1);
            for (int i = 0; i < 200; i++) e.close();
        };
    };
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        LogCapture log;
        EXPECT_EQ(play({nested(HOSTED, LIVE, false), nested(UNHOSTED, FOREIGN, true), ext(1, {num(3), num(4)})}),
                  (std::vector<int32_t>{0, 0, 34}));
        EXPECT_TRUE(log.contains("too deep to be evaluated"));
    }
}

TEST(ExtensionArguments, AnUnhostedKindIsReadByWhatFollowsWhenTheFileDoesNotTell) {
    // Nothing closes a parenthesis or a counted call: the file does not tell its closing token, which
    // is logged once, and an ending token followed by an operand separates arguments. Codes with a
    // low half are no operands there: negative ones are not the opening parenthesis, and the others
    // lack an object's data.
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        LogCapture log;
        const std::vector<int32_t> values = play({seq({foreign(0, {num(3), num(4), foreign(1, {num(5)})}), "+", num(5)}),
                                                  seq({num(1), "+", foreign(1, {num(2)}), "*", num(3)})});
        EXPECT_EQ(values, (std::vector<int32_t>{5, 1}));
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const std::string& l) { return l.find("does not tell which token closes") != l.npos; }),
                  1);
    }
}

// A call without a count followed by a minus in a file that shows no construct telling its endings
// (none holds the counted call that does in the tests above), or only some of them.
Build minusCalls(int n) {
    // U - U - ... - U - 1 and n closings: every call takes arguments.
    return [=](ExpressionWriter& e) {
        for (int i = 0; i < n; i++) e.object(UNHOSTED, 80, FOREIGN).sub();
        e.integer(1);
        for (int i = 0; i < n; i++) e.close();
    };
}
Build nestedNegated(int n, int before, int after) {
    // before + U(-U(-...U(-1)...)) + after, n calls.
    return [=](ExpressionWriter& e) {
        e.integer(before).add();
        for (int i = 0; i < n; i++) e.object(UNHOSTED, 80, FOREIGN).sub();
        e.integer(1);
        for (int i = 0; i < n; i++) e.close();
        e.add().integer(after);
    };
}
Build plain() { return seq({"(", num(1), "+", num(2), ")"}); }
Build nothing() { return foreign(2, {}); }

TEST(ExtensionArguments, ASeparatorTheFileDoesNotShowIsNoClosing) {
    // The parenthesis tells the closing; no construct shows a separator. A call without a count
    // before the separator of a counted call takes no arguments.
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        // And so does one of a hosted kind, whose reads ask whether another argument follows.
        EXPECT_EQ(play({plain(), sys(MAX, {nothing(), num(13)}), ext(1, {nothing(), num(13)}),
                        ext(2, {nothing(), num(2), num(3)}), ext(1, {foreign(0, {nothing()}), num(4)}),
                        ext(1, {ext(8, {}), num(13)}), ext(1, {ext(8, {num(1), num(2)}), num(3)}),
                        ext(1, {ext(8, {num(1)}), num(-3)})}),
                  (std::vector<int32_t>{3, 13, 13, 23, 4, 13, 123, 97}));
    }
}

TEST(ExtensionArguments, AConstructOpenedAfterAnUncertainCallTeachesTheEndings) {
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        LogCapture log;
        EXPECT_EQ(play({seq({nothing(), "-", plain()}), seq({num(1000), "+", foreign(0, {num(5), num(-6)}), "+", num(100)}),
                        seq({nothing(), "-", sys(MAX, {num(1), num(-2)}), "-", foreign(0, {num(1), num(-2)})})}),
                  (std::vector<int32_t>{-3, 1100, -1}));
        EXPECT_FALSE(log.contains("does not tell which token closes"));
        // A construct that holds the uncertain call, or stands after an ending that may close it,
        // teaches nothing.
        LogCapture untold;
        EXPECT_EQ(play({seq({"(", foreign(0, {num(1), num(-2)}), ")"}), seq({foreign(0, {num(1), num(-2)}), "+", plain()})}),
                  (std::vector<int32_t>{0, 3}));
        EXPECT_TRUE(untold.contains("does not tell which token closes"));
    }
}

TEST(ExtensionArguments, LearnedCodesWithALowHalfAreNotTakenForObjectsAfterACall) {
    // An object expression of the same code as an ending holds the object's data: after a call it
    // is an argument.
    const Assignment& a = ASSIGNMENTS[3];
    ScopedExpressionEndings writing(a.endings);
    auto same = [](int32_t code) {
        return [=](ExpressionWriter& e) { e.object(static_cast<int16_t>(code & 0xFFFF), code >> 16, ABSENT); };
    };
    auto around = [](Build inner) { return seq({num(1000), "+", inner, "+", num(100)}); };
    EXPECT_EQ(play({sys(MAX, {num(1), num(2)}), around(foreign(0, {same(a.endings.separator)})),
                    around(foreign(0, {same(a.endings.closing)})), around(foreign(0, {same(a.endings.closing), num(-4)})),
                    around(ext(0, {seq({foreign(0, {same(a.endings.separator)}), "-", num(1)})}))}),
              (std::vector<int32_t>{2, 1100, 1100, 1100, 1100}));
}

TEST(ExtensionArguments, WhereTheFileDoesNotTellItsStructureDecides) {
    // No construct of the program tells the endings: an ending followed by a minus separates or
    // closes as the structure allows, and codes that no operand has end the arguments.
    const Row rows[] = {
        {"1000 + U(5, -6) + 100", seq({num(1000), "+", foreign(0, {num(5), num(-6)}), "+", num(100)}), 1100},
        {"1000 + (U(5, -6, 7)) + 100", seq({num(1000), "+", "(", foreign(0, {num(5), num(-6), num(7)}), ")", "+", num(100)}),
         1100},
        {"1000 + U(U) + 100", seq({num(1000), "+", foreign(0, {nothing()}), "+", num(100)}), 1100},
        {"1000 + U(U(5), -6) + 100", seq({num(1000), "+", foreign(0, {foreign(1, {num(5)}), num(-6)}), "+", num(100)}), 1100},
        {"1000 + U(1, -U(2, -3), -4) + 100",
         seq({num(1000), "+", foreign(0, {num(1), seq({"-", foreign(1, {num(2), num(-3)})}), num(-4)}), "+", num(100)}), 1100},
        {"1000 + (U(5) - 6) + 100", seq({num(1000), "+", "(", foreign(0, {num(5)}), "-", num(6), ")", "+", num(100)}), 1094},
        {"29 nested negated calls, then - 1", seq({minusCalls(29), "-", num(1)}), -1},
        {"1 + 29 nested negated calls + 5", nestedNegated(29, 1, 5), 6},
        {"1 + 150 nested negated calls + 5", nestedNegated(150, 1, 5), 6},
    };
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        std::vector<Build> all;
        for (const Row& r : rows) all.push_back(r.expression);
        LogCapture log;
        const std::vector<int32_t> values = play(all);
        ASSERT_EQ(values.size(), std::size(rows));
        for (size_t i = 0; i < values.size(); i++) EXPECT_EQ(values[i], rows[i].value) << rows[i].what;
        EXPECT_TRUE(log.contains("does not tell which token closes"));
    }
}

// 1000 + max(U - max(U - ... 1 + U - U - 1) ..., -2), the levels alternating a two-argument call and
// a call without a count followed by a minus, each separator followed by a minus too; `u` writes that
// call (a number 0 reads as one taking none). Where the file does not tell its endings, 28 such
// calls (56 levels) take more work to read than any ordinary expression, 27 do not.
Build alternating(int levels, const Build& u) {
    return [=](ExpressionWriter& e) {
        e.integer(1000).add();
        for (int i = 0; i < levels; i++) {
            if (i % 2 == 0) {
                e.function(-1, MAX);
            } else {
                u(e);
                e.sub();
            }
        }
        e.integer(1).add();
        u(e);
        e.sub();
        u(e);
        e.sub().integer(1).close();
        for (int i = levels; i-- > 0;) {
            if (i % 2 == 0)
                e.separator().sub().integer(2).close();
            else if (i % 4 == 1)
                e.close();
        }
    };
}

TEST(ExtensionArguments, AnExpressionTooCostlyToReadReadsItsCallsAsTakingNone) {
    // Where the file does not tell its endings, the reading of such nesting grows faster than its
    // size: past the work any ordinary expression needs, the calls without a count take no
    // arguments, as where no reading is allowed (each reads as the number 0 written in its place),
    // said once for the frame, and kept: the later ticks read the same. The other expressions read
    // as usual.
    const Build u = [](ExpressionWriter& e) { e.object(UNHOSTED, 80, FOREIGN); };
    const Build zero = [](ExpressionWriter& e) { e.integer(0); };
    const std::vector<Build> costly = {alternating(150, u), alternating(160, u)};
    const std::vector<int32_t> expected = play({alternating(150, zero), alternating(160, zero)});
    ASSERT_EQ(expected.size(), 2u);
    constexpr int TICKS = 2;
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        LogCapture log;
        const std::vector<int32_t> values = play({costly[0], costly[1], nestedNegated(29, 1, 5)}, {}, {}, TICKS);
        EXPECT_EQ(values, (std::vector<int32_t>{expected[0], expected[1], 6, expected[0], expected[1], 6}));
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const std::string& l) { return l.find("more work to read than any ordinary") != l.npos; }),
                  1);
    }
}

TEST(ExtensionArguments, ReadingsAreFoundWhateverTheirNumberOfChoices) {
    // The closings say how many of the calls take arguments; the first calls take none. Pairs of
    // calls in parentheses whose either one may take arguments, ten and a hundred of them: the
    // first of the pair takes none.
    auto ten = [](ExpressionWriter& e) {
        for (int i = 0; i < 10; i++) e.object(UNHOSTED, 80, FOREIGN).sub();
        e.integer(1).close().close().close().close().close().add().integer(7);
    };
    auto pairsOf = [](int n) {
        return [=](ExpressionWriter& e) {
            e.integer(0);
            for (int i = 0; i < n; i++) {
                e.add().open().object(UNHOSTED, 82, FOREIGN).sub().integer(5).add().integer(100).mul();
                e.object(UNHOSTED, 83, FOREIGN).sub().integer(3).close().close();
            }
        };
    };
    // 1000 + U(-(U - (... U - (1) ...)), 5): twelve calls each before a parenthesis, six taking
    // arguments; only the first can take the separator at the end, the others take none first.
    auto forcedFirst = [](ExpressionWriter& e) {
        e.integer(1000).add();
        for (int i = 0; i < 12; i++) e.object(UNHOSTED, 80, FOREIGN).sub().open();
        e.integer(1);
        for (int i = 0; i < 17; i++) e.close();
        e.separator().integer(5).close();
    };
    const Row rows[] = {
        {"ten calls, five closings", ten, 7},
        {"twelve calls, the first taking the last separator", forcedFirst, 1000},
        {"10 pairs", pairsOf(10), -50},
        {"100 pairs", pairsOf(100), -500},
        {"8 side by side", [](ExpressionWriter& e) {
             e.integer(1);
             for (int i = 0; i < 8; i++) e.add().object(UNHOSTED, 82, FOREIGN).sub().integer(1).close();
         }, 1},
        {"40 nested in a counted call", ext(1, {seq({num(2), "+", nestedNegated(40, 0, 0)}), num(3)}), 23},
    };
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        for (bool told : {true, false}) {
            SCOPED_TRACE(told ? "told by a parenthesis" : "untold");
            std::vector<Build> all;
            if (told) all.push_back(plain());
            for (const Row& r : rows) all.push_back(r.expression);
            LogCapture log;
            const std::vector<int32_t> values = play(all);
            ASSERT_EQ(values.size(), std::size(rows) + (told ? 1 : 0));
            for (size_t i = 0; i < std::size(rows); i++) EXPECT_EQ(values[i + (told ? 1 : 0)], rows[i].value) << rows[i].what;
            // The pairs have two readings: said once for the frame.
            EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                    [](const std::string& l) { return l.find("can be read two ways") != l.npos; }),
                      1);
        }
    }
}

TEST(ExtensionArguments, AnExpressionReadsTheSameAtEveryEvaluation) {
    // The program keeps each expression's reading once made: evaluated at later ticks, every
    // expression reads as it did at the first, also one with two readings, and one evaluating,
    // inside an argument, tokens that are not the program's.
    const Row rows[] = {
        {"U(5, -6) between numbers", seq({num(1000), "+", foreign(0, {num(5), num(-6)}), "+", num(100)}), 1100},
        {"29 nested negated calls", nestedNegated(29, 1, 5), 6},
        {"two readings", seq({"(", nothing(), "-", num(5), "+", num(100), "*", foreign(3, {num(-3)}), ")", "+", num(1)}), -4},
        {"another expression inside an argument", seq({ext(7, {num(2)}), "+", "(", foreign(2, {num(-5)}), "-", num(1), ")"}),
         61},
    };
    constexpr int TICKS = 3;
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        for (bool told : {true, false}) {
            SCOPED_TRACE(told ? "told" : "untold");
            std::vector<Build> all;
            for (const Row& r : rows) all.push_back(r.expression);
            if (told) all.push_back(plain());
            LogCapture log;
            const std::vector<int32_t> values = play(all, {}, {}, TICKS);
            ASSERT_EQ(values.size(), TICKS * all.size());
            for (size_t i = 0; i < values.size(); i++) {
                const size_t row = i % all.size();
                if (row >= std::size(rows)) continue;
                EXPECT_EQ(values[i], rows[row].value) << rows[row].what << ", tick " << i / all.size();
            }
            EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                    [](const std::string& l) { return l.find("can be read two ways") != l.npos; }),
                      1);
        }
    }
}

// Random expressions of calls with and without counts, parentheses, unary minus and subtractions,
// written with every assignment, in files that tell their endings and files that do not. Where the
// structure allows one reading only (nothing says it could be read two ways), it is the one
// written, and the expression has the value it was written with.
struct Written {
    Build build;
    int32_t value;
};
// `more`: also three-argument calls, calls of a type without instances (which read 0 and pass
// their arguments) and negated parentheses.
Written randomExpression(std::mt19937& random, int depth, bool more = false) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    if (more && depth > 0) {
        switch (pick(5)) {
            case 0: {
                const Written a = randomExpression(random, depth - 1, more), b = randomExpression(random, depth - 1, more),
                              c = randomExpression(random, depth - 1, more);
                return {ext(2, {a.build, b.build, c.build}), 100 * a.value + 10 * b.value + c.value};
            }
            case 1: {
                std::vector<Build> args;
                for (int i = 1 + pick(2); i > 0; i--) args.push_back(randomExpression(random, depth - 1, more).build);
                return {absent(static_cast<int>(args.size()) - 1, args), 0};
            }
            case 2: {
                const Written a = randomExpression(random, depth - 1, more);
                return {seq({"-", "(", a.build, ")"}), -a.value};
            }
            default: break;
        }
    }
    const int kind = depth <= 0 ? pick(2) : pick(8);
    switch (kind) {
        case 0: {
            const int32_t v = pick(10) - 4;
            return {num(v), v};
        }
        case 1: return {nothing(), 0};
        case 2: case 3: {  // a call without a count: its arguments are passed, it reads 0
            std::vector<Build> args;
            for (int i = pick(4); i > 0; i--) args.push_back(randomExpression(random, depth - 1, more).build);
            return {foreign(pick(4), args), 0};
        }
        case 4: {
            const Written a = randomExpression(random, depth - 1, more), b = randomExpression(random, depth - 1, more);
            return {ext(1, {a.build, b.build}), 10 * a.value + b.value};
        }
        case 5: {
            const Written a = randomExpression(random, depth - 1, more);
            return {ext(0, {a.build}), a.value + 1};
        }
        case 6: {
            const Written a = randomExpression(random, depth - 1, more), b = randomExpression(random, depth - 1, more);
            return {sys(MAX, {a.build, b.build}), std::max(a.value, b.value)};
        }
        default: {  // a subtraction or an addition in parentheses, or a bare one at the top
            const Written a = randomExpression(random, depth - 1, more), b = randomExpression(random, depth - 1, more);
            const bool minus = pick(3) != 0;
            return {seq({"(", a.build, minus ? "-" : "+", b.build, ")"}), minus ? a.value - b.value : a.value + b.value};
        }
    }
}

class OneReading : public testing::TestWithParam<bool> {};

TEST_P(OneReading, AnExpressionOfOneReadingReadsAsWritten) {
    const bool more = GetParam();
    std::mt19937 random(more ? 79 : 78);
    int checked = 0;
    for (int n = 0; n < 300; n++) {
        const Written w = randomExpression(random, 5, more);
        for (const Assignment& a : ASSIGNMENTS) {
            ScopedExpressionEndings writing(a.endings);
            for (bool told : {true, false}) {
                SCOPED_TRACE(testing::Message() << "expression " << n << ", " << a.name << (told ? ", told" : ", untold"));
                LogCapture log;
                std::vector<Build> all = {seq({num(1000), "+", w.build, "-", num(1)})};
                if (told) all.push_back(plain());
                const std::vector<int32_t> values = play(all);
                ASSERT_EQ(values.size(), all.size());
                if (log.contains("can be read two ways")) continue;
                EXPECT_EQ(values[0], 1000 + w.value - 1);
                checked++;
            }
        }
    }
    EXPECT_GT(checked, 1500);  // most expressions have one reading
}
INSTANTIATE_TEST_SUITE_P(ExtensionArguments, OneReading, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "MoreKinds" : "Counted"; });

}  // namespace
}  // namespace extarguments_test

namespace extarguments_test {
namespace {

TEST(ExtensionArguments, OneRuleForEndingsInAPlayedFrame) {
    // Rows of one reading, in a frame that is played, under the test's assignments and the pair of
    // two system functions without data ("right part of a text" closes, "length of a text"
    // separates), told by a parenthesis and untold; then rows no reading fits.
    const Row rows[] = {
        {"1000 + (U(-6, U - U - U)) + 100",
         seq({num(1000), "+", "(", foreign(0, {num(-6), seq({nothing(), "-", nothing(), "-", nothing()})}), ")", "+", num(100)}),
         1100},
        {"1000 + max(1, U(-6, U - U - U)) + 100",
         seq({num(1000), "+", sys(MAX, {num(1), foreign(0, {num(-6), seq({nothing(), "-", nothing(), "-", nothing()})})}), "+",
              num(100)}),
         1101},
        {"U((U(-6, U) - 1) - 1) - 5",
         seq({foreign(0, {seq({"(", foreign(1, {num(-6), nothing()}), "-", num(1), ")", "-", num(1)})}), "-", num(5)}), -5},
        {"(U(-5, U - 7) - 11) + 100",
         seq({"(", foreign(0, {num(-5), seq({nothing(), "-", num(7)})}), "-", num(11), ")", "+", num(100)}), 89},
        {"1000 + max(U, 5) + 100", seq({num(1000), "+", sys(MAX, {nothing(), num(5)}), "+", num(100)}), 1105},
        {"1000 + U(Len(3)) + 100", seq({num(1000), "+", foreign(0, {sys(22, {num(3)})}), "+", num(100)}), 1100},
    };
    const Row damaged[] = {
        {"1000 + U(-5)) + 100", seq({num(1000), "+", foreign(0, {num(-5)}), ")", "+", num(100)}), 995},
        {"max(U - 5, 3, its closing missing", [](ExpressionWriter& e) {
             e.function(-1, MAX).object(UNHOSTED, 80, FOREIGN).sub().integer(5).separator().integer(3);
         }, 3},
    };
    std::vector<Assignment> assignments(std::begin(ASSIGNMENTS), std::end(ASSIGNMENTS));
    assignments.push_back({"system functions", {0x0014FFFF, 0x0016FFFF}});
    for (const Assignment& a : assignments) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        for (bool told : {false, true}) {
            SCOPED_TRACE(told ? "told" : "untold");
            std::vector<Build> all;
            if (told) all.push_back(plain());
            for (const Row& r : rows) all.push_back(r.expression);
            LogCapture log;
            std::vector<int32_t> values = play(all);
            ASSERT_EQ(values.size(), all.size());
            for (size_t i = 0; i < std::size(rows); i++) EXPECT_EQ(values[i + (told ? 1 : 0)], rows[i].value) << rows[i].what;
            EXPECT_FALSE(log.contains("can be read two ways"));
            EXPECT_FALSE(log.contains("is damaged"));
            EXPECT_FALSE(log.contains("too deep"));
            all.clear();
            if (told) all.push_back(plain());
            for (const Row& r : damaged) all.push_back(r.expression);
            LogCapture damagedLog;
            values = play(all);
            ASSERT_EQ(values.size(), all.size());
            for (size_t i = 0; i < std::size(damaged); i++)
                EXPECT_EQ(values[i + (told ? 1 : 0)], damaged[i].value) << damaged[i].what;
            EXPECT_TRUE(damagedLog.contains("is damaged"));
            EXPECT_FALSE(damagedLog.contains("too deep"));
        }
    }
}

}  // namespace
}  // namespace extarguments_test
