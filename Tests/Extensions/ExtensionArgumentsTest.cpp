// Extension expressions read and pass their arguments by their kind's counts, whichever ending
// tokens the data file separates and closes them with: inside larger expressions, nested in each
// other and in system functions, with parentheses and unary minus in them, read in part or not at
// all, with no instance of the type, and for a kind the engine does not host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
// (7), 4 two of which it reads the first (a), 5 two it does not read, 6 one it does not read.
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
            case 4: return rh->getTempValue(arg());
            default: return nullptr;
        }
    }
    void action(int32_t num, CActExtension* act) override {
        if (num == 0) recorded().push_back(act->getParamExpression(rh, 0));
    }
};
constexpr const char* COUNTS = "1230221";

// The ending assignments: this engine's own, the two codes swapped, two negative codes.
struct Assignment {
    const char* name;
    ExpressionEndings endings;
};
const Assignment ASSIGNMENTS[] = {{"usual", ExpressionEndings::usual()},
                                  {"swapped", ExpressionEndings::swapped()},
                                  {"negative", ExpressionEndings::negative()}};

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
std::vector<int32_t> play(const std::vector<Build>& expressions) {
    ScopedExtMaker lend(NAME, CExtMaker::of<Counted>(COUNTS));
    AppDescription d = plainApplication(1, false);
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
    EventProgramWriter program = programWriter();
    std::vector<EventRecord> actions;
    for (const Build& b : expressions) {
        ExpressionWriter e;
        b(e);
        actions.push_back(action(HOSTED, 80, LIVE, {eventparam::expression(15, 0, e)}));
    }
    EventRecord always = condition(-1, -1);
    always.flags |= EVFLAGS_ALWAYS;
    program.event({always}, actions);
    d.frames[0].events = program.body();
    std::unique_ptr<CRunApp> app;
    ManualRunClock clock{1000};
    CRun* run = startedOnClock(app, writeApplication(d), clock);
    recorded().clear();
    if (run == nullptr) return {};
    clock.advance(20);
    run->doRunLoop();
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

TEST(ExtensionArguments, AnUnhostedKindIsReadByWhatFollowsWhenTheFileDoesNotTell) {
    // Nothing closes a parenthesis or a counted call: the file does not tell its closing token, which
    // is logged once, and an ending token followed by an operand separates arguments.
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

}  // namespace
}  // namespace extarguments_test
