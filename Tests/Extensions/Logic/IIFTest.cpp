// The inline-if object: its operators over the three compared types, the types of its results, the
// outcome it keeps for LastComp, and that both results are evaluated before the choice.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "Extensions/Logic/LogicFixture.h"
#include "Logic/CRunIIF.h"

namespace logictest {
namespace iif_test {

TEST(InlineIf, OperatorsCompareEachType) {
    struct Case {
        const char16_t* op;
        int32_t a, b;
        bool outcome;
    };
    // The first one or two characters decide; anything unknown is equality.
    const Case cases[] = {
        {u"", 2, 2, true},   {u"", 2, 3, false},   {u"=", 4, 4, true},    {u"=>", 3, 5, false}, {u"=>", 5, 5, true},
        {u"!", 1, 2, true},  {u"!", 2, 2, false},  {u"<>", 2, 2, false},  {u"<>", 1, 2, true},  {u"<", 1, 2, true},
        {u"<", 2, 2, false}, {u"<=", 2, 2, true},  {u"<=", 3, 2, false},  {u">", 3, 5, false},  {u">", 5, 3, true},
        {u">x", 5, 3, true}, {u">=", 5, 5, true},  {u">=", 4, 5, false},  {u"x", 1, 1, true},   {u"x", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "op \"" << std::string(c.op, c.op + std::char_traits<char16_t>::length(c.op))
                                        << "\" " << c.a << " " << c.b);
        EXPECT_EQ(CRunIIF::CompareInts(c.op, c.a, c.b), c.outcome);
        EXPECT_EQ(CRunIIF::CompareFloats(c.op, c.a + 0.5, c.b + 0.5), c.outcome);
        // Single letters order as the numbers do.
        std::u16string a(1, static_cast<char16_t>(u'a' + c.a)), b(1, static_cast<char16_t>(u'a' + c.b));
        EXPECT_EQ(CRunIIF::CompareStrings(c.op, a, b), c.outcome);
    }
    // Signed 32-bit integers; strings by UTF-16 units, case counting; a missing string is empty.
    EXPECT_TRUE(CRunIIF::CompareInts(u"<", INT32_MIN, 0));
    EXPECT_TRUE(CRunIIF::CompareStrings(u"<", u"Z", u"a"));
    EXPECT_TRUE(CRunIIF::CompareStrings(u"<", u"", u"a"));
    EXPECT_FALSE(CRunIIF::CompareStrings(u"=", u"abc", u"ABC"));
}

constexpr int OUT = 1, IIF = 2, JX = 3;
constexpr int T_IIF = 32, T_JX = 33;

class InlineIfFrame : public ::testing::Test {
protected:
    // One event each tick sets the actives' values and strings from the expressions.
    std::unique_ptr<LogicFrame> play(std::vector<EventRecord> actions) {
        EventProgramWriter p = programWriter();
        p.event({always()}, std::move(actions));
        FrameLayout layout;
        layout.types = {activeType(OUT, u"Out"), extensionType(IIF, 0, u"If"), extensionType(JX, 1, u"Random")};
        layout.extensions = {u"IIF", u"jxrandom"};
        layout.objects = {{1, OUT, 0, 0, 0, 0, 0}, {2, IIF, 0, 0, 0, 0, 0}, {3, JX, 0, 0, 0, 0, 0}};
        return std::make_unique<LogicFrame>(layout, p);
    }
};

ExpressionWriter i(int32_t v) { return number(v); }
ExpressionWriter d(double v) { return ExpressionWriter().real(v); }
ExpressionWriter s(std::u16string_view v) { return ExpressionWriter().string(v); }

TEST_F(InlineIfFrame, ResultsTakeTheirTypesAndLastKeepsTheComparison) {
    auto f = play({
        setValue(OUT, 0, own(T_IIF, IIF, 0, {i(3), s(u">"), i(5), i(10), i(20)})),           // IntInt: false
        setValue(OUT, 1, own(T_IIF, IIF, 2, {d(2.5), s(u">="), d(2.5), i(7), i(8)})),        // IntFloat: true
        setString(OUT, 0, own(T_IIF, IIF, 4, {s(u"ab"), s(u"<>"), s(u"ab"), s(u"yes"), s(u"no")})),  // StringString
        setString(OUT, 1, own(T_IIF, IIF, 3, {i(1), s(u"=>"), i(1), s(u"same"), s(u"other")})),     // StringInt
        setValue(OUT, 2, own(T_IIF, IIF, 11, {i(0), d(1.5), d(2.5)})),                       // FloatBool
        setValue(OUT, 3, own(T_IIF, IIF, 7, {s(u"b"), s(u"<"), s(u"a"), d(0.25), d(0.75)})),  // FloatString: false
        setValue(OUT, 4, own(T_IIF, IIF, 13, {s(u"x"), s(u""), s(u"x")})),                   // BoolString: 1
        setValue(OUT, 5, own(T_IIF, IIF, 14, {d(1.0), s(u"!"), d(1.0)})),                    // BoolFloat: 0
        setValue(OUT, 6, own(T_IIF, IIF, 15)),                                               // LastComp: 0
        setValue(OUT, 7, own(T_IIF, IIF, 9, {i(5), i(1), i(2)})),                            // IntBool: 1
        setValue(OUT, 8, own(T_IIF, IIF, 15)),                                               // unchanged by 9
        setValue(OUT, 9, own(T_IIF, IIF, 12, {i(-1), s(u"<"), i(0)})),
        setString(OUT, 2, own(T_IIF, IIF, 10, {i(7), s(u"set"), s(u"clear")})),               // StringBool
        setValue(OUT, 10, own(T_IIF, IIF, 15)),                                              // after 10: 1
        setValue(OUT, 11, own(T_IIF, IIF, 16, {i(1)})),                                      // no such number
    });
    ASSERT_NE(f->run, nullptr);
    CObject* out = f->object(OUT);
    EXPECT_EQ(LogicFrame::intValue(out, 0), 20);
    EXPECT_EQ(LogicFrame::intValue(out, 1), 7);
    EXPECT_EQ(LogicFrame::string(out, 0), u"no");
    EXPECT_EQ(LogicFrame::string(out, 1), u"same");
    ASSERT_NE(LogicFrame::value(out, 2), nullptr);
    EXPECT_EQ(LogicFrame::value(out, 2)->getType(), CValue::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(LogicFrame::value(out, 2)->getDouble(), 2.5);
    EXPECT_DOUBLE_EQ(LogicFrame::value(out, 3)->getDouble(), 0.75);
    EXPECT_EQ(LogicFrame::intValue(out, 4), 1);
    EXPECT_EQ(LogicFrame::intValue(out, 5), 0);
    EXPECT_EQ(LogicFrame::intValue(out, 6), 0);
    EXPECT_EQ(LogicFrame::intValue(out, 7), 1);
    EXPECT_EQ(LogicFrame::intValue(out, 8), 0);
    EXPECT_EQ(LogicFrame::string(out, 2), u"set");
    EXPECT_EQ(LogicFrame::intValue(out, 10), 1);
    EXPECT_EQ(LogicFrame::intValue(out, 11), 0);
    ASSERT_NE(f->kind<CRunIIF>(IIF), nullptr);
    EXPECT_EQ(f->kind<CRunIIF>(IIF)->Last, 1);
}

TEST_F(InlineIfFrame, BothResultsAreEvaluated) {
    // The random object is seeded, then one choice draws both of its results: the draw after it is
    // the generator's third.
    auto f = play({
        ownAction(T_JX, JX, 1, {expr(1234)}),
        setValue(OUT, 0, own(T_IIF, IIF, 0, {i(1), s(u"="), i(1), own(T_JX, JX, 0, {i(1000)}), own(T_JX, JX, 0, {i(1000)})})),
        setValue(OUT, 1, own(T_JX, JX, 0, {i(1000)})),
    });
    ASSERT_NE(f->run, nullptr);
    srand(1234);
    int first = rand() % 1000;
    rand();
    int third = rand() % 1000;
    EXPECT_EQ(LogicFrame::intValue(f->object(OUT), 0), first);
    EXPECT_EQ(LogicFrame::intValue(f->object(OUT), 1), third);
}

}  // namespace iif_test
}  // namespace logictest
