/*
 * Pins down the arithmetic, comparison and conversion rules of a value that holds an integer, a
 * double or a string. Operators work in place: the left operand receives the result and may change
 * type, and the right one may be converted too, so the tests inspect both type and content
 * afterwards. Edge cases such as division by zero, overflow and NaN have fixed results here. The
 * last tests cover forcing a new type or text onto a value, including from its own contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CValue.h"

namespace {

CValue I(int32_t v) { return CValue(v); }
CValue D(double v) { return CValue(v); }
CValue S(const char16_t* s) { return CValue(std::u16string(s)); }

TEST(CValue, IntegerArithmetic) {
    struct Case {
        const char* op;
        int32_t a, b, result;
    };
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    // Division truncates toward zero and the remainder takes the dividend's sign: -7 is -3 * 2 -
    // 1. A zero divisor gives 0, and overflow wraps to 32 bits, so 65536 * 65536 = 2^32 becomes 0.
    // The lowest integer over -1 has no 32-bit result in C++ and must be handled apart.
    const Case cases[] = {
        {"div", 7, 2, 3},      {"div", -7, 2, -3},     {"mod", -7, 2, -1},      {"div", 5, 0, 0},
        {"mod", 5, 0, 0},      {"div", kMin, -1, kMin}, {"mod", kMin, -1, 0},  {"add", kMax, 1, kMin},
        {"sub", kMin, 1, kMax}, {"mul", 65536, 65536, 0}, {"and", 12, 10, 8},  {"or", 12, 10, 14},
        {"xor", 12, 10, 6},
    };
    for (const auto& c : cases) {
        CValue a = I(c.a), b = I(c.b);
        std::string op = c.op;
        // A name without a branch leaves a unchanged, so a new operator needs a branch as well as
        // a row.
        if (op == "div") a.div(b);
        else if (op == "mod") a.mod(b);
        else if (op == "add") a.add(b);
        else if (op == "sub") a.sub(b);
        else if (op == "mul") a.mul(b);
        else if (op == "and") a.andLog(b);
        else if (op == "or") a.orLog(b);
        else if (op == "xor") a.xorLog(b);
        EXPECT_EQ(a.type, CValue::TYPE_INT) << op;
        EXPECT_EQ(a.intValue, c.result) << op << " " << c.a << " " << c.b;
    }
    CValue n = I(kMin);
    n.negate();
    EXPECT_EQ(n.intValue, kMin);
}

TEST(CValue, MixedNumbersBecomeDoubles) {
    CValue a = I(7), b = D(0.5);
    a.add(b);
    EXPECT_EQ(a.type, CValue::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(a.doubleValue, 7.5);

    CValue c = D(0.5), d = I(7);
    c.add(d);
    EXPECT_DOUBLE_EQ(c.doubleValue, 7.5);
    EXPECT_EQ(d.type, CValue::TYPE_DOUBLE) << "the argument itself is converted";
    EXPECT_DOUBLE_EQ(d.doubleValue, 7.0);

    // Two integers still give a double from pow, unlike add.
    CValue p = I(2), q = I(10);
    p.pow(q);
    EXPECT_EQ(p.type, CValue::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(p.doubleValue, 1024.0);
}

TEST(CValue, DoubleRemainderAndBitwise) {
    struct Case {
        double a, b, result;
    };
    // Operands are cut to integers first: 7.9 mod 2.5 is 7 mod 2 = 1, not 0.4, and a divisor of
    // 0.5 becomes 0, which gives 0. The result stays a double.
    const Case cases[] = {{7.9, 2.5, 1.0}, {3.0, 0.5, 0.0}, {3.0, 0.0, 0.0}, {-2147483648.0, -1.0, 0.0}, {-7.5, 2.0, -1.0}};
    for (const auto& c : cases) {
        CValue a = D(c.a), b = D(c.b);
        a.mod(b);
        EXPECT_EQ(a.type, CValue::TYPE_DOUBLE);
        EXPECT_DOUBLE_EQ(a.doubleValue, c.result) << c.a << " mod " << c.b;
    }
    CValue x = D(5.7), y = D(3.2);
    // Bitwise operators also truncate, but leave an integer: 5 & 3 = 1.
    x.andLog(y);
    EXPECT_EQ(x.type, CValue::TYPE_INT);
    EXPECT_EQ(x.intValue, 1);
    CValue z = D(1.0), zero = D(0.0);
    z.div(zero);
    EXPECT_EQ(z.doubleValue, 0.0);
    CValue neg = D(0.0);
    neg.negate();
    // -0.0 compares equal to 0.0, so only the sign bit shows that negation happened.
    EXPECT_TRUE(std::signbit(neg.doubleValue));
}

TEST(CValue, Comparisons) {
    CValue five = I(5), other = I(5);
    // greater and lower include equality; greaterThan and lowerThan are strict.
    EXPECT_TRUE(five.greater(other));
    EXPECT_FALSE(five.greaterThan(other));
    EXPECT_TRUE(five.lower(other));
    EXPECT_FALSE(five.lowerThan(other));
    CValue abc = S(u"abc"), ABC = S(u"ABC"), abd = S(u"abd");
    EXPECT_FALSE(abc.equal(ABC));
    EXPECT_TRUE(abc.lowerThan(abd));
    CValue nan = D(std::nan("")), one = D(1.0);
    // NaN fails equal and greater alike, so neither may be derived by negating an opposite
    // comparison.
    EXPECT_FALSE(nan.equal(one));
    EXPECT_FALSE(nan.greater(one));
    EXPECT_TRUE(nan.notEqual(one));
    CValue i = I(2), d = D(2.5);
    EXPECT_TRUE(i.lowerThan(d));
    CValue s = S(u"1"), n = I(1);
    EXPECT_FALSE(s.equal(n)) << "a string and a number never compare equal";
    EXPECT_EQ(s.type, CValue::TYPE_STRING);
}

TEST(CValue, StringsAndConversions) {
    CValue ab = S(u"ab"), cd = S(u"cd");
    ab.add(cd);
    EXPECT_EQ(ab.stringValue, u"abcd");
    EXPECT_EQ(cd.stringValue, u"cd");
    EXPECT_EQ(I(3).getString(), u"");
    CValue target = S(u"x");
    CValue twelve = I(12);
    // setValue keeps the target's type: a string given a number stays a string and takes the
    // number's empty text.
    target.setValue(twelve);
    EXPECT_EQ(target.type, CValue::TYPE_STRING);
    EXPECT_EQ(target.getString(), u"");
    // Out-of-range doubles clamp to the nearest integer limit, fractions are cut toward zero, and
    // NaN gives 0.
    EXPECT_EQ(D(3.0e10).getInt(), 2147483647);
    EXPECT_EQ(D(-3.0e10).getInt(), -2147483647 - 1);
    EXPECT_EQ(D(-2.9).getInt(), -2);
    EXPECT_EQ(D(std::nan("")).getInt(), 0);
    // Text is not parsed as a number.
    EXPECT_EQ(S(u"12").getInt(), 0);
    CValue num = S(u"t");
    num.forceInt(4);
    EXPECT_EQ(num.stringValue, u"") << "a number holds no text";
    EXPECT_EQ(I(5).description(), u"CValue int: '5'");
    EXPECT_EQ(S(u"q").description(), u"CValue string: 'q'");
}

TEST(CValue, ForcingFromItselfKeepsTheText) {
    CValue v = S(u"keep me");
    // The argument is the value itself, and below its own text: emptying the target before reading
    // the source would lose the string.
    v.forceValue(v);
    EXPECT_EQ(v.type, CValue::TYPE_STRING);
    EXPECT_EQ(v.stringValue, u"keep me");
    v.forceString(v.stringValue);
    EXPECT_EQ(v.stringValue, u"keep me");
    CValue w;
    w.forceValue(v);
    EXPECT_EQ(w.stringValue, u"keep me");
    v.forceString(u"changed");
    EXPECT_EQ(w.stringValue, u"keep me") << "copies are distinct";
}

TEST(CValue, ANumberForcedOverTextEmptiesItAndGivesBackItsMemory) {
    // The capacity of a fresh string is the yardstick: clearing alone may keep a heap buffer, so
    // an equal capacity shows that the long text's memory was released.
    const size_t small = std::u16string().capacity();
    const char16_t* texts[] = {u"", u"ab", u"a text far longer than any string keeps in its own buffer"};
    for (const char16_t* text : texts) {
        SCOPED_TRACE(std::u16string_view(text).size());
        CValue v = S(text);
        v.forceInt(4);
        EXPECT_EQ(v.type, CValue::TYPE_INT);
        EXPECT_EQ(v.getInt(), 4);
        EXPECT_TRUE(v.stringValue.empty());
        EXPECT_EQ(v.stringValue.capacity(), small);
        // The text is set again because the previous force emptied it, and each way of forcing
        // must release it by itself.
        v = S(text);
        v.forceDouble(0.5);
        EXPECT_TRUE(v.stringValue.empty());
        EXPECT_EQ(v.stringValue.capacity(), small);
        v = S(text);
        v.forceValue(I(7));
        EXPECT_EQ(v.getInt(), 7);
        EXPECT_TRUE(v.stringValue.empty());
        EXPECT_EQ(v.stringValue.capacity(), small);
    }
}

}  // namespace
