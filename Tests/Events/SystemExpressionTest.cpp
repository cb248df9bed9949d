/*
 * Evaluates system expressions written as token sequences and compares the answers with expected
 * values. Args or the raw ExpressionWriter builds the tokens, ExpressionRun evaluates them, and
 * expectCases checks the answer as well as the state the evaluator is left in. Strings are
 * registered with the run first, and the tokens refer to them by index. The tests also set state
 * the functions read, such as the random seed, the global values and the list of running loops,
 * and the last one fixes the layout of the routine tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CLoop.h"
#include "CSystemRoutines.h"
#include "EventRoutines.h"
#include "Events/ExpressionTestSupport.h"

namespace systemexpression_test {

using E = ExpressionWriter;

// Expected values carry a type as well as a number: the tables tell an integer 2 from a double 2,
// so the choice between these helpers is part of what a case checks.
CValue I(int32_t v) { return CValue(v); }
CValue D(double v) { return CValue(v); }
CValue S(std::u16string s) { return CValue(std::move(s)); }

// A system function token.
E fn(int number) { return E().function(SYSTEM, number); }

struct Case {
    const char* name;
    ExpressionWriter tokens;
    CValue expected;
    double tolerance = 0;  // doubles within it; exact when 0
};

void expectCases(ExpressionRun& x, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        CValue v = x.evaluate(c.tokens);
        // The tolerance applies only when both sides are doubles. An answer of the wrong type
        // falls through to sameValue and is reported there, instead of having an unrelated member
        // read as a double.
        if (c.tolerance > 0 && v.type == CValue::TYPE_DOUBLE && c.expected.type == CValue::TYPE_DOUBLE)
            EXPECT_NEAR(v.doubleValue, c.expected.doubleValue, c.tolerance) << c.name;
        else
            EXPECT_TRUE(sameValue(v, c.expected)) << c.name << ": got " << show(v) << ", expected " << show(c.expected);
        // A function that takes too many or too few arguments can still give the right value.
        // Requiring an empty operand stack and a token pointer resting on the end token catches
        // that.
        EXPECT_EQ(x.run.rh4PosPile, 0) << c.name;
        EXPECT_EQ(x.run.rh4ExpToken.p, x.endToken()) << c.name;
    }
}

// Builds one function call: the constructor opens the function token, i, d and s append an
// argument, and done closes the call. Args(21).s(hello).i(1).i(3).done() gives the function, the
// string, a separator, 1, a separator, 3 and the closing token.
class Args {
public:
    explicit Args(int number) : e(fn(number)) {}
    Args& i(int32_t v) { sep(); e.integer(v); return *this; }
    Args& d(double v) { sep(); e.real(v); return *this; }
    Args& s(int index) { sep(); stringConstant(e, index); return *this; }
    // Closes the writer held by this object before copying it out, so a second call on the same
    // Args would add a second closing token.
    E done() { e.close(); return e; }

private:
    void sep() {
        // The separator goes before an argument rather than after it, so the first has none and no
        // trailing one is left before the closing token.
        if (count++ > 0) e.separator();
    }
    E e;
    int count = 0;
};

// Angles are in degrees. The sine of 180 and the cosines of 90 and 270 have no tolerance, because
// converting to radians and calling the library leaves a tiny remainder instead of 0, and a
// comparison with 0 in an event would then fail.
TEST(SystemExpressions, Mathematics) {
    ExpressionRun x;
    const double eps = 1e-12;
    // Halves round upwards: 2.5 gives 3 and -2.5 gives -2, as floor(x + 0.5) does, while
    // std::round would give -3. Colours hold red in the lowest byte, so 1, 2, 3 become 0x030201;
    // parts are cut to 8 bits, so 0x1FF, -1 and 0x100 become 0xFF, 0xFF and 0, which makes
    // 0x00FFFF.
    expectCases(x, {
        {"sin 180 is exactly 0", Args(10).i(180).done(), D(0)},
        {"sin 90", Args(10).i(90).done(), D(1)},
        {"sin 30", Args(10).d(30).done(), D(0.5), eps},
        {"cos 90 is exactly 0", Args(11).i(90).done(), D(0)},
        {"cos 270 is exactly 0", Args(11).i(270).done(), D(0)},
        {"cos 60", Args(11).i(60).done(), D(0.5), eps},
        {"tan 45", Args(12).i(45).done(), D(1), eps},
        {"sqr 16", Args(13).i(16).done(), D(4)},
        {"log 1000", Args(14).i(1000).done(), D(3), eps},
        {"ln e", Args(15).d(std::exp(1.0)).done(), D(1), eps},
        {"exp 0", Args(18).i(0).done(), D(1)},
        {"int -2.7", Args(28).d(-2.7).done(), I(-2)},
        {"int 1e12 saturates", Args(28).d(1e12).done(), I(INT32_MAX)},
        {"abs -3", Args(29).i(-3).done(), D(3)},
        {"ceil 1.2", Args(30).d(1.2).done(), D(2)},
        {"floor -1.2", Args(31).d(-1.2).done(), D(-2)},
        {"acos 0", Args(32).i(0).done(), D(90), eps},
        {"asin 1", Args(33).i(1).done(), D(90), eps},
        {"atan 1", Args(34).i(1).done(), D(45), eps},
        {"atan2 1, 0", Args(59).i(1).i(0).done(), D(90), eps},
        {"atan2 -1, -1", Args(59).i(-1).i(-1).done(), D(-135), eps},
        {"not 0", Args(35).i(0).done(), I(-1)},
        {"not 0x0F0F", Args(35).i(0x0F0F).done(), I(~0x0F0F)},
        {"min 2, 3.5", Args(40).i(2).d(3.5).done(), D(2)},
        {"min 2, 2 is the second, a double", Args(40).i(2).i(2).done(), D(2)},
        {"max -1, -4", Args(41).i(-1).i(-4).done(), D(-1)},
        {"round 2.5", Args(48).d(2.5).done(), I(3)},
        {"round -2.5", Args(48).d(-2.5).done(), I(-2)},
        {"round -2.6", Args(48).d(-2.6).done(), I(-3)},
        {"round 2.49", Args(48).d(2.49).done(), I(2)},
        {"round 7", Args(48).i(7).done(), I(7)},
        {"rgb 1, 2, 3", Args(42).i(1).i(2).i(3).done(), I(0x030201)},
        {"rgb keeps 8 bits of each", Args(42).i(0x1FF).i(-1).i(0x100).done(), I(0x00FFFF)},
        {"red of 0x030201", Args(43).i(0x7F030201).done(), I(1)},
        {"green of 0x030201", Args(44).i(0x7F030201).done(), I(2)},
        {"blue of 0x030201", Args(45).i(0x7F030201).done(), I(3)},
        {"not available", fn(25), I(0)},
        {"not available 60", fn(60), I(0)},
    });
}

TEST(SystemExpressions, ConversionsBetweenNumbersAndText) {
    ExpressionRun x;
    auto str = [&](std::u16string s) { return x.addString(std::move(s)); };
    int abc = str(u"abc");
    // The sum of 0.1 and 0.2 is slightly above 0.3 as a double, so str$ has to round to fewer
    // digits than the type holds. bin$ writes no digits for 0 or a negative number, only the
    // prefix, so its longest answer has 31 digits; hex$ shows negatives as their 32-bit pattern.
    expectCases(x, {
        {"str$ 42", Args(4).i(42).done(), S(u"42")},
        {"str$ -7", Args(4).i(-7).done(), S(u"-7")},
        {"str$ 2.5", Args(4).d(2.5).done(), S(u"2.5")},
        {"str$ 1e20", Args(4).d(1e20).done(), S(u"1e+20")},
        {"str$ 0.1 + 0.2", fn(4).real(0.1).add().real(0.2).close(), S(u"0.3")},
        {"str$ of a text is empty", Args(4).s(abc).done(), S(u"")},
        {"hex$ 255", Args(16).i(255).done(), S(u"0xFF")},
        {"hex$ -1 is the 32-bit value", Args(16).i(-1).done(), S(u"0xFFFFFFFF")},
        {"hex$ minimum", Args(16).i(INT32_MIN).done(), S(u"0x80000000")},
        {"bin$ 5", Args(17).i(5).done(), S(u"0b101")},
        {"bin$ 0", Args(17).i(0).done(), S(u"0b")},
        {"bin$ -3", Args(17).i(-3).done(), S(u"0b")},
        {"bin$ largest", Args(17).i(INT32_MAX).done(), S(u"0b" + std::u16string(31, u'1'))},
    });

    struct Parse {
        std::u16string text;
        CValue expected;
    };
    // Leading spaces are skipped and reading stops at the first character that doesn't fit, so
    // 12abc gives 12. A point or an exponent makes a double even for a whole number, and d works
    // as an exponent letter: 2d2 is 200. Decimal integers stay integers up to a magnitude of
    // 2147483646; one more gives a double. A leading plus is not accepted and gives 0.
    for (const Parse& p : std::vector<Parse>{
             {u"  42", I(42)}, {u"3.0", D(3)}, {u"0x1F", I(31)}, {u"0X1f", I(31)}, {u"0b101", I(5)},
             {u"abc", I(0)}, {u"-7", I(-7)}, {u"2147483647", D(2147483647.0)}, {u"2147483646", I(2147483646)},
             {u"-2147483647", D(-2147483647.0)}, {u"", I(0)}, {u"   ", I(0)}, {u"12abc", I(12)},
             {u"1e3", D(1000)}, {u"2d2", D(200)}, {u"-1.5E-1x", D(-0.15)}, {u"0x", I(0)},
             {u"0xFFFFFFFF", I(-1)}, {u"+5", I(0)}, {u"-", I(0)}, {u"007", I(7)}}) {
        int index = x.addString(p.text);
        CValue v = x.evaluate(Args(5).s(index).done());
        EXPECT_TRUE(sameValue(v, p.expected)) << "val \"" << textToUtf8(p.text) << "\": " << show(v);
        CValue direct;
        // The parser is also called directly, so that a difference between it and the val function
        // shows up.
        parseStringToValue(p.text, direct);
        EXPECT_TRUE(sameValue(direct, p.expected)) << textToUtf8(p.text);
    }
}

TEST(SystemExpressions, TextFunctions) {
    ExpressionRun x;
    // The letter l stands at positions 2 and 3, counted from 0, which is what the find cases below
    // rely on.
    int hello = x.addString(u"hello");
    int l = x.addString(u"l");
    int mixed = x.addString(u"MiXed \u00C9t\u00E9");
    int none = x.addString(u"");
    // Lengths are clamped: a negative one gives an empty text, one too large stops at the end, and
    // a negative start of mid$ counts as 0. A position of -1 is taken as unsigned and so becomes
    // huge: find then starts beyond the end and answers -1, while find last begins at the end and
    // answers 3.
    expectCases(x, {
        {"left$ hello 10", Args(19).s(hello).i(10).done(), S(u"hello")},
        {"left$ hello 2", Args(19).s(hello).i(2).done(), S(u"he")},
        {"left$ hello 0", Args(19).s(hello).i(0).done(), S(u"")},
        {"left$ hello -3", Args(19).s(hello).i(-3).done(), S(u"")},
        {"right$ hello 2", Args(20).s(hello).i(2).done(), S(u"lo")},
        {"right$ hello 99", Args(20).s(hello).i(99).done(), S(u"hello")},
        {"right$ hello -1", Args(20).s(hello).i(-1).done(), S(u"")},
        {"mid$ hello 1 3", Args(21).s(hello).i(1).i(3).done(), S(u"ell")},
        {"mid$ hello 7 2", Args(21).s(hello).i(7).i(2).done(), S(u"")},
        {"mid$ hello -2 2", Args(21).s(hello).i(-2).i(2).done(), S(u"he")},
        {"mid$ hello 3 99", Args(21).s(hello).i(3).i(99).done(), S(u"lo")},
        {"mid$ hello 1 -1", Args(21).s(hello).i(1).i(-1).done(), S(u"")},
        {"len hello", Args(22).s(hello).done(), I(5)},
        {"len empty", Args(22).s(none).done(), I(0)},
        {"lower$", Args(51).s(mixed).done(), S(u"mixed \u00E9t\u00E9")},
        {"upper$", Args(52).s(mixed).done(), S(u"MIXED \u00C9T\u00C9")},
        {"find l in hello from 0", Args(53).s(hello).s(l).i(0).done(), I(2)},
        {"find l in hello from 3", Args(53).s(hello).s(l).i(3).done(), I(3)},
        {"find l in hello from 4", Args(53).s(hello).s(l).i(4).done(), I(-1)},
        {"find from 5 (the length)", Args(53).s(hello).s(hello).i(5).done(), I(-1)},
        {"find from -1 (taken unsigned)", Args(53).s(hello).s(l).i(-1).done(), I(-1)},
        {"find in an empty text", Args(53).s(none).s(none).i(0).done(), I(-1)},
        {"find last l up to 10", Args(54).s(hello).s(l).i(10).done(), I(3)},
        {"find last l up to 2", Args(54).s(hello).s(l).i(2).done(), I(2)},
        {"find last l up to 1", Args(54).s(hello).s(l).i(1).done(), I(-1)},
        {"find last l up to -1 (taken unsigned)", Args(54).s(hello).s(l).i(-1).done(), I(3)},
        {"line break", fn(47), S(u"\r\n")},
        {"names not available", fn(6), S(u"")},
        {"paths not available", fn(61), S(u"")},
        {"len of a nested text function", fn(22).function(SYSTEM, 19).token(EXP_STRING, DataWriter().i16(hello).bytes)
                                               .separator().integer(4).close().close(), I(4)},
        {"a string index beyond the converted strings", E().token(EXP_STRING, DataWriter().i16(999).bytes), S(u"")},
    });
    // This has to come last, since the cases above look their strings up in the list released
    // here. With no list at all, a string token must give an empty text and not follow the null
    // pointer.
    x.program.freeAllocatedStrings();
    x.program.allocatedStrings.reset();
    expectCases(x, {{"no converted strings", E().token(EXP_STRING, DataWriter().i16(0).bytes), S(u"")}});
}

TEST(SystemExpressions, RandomNumbersFollowTheSeed) {
    ExpressionRun x;
    CRun& r = x.run;
    // The generator: seed = seed * 31415 + 1 (16 bits), answer (n * seed) >> 16.
    r.rh3Graine = 1234;
    std::vector<int32_t> draws;
    for (int i = 0; i < 3; i++) draws.push_back(x.evaluate(Args(1).i(100).done()).intValue);
    // From seed 1234: 1234 * 31415 + 1 = 38766111, whose low 16 bits are 34335, and 100 * 34335 >>
    // 16 is 52. The next seeds, 42538 and 52231, give 64 and 79.
    EXPECT_EQ(draws, (std::vector<int32_t>{52, 64, 79}));
    EXPECT_EQ(r.rh3Graine, 52231);

    // n is taken as 16 bits: 65541 draws like 5.
    for (int i = 0; i < 50; i++) {
        uint16_t seed = r.rh3Graine;
        int32_t a = x.evaluate(Args(1).i(65541).done()).intValue;
        // Both draws must begin with the same seed to be comparable. The second one moves it on,
        // so the next pass tests from a new seed.
        r.rh3Graine = seed;
        int32_t b = x.evaluate(Args(1).i(5).done()).intValue;
        EXPECT_EQ(a, b);
        EXPECT_TRUE(a >= 0 && a < 5) << a;
    }
    EXPECT_TRUE(sameValue(x.evaluate(Args(1).i(0).done()), CValue(0)));
}

TEST(SystemExpressions, GlobalValuesAndStrings) {
    ExpressionRun x;
    x.app.setGlobalValueAt(2, CValue(7));
    x.app.setGlobalValueAt(4, CValue(2.5));
    x.app.setGlobalStringAt(1, u"two");
    // Builds a token that holds its index, counted from 0, as the third 16-bit number of its data.
    // With extraBytes at -2 that number is cut off, and the routine has to answer 0 or an empty
    // text rather than read past the token.
    auto direct = [](int number, int index, int extraBytes = 0) {
        DataWriter d;
        d.i16(0).i16(0).i16(index);
        std::vector<uint8_t> data = d.bytes;
        data.resize(static_cast<size_t>(static_cast<int>(data.size()) + extraBytes));
        return E().function(SYSTEM, number, data);
    };
    // The function form counts from 1, so 3 reads the value at index 2. INT32_MIN is the edge case
    // here: taking 1 from it would overflow, and the answer must still be 0.
    expectCases(x, {
        {"global value 3", Args(2).i(3).done(), I(7)},
        {"global value 5, a double", Args(2).i(5).done(), D(2.5)},
        {"global value 3 + 1", fn(2).integer(1).add().integer(2).close().add().integer(1), I(8)},
        {"global value 0 does not exist", Args(2).i(0).done(), I(0)},
        {"global value -2147483648", Args(2).i(INT32_MIN).done(), I(0)},
        {"global value index 2", direct(24, 2), I(7)},
        {"global value, token too short for its number", direct(24, 2, -2), I(0)},
        {"global string 2", Args(49).i(2).done(), S(u"two")},
        {"global string 9 is empty", Args(49).i(9).done(), S(u"")},
        {"global string index 1", direct(50, 1), S(u"two")},
        {"global string, token too short for its number", direct(50, 1, -2), S(u"")},
    });
    // A run without an application has no global values to read, and the same expression that
    // gives 7 above has to give 0. The parameter is built by x, but noApp evaluates it.
    CRun noApp(nullptr);
    E e = Args(2).i(3).done();
    tagEVP param = x.parameter(e);
    EXPECT_TRUE(sameValue(*noApp.get_EventExpressionAnyNoCopy(param), CValue(0)));
}

TEST(SystemExpressions, IndexOfARunningFastLoop) {
    ExpressionRun x;
    int main = x.addString(u"MAIN"), other = x.addString(u"other");
    E mainIndex = Args(46).s(main).done();
    // The run starts without a list of loops, so the lookup has to accept a missing list before it
    // searches one.
    expectCases(x, {{"no loop list", mainIndex, I(0)}});
    x.run.rh4FastLoops = std::make_unique<CArrayList<CLoop>>();
    CLoop a, b;
    a.name = u"inner";
    a.index = 2;
    b.name = u"Main";
    b.index = 4;
    x.run.rh4FastLoops->add(&a);
    x.run.rh4FastLoops->add(&b);
    expectCases(x, {
        {"loop index of main, without regard to case", mainIndex, I(4)},
        {"no running loop of that name", Args(46).s(other).done(), I(0)},
    });
    // The list holds pointers to a and b, which are destroyed before x because they were declared
    // later. Clearing it keeps the run from being torn down with pointers to dead objects.
    x.run.rh4FastLoops->clear();
}

TEST(SystemExpressions, TableLayout) {
    const SystemRoutineTables& t = systemObjectRoutines();
    EXPECT_EQ(t.triggers.size(), 26u);
    EXPECT_EQ(t.conditions.size(), 26u);
    EXPECT_EQ(t.actions.size(), 27u);
    ASSERT_EQ(t.expressions.size(), 65u);
    EXPECT_EQ(t.expFirst, -3);
    // Function n has slot n + 3, so -3 to 61 fill the 65 slots. The size is asserted first because
    // this loop indexes by it. Gaps in the numbering must be null and the other slots must not be.
    for (int n = -3; n <= 61; n++) {
        bool empty = n == -3 || n == -2 || (n >= 36 && n <= 39) || (n >= 55 && n <= 58);
        EXPECT_EQ(t.expressions[static_cast<size_t>(n + 3)] == nullptr, empty) << n;
    }
    // These numbers exist but have nothing to answer, so they share expZero instead of being null;
    // functions 25 and 60 are evaluated to 0 in the mathematics test.
    for (int n : {25, 26, 27, 60}) EXPECT_EQ(t.expressions[static_cast<size_t>(n + 3)], &expZero) << n;
}

}  // namespace systemexpression_test
