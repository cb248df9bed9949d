/*
 * Feeds hand-built token streams to the run header's expression evaluator and checks both the
 * result and the state it leaves behind. An ExpressionWriter collects the tokens, ExpressionRun
 * turns them into parameter bytes, and the evaluator works through them with its cursor
 * rh4ExpToken, storing intermediate values in rh4Results at position rh4PosPile. Most tests go
 * through expectCases; the others set the cursor and position themselves to enter the evaluator
 * midway. Each parameter replaces the buffer of the one before, so a cursor is good only until the
 * next parameter is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CExpressionOperators.h"
#include "EventRoutines.h"
#include "Support/LogCapture.h"
#include "Events/ExpressionTestSupport.h"

namespace {

using E = ExpressionWriter;

// The expected value fixes the type as well as the number: sameValue compares types first, so I(3)
// does not match D(3).
struct Case {
    const char* name;
    ExpressionWriter tokens;
    CValue expected;
};

CValue I(int32_t v) { return CValue(v); }
CValue D(double v) { return CValue(v); }
CValue S(std::u16string s) { return CValue(std::move(s)); }

// All cases share one ExpressionRun, so state left over by one case can show up in the next.
void expectCases(ExpressionRun& x, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        CValue v = x.evaluate(c.tokens);
        EXPECT_TRUE(sameValue(v, c.expected)) << c.name << ": got " << show(v) << ", expected " << show(c.expected);
        EXPECT_EQ(x.run.rh4PosPile, 0) << c.name << ": the stack position is back where it started";
        // endToken() answers for the last parameter built, which is the one evaluate has just
        // used.
        EXPECT_EQ(x.run.rh4ExpToken.p, x.endToken()) << c.name << ": the cursor stops at the end token";
    }
}

// Grouping differs from ordinary arithmetic. Division and modulo bind tighter than multiplication,
// so 7 * 5 / 2 is 7 * 2 = 14 and not 35 / 2 = 17. The logical and binds tighter than plus: 5 and 6
// is 4, and 4 + 4 gives 8. Equal operators group from the left, powers included: 8 ^ 2 = 64, not 2
// ^ 9. A unary minus is applied to its operand before any operator, which makes -2 ^ 2 equal 4.
// Dividing by zero gives 0.
TEST(ExpressionEvaluator, OperatorsGroupByTheirCodes) {
    ExpressionRun x;
    // The strings must be added first, because a string token holds only their index.
    int ab = x.addString(u"ab"), cd = x.addString(u"cd");
    E strings;
    stringConstant(stringConstant(strings, ab).add(), cd);
    expectCases(x, {
        {"2 + 3 * 4", E().integer(2).add().integer(3).mul().integer(4), I(14)},
        {"2 * 3 + 4", E().integer(2).mul().integer(3).add().integer(4), I(10)},
        {"10 - 4 - 3", E().integer(10).sub().integer(4).sub().integer(3), I(3)},
        {"10 - 4 + 3", E().integer(10).sub().integer(4).add().integer(3), I(9)},
        {"7 * 5 / 2 is 7 * (5 / 2)", E().integer(7).mul().integer(5).div().integer(2), I(14)},
        {"7 / 2 * 5", E().integer(7).div().integer(2).mul().integer(5), I(15)},
        {"2 + 3 * 4 - 1", E().integer(2).add().integer(3).mul().integer(4).sub().integer(1), I(13)},
        {"4 + 5 and 6 is 4 + (5 and 6)", E().integer(4).add().integer(5).andLog().integer(6), I(8)},
        {"12 and 10 + 1 is (12 and 10) + 1", E().integer(12).andLog().integer(10).add().integer(1), I(9)},
        {"1 or 2 xor 3 is 1 or (2 xor 3)", E().integer(1).orLog().integer(2).xorLog().integer(3), I(1)},
        {"2 ^ 3 ^ 2 is (2 ^ 3) ^ 2", E().integer(2).pow().integer(3).pow().integer(2), D(64)},
        {"17 * 5 mod 4 is 17 * (5 mod 4)", E().integer(17).mul().integer(5).mod().integer(4), I(17)},
        {"-3 + 1", E().sub().integer(3).add().integer(1), I(-2)},
        {"-(3 + 1)", E().sub().open().integer(3).add().integer(1).close(), I(-4)},
        {"-3 * 2", E().sub().integer(3).mul().integer(2), I(-6)},
        {"-2 ^ 2 is (-2) ^ 2", E().sub().integer(2).pow().integer(2), D(4)},
        {"2 - -3", E().integer(2).sub().sub().integer(3), I(5)},
        {"- - 5", E().sub().sub().integer(5), I(5)},
        {"- - - 2.5", E().sub().sub().sub().real(2.5), D(-2.5)},
        {"(2 + 3) * 4", E().open().integer(2).add().integer(3).close().mul().integer(4), I(20)},
        {"2 * (3 + (4 - 1))",
         E().integer(2).mul().open().integer(3).add().open().integer(4).sub().integer(1).close().close(), I(12)},
        {"((7))", E().open().open().integer(7).close().close(), I(7)},
        {"1 + 0.5", E().integer(1).add().real(0.5), D(1.5)},
        {"7 / 2", E().integer(7).div().integer(2), I(3)},
        {"7.0 / 2", E().real(7.0).div().integer(2), D(3.5)},
        {"2 * 1.5", E().integer(2).mul().real(1.5), D(3.0)},
        {"5 / 0", E().integer(5).div().integer(0), I(0)},
        {"5 mod 0", E().integer(5).mod().integer(0), I(0)},
        {"5.5 / 0.0", E().real(5.5).div().real(0.0), D(0)},
        {"-2147483648 / -1 wraps", E().integer(INT32_MIN).div().integer(-1), I(INT32_MIN)},
        {"\"ab\" + \"cd\"", strings, S(u"abcd")},
    });
}

TEST(ExpressionEvaluator, ParameterReadersConvertOrCopyTheResult) {
    ExpressionRun x;
    int hello = x.addString(u"hello");
    E text;
    stringConstant(text, hello);
    CRun& r = x.run;
    // A value other than 0, so that the check below shows the reader clearing it.
    r.rh4CurToken = 9;
    // The fraction is dropped, not rounded: 2.75 gives 2.
    EXPECT_EQ(r.get_EventExpressionInt(x.parameter(E().real(2.75))), 2);
    EXPECT_EQ(r.rh4CurToken, 0);
    EXPECT_EQ(r.get_EventExpressionDouble(x.parameter(E().integer(3))), 3.0);
    EXPECT_EQ(r.get_EventExpressionStringNoCopy(x.parameter(text)), u"hello");
    EXPECT_EQ(r.get_EventExpressionString(x.parameter(E().integer(3))), u"") << "a number has no text";

    // The copies outlive the next evaluation; the values in place do not.
    CValue* kept = r.get_EventExpressionAny(x.parameter(E().integer(41).add().integer(1)));
    const std::u16string& keptText = r.get_EventExpressionString(x.parameter(text));
    // Both calls without a copy answer the same value in place, so the second evaluation turns the
    // 5 seen through this pointer into 6.
    CValue* inPlace = r.get_EventExpressionAnyNoCopy(x.parameter(E().integer(5)));
    r.get_EventExpressionAnyNoCopy(x.parameter(E().integer(6)));
    EXPECT_TRUE(sameValue(*kept, CValue(42)));
    EXPECT_EQ(keptText, u"hello");
    EXPECT_TRUE(sameValue(*inPlace, CValue(6)));
}

TEST(ExpressionEvaluator, NestedFunctionsUseTheSlotsAboveTheCaller) {
    ExpressionRun x;
    CRun& r = x.run;
    // 1 + min(max(2, 8), 5 * 2) * 3
    E e;
    // max(2, 8) is 8, 5 * 2 is 10 and their min is 8; times 3 plus 1 makes 25. The result is a
    // double because the two functions answer doubles even for integer arguments.
    e.integer(1).add().function(SYSTEM, 40).function(SYSTEM, 41).integer(2).separator().integer(8).close()
        .separator().integer(5).mul().integer(2).close().mul().integer(3);
    EXPECT_TRUE(sameValue(x.evaluate(e), CValue(25.0)));

    // Called from slot 5 as an operand, max(2 + 1, 7 - 6) writes into slot 5 and leaves the
    // position at 5 and the cursor at its closing token; the slots below are untouched.
    E call;
    call.function(SYSTEM, 41).integer(2).add().integer(1).separator().integer(7).sub().integer(6).close();
    tagEVP param = x.parameter(call);
    // Marks slots 0 to 4 with 100 to 104, so that a write below the caller's slot is noticed.
    for (int i = 0; i < 5; i++) r.rh4Results[static_cast<size_t>(i)]->forceInt(100 + i);
    r.rh4PosPile = 5;
    r.rh4ExpToken = param.firstToken();
    // Calling the dispatcher directly shows what a function leaves to its caller: the result in
    // the caller's slot, and the cursor on the closing token, which the caller has yet to step
    // over.
    eventdispatch::callExpression(&r);
    EXPECT_EQ(r.rh4PosPile, 5);
    EXPECT_TRUE(sameValue(*r.rh4Results[5], CValue(3.0)));
    EXPECT_EQ(r.rh4ExpToken.expCode(), EXP_PARENTH_CLOSE);
    for (int i = 0; i < 5; i++) EXPECT_TRUE(sameValue(*r.rh4Results[static_cast<size_t>(i)], CValue(100 + i))) << i;
}

// An operator takes its left operand from the slot at rh4PosPile and its right one from the slot
// above, and writes the result over the left. Both slots are therefore filled again for each code.
// 9 and 4 share no bits, so and gives 0, while or, xor and plus all give 13.
TEST(ExpressionEvaluator, OperatorTable) {
    CRun run(nullptr);
    struct Op {
        int32_t code;
        int32_t expected;  // 9 op 4
    };
    // Of the two raw codes at the end, the first adds like EXP_PLUS and the second leaves the left
    // operand as it is.
    for (Op op : {Op{EXP_PLUS, 13}, Op{EXP_MINUS, 5}, Op{EXP_MULT, 36}, Op{EXP_DIV, 2}, Op{EXP_MOD, 1},
                  Op{EXP_AND, 0}, Op{EXP_OR, 13}, Op{EXP_XOR, 13}, Op{0x00030000, 13}, Op{0x00010000, 9}}) {
        run.rh4PosPile = 3;
        run.rh4Results[3]->forceInt(9);
        run.rh4Results[4]->forceInt(4);
        expApplyOperator(&run, op.code);
        EXPECT_TRUE(sameValue(*run.rh4Results[3], CValue(op.expected))) << std::hex << op.code;
    }
}

// A missing operand or argument does not discard what was already read: 2 + gives 2, and max(3
// gives 3.0. The type of the result stays that of the function, a double for max and a string for
// left$.
std::vector<Case> malformedCases() {
    return {
        {"2 + (end)", E().integer(2).add(), I(2)},
        {"(1 + 2 (no closing)", E().open().integer(1).add().integer(2), I(3)},
        {"max(3 (arguments missing)", E().function(SYSTEM, 41).integer(3), D(3)},
        {"left$( (every argument missing)", E().function(SYSTEM, 19), S(u"")},
        {"- (end)", E().sub(), I(0)},
        {"a bare separator", E().token(EXP_VIRGULE, {}), I(0)},
    };
}

TEST(ExpressionEvaluator, MalformedStreamsStopAtTheirEnd) {
    ExpressionRun x;
    expectCases(x, malformedCases());
}

// n opening parentheses around 1, then n closing ones.
E nested(int n) {
    E e;
    for (int i = 0; i < n; i++) e.open();
    e.integer(1);
    for (int i = 0; i < n; i++) e.close();
    return e;
}

TEST(ExpressionEvaluator, ExpressionsDeeperThanTheStacksGiveZero) {
    ExpressionRun x;
    // Has to exist before the first overflow, since the line count further down covers the 159 and
    // 400 levels as well as the nested functions.
    LogCapture log;
    // Each level takes one slot: 158 levels fit above the first operand, 159 do not.
    expectCases(x, {
        {"158 levels", nested(158), I(1)},
        {"159 levels", nested(159), I(0)},
        {"400 levels", nested(400), I(0)},
    });
    E functions;  // 2 + max(max(max(... 170 deep
    functions.integer(2).add();
    // Each level is max(1, followed by the next level as its second argument.
    for (int i = 0; i < 170; i++) functions.function(SYSTEM, 41).integer(1).separator();
    functions.integer(1);
    for (int i = 0; i < 170; i++) functions.close();
    expectCases(x, {{"170 nested functions", functions, I(0)}});
    EXPECT_EQ(log.lines.size(), 1u) << "the first overflow is logged, the later ones are not";
    EXPECT_TRUE(log.contains("too deep"));
    // The evaluator is sound afterwards.
    expectCases(x, {{"after an overflow", E().integer(2).add().integer(3).mul().integer(4), I(14)}});
    // The depth must be back at 0 after an overflow, or later expressions would start with less
    // room.
    EXPECT_EQ(x.run.rh4ExpDepth, 0);

    // A long run of unary minus tokens is counted, not nested.
    E minuses;
    // The odd count leaves one negation standing, hence -8.
    for (int i = 0; i < 4001; i++) minuses.sub();
    minuses.integer(8);
    expectCases(x, {{"4001 unary minus", minuses, I(-8)}});
}

// 1 + 2 * 3 holds three operands at once, because the product is worked out before the sum.
// Started at 156 they just fit and give 7; from 157 on they do not, and the result is the integer
// 0. The starting position is restored either way.
TEST(ExpressionEvaluator, EvaluationStartedNearTheTopOfTheStacksStaysInside) {
    ExpressionRun x;
    LogCapture log;
    CRun& r = x.run;
    tagEVP param = x.parameter(E().integer(1).add().integer(2).mul().integer(3));
    for (int start : {156, 157, 158, 159}) {
        r.rh4PosPile = start;
        // The previous round moved the cursor, so it is set back to the first token.
        r.rh4ExpToken = param.firstToken();
        CValue* v = r.get_ExpressionAnyNoCopy();
        EXPECT_EQ(r.rh4PosPile, start);
        EXPECT_TRUE(sameValue(*v, CValue(start == 156 ? 7 : 0))) << start << ": " << show(*v);
    }
}

}  // namespace
