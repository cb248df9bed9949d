// The text measurement object: the height and the widest line of a text word-wrapped at a width,
// as the text drawing lays it out, in the font and style the events give.
#include <gtest/gtest.h>

#include "CFont.h"
#include "CFontInfo.h"
#include "CServices.h"
#include "PlatformFont.h"
#include "Utility/CRunCalcRect.h"
#include "Extensions/Utility/UtilityFixture.h"

namespace utiltest {
namespace {

// Measures texts through the object and compares the results with the text service or the font's
// own line height, so that the expected figures follow the fonts at hand instead of being fixed
// numbers. The font, the text and the maximum width are stored on the object, and calculate()
// turns them into calcWidth and calcHeight. Each test therefore sets its inputs, calculates, then
// reads, and keeps an earlier result in a local before calculating again.
constexpr int CALC = 1;
// Two paragraphs parted by a single line end: two lines when nothing wraps, more at a small width.
const std::u16string LONG_TEXT =
    u"The quick brown fox jumps over the lazy dog while the patient hen counts the grains of corn one by one.\n"
    u"A second paragraph follows it, long enough to wrap as well.";

struct CalcFrame {
    explicit CalcFrame(FrameOptions options = {}) : f({{CALC, CALC_RECT, {}, u"Measure"}}, {{1, CALC, 0, 0}}, std::move(options)) {}
    CRunCalcRect* calc() const { return f.kind<CRunCalcRect>(0); }
    UtilityFrame f;
};

// What the text drawing answers, measuring only, for the same font description and width.
int32_t serviceBottom(const std::u16string& text, const std::u16string& face, int32_t height, int32_t weight, int32_t width) {
    CFontInfo info;
    info.lfFaceName = face;
    info.lfHeight = height;
    info.lfWeight = weight;
    std::unique_ptr<CFont> font = CFont::createFromFontInfo(info);
    // The answer is the bottom of the text, which equals its height because the rectangle starts
    // at 0. There is no surface to pass, as nothing is drawn.
    return CServices::drawText(nullptr, text, 0x400, CRect{0, 0, width, 100000}, 0, font.get(), 0, 0);
}

TEST(CalcRect, NothingMeasuredAnswersZeroAndAnEmptyTextIsZeroHigh) {
    CalcFrame g;
    CRunCalcRect* c = g.calc();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->calcWidth, 0);
    EXPECT_EQ(c->calcHeight, 0);
    EXPECT_EQ(c->maxWidth, CRunCalcRect::DEFAULT_WIDTH);
    c->setFont(u"Arial", 14, 0);
    c->text = u"Hello";
    c->calculate();
    EXPECT_GT(c->calcHeight, 0);
    // Emptied after a real measurement, so the zeros below show that old results are overwritten
    // and not kept.
    c->text.clear();
    c->calculate();
    EXPECT_EQ(c->calcHeight, 0);
    EXPECT_EQ(c->calcWidth, 0);
}

// Lines that each end in a line end, measured at any height: the number of lines times the font's
// line height, from the text service and from the object alike.
TEST(CalcRect, ATallTextMeasuresAllItsLines) {
    // Font height times lines runs from 42 to 400,000, so a measurement that stopped at some fixed
    // height would show.
    const struct {
        int32_t fontHeight, lines;
    } cases[] = {{14, 3}, {1000, 80}, {1000, 200}, {1000, 400}, {40, 5000}};
    CalcFrame g;
    CRunCalcRect* c = g.calc();
    for (const auto& k : cases) {
        std::u16string text;
        // The last line end adds no empty line of its own: three of these count as 3 lines, not 4.
        for (int32_t i = 0; i < k.lines; i++) text += u"Line\n";
        CFontInfo info;
        info.lfFaceName = u"Arial";
        info.lfHeight = k.fontHeight;
        std::unique_ptr<CFont> font = CFont::createFromFontInfo(info);
        platform::Font* platformFont = font->createFont();
        ASSERT_NE(platformFont, nullptr);
        // The line height is not rounded first: half a unit lost on each of 5000 lines would be
        // 2500 off, against a tolerance of 1.
        const double expected = static_cast<double>(platformFont->lineHeight()) * k.lines;
        ASSERT_GT(platformFont->lineHeight(), 0.0f);
        // The rectangle is wide enough that nothing wraps and only 100 high, which must not limit
        // the answer.
        EXPECT_NEAR(CServices::drawText(nullptr, text, 0x400, CRect{0, 0, 1000000, 100}, 0, font.get(), 0, 0), expected, 1.0)
            << k.fontHeight << " x " << k.lines;
        c->setFont(u"Arial", k.fontHeight, 0);
        c->text = text;
        c->calculate();
        EXPECT_NEAR(c->calcHeight, expected, 1.0) << k.fontHeight << " x " << k.lines;
    }
}

TEST(CalcRect, AMaximumWidthOfZeroOrLessRestoresTheDefault) {
    // One object goes through the rows in order, so the 0 after 150 has to replace a stored width.
    const struct {
        int32_t given, kept;
    } cases[] = {{150, 150}, {0, CRunCalcRect::DEFAULT_WIDTH}, {-5, CRunCalcRect::DEFAULT_WIDTH}, {1, 1}};
    CalcFrame g;
    for (const auto& c : cases) {
        g.calc()->setMaxWidth(c.given);
        EXPECT_EQ(g.calc()->maxWidth, c.kept) << c.given;
    }
}

TEST(CalcRect, WrappingAtAWidthMakesTheTextTallerAndNoWiderThanTheWidth) {
    CalcFrame g;
    CRunCalcRect* c = g.calc();
    c->setFont(u"Arial", 14, 0);
    c->text = LONG_TEXT;
    c->calculate();
    // At the default width each paragraph is one line.
    int32_t wide = c->calcHeight, wideWidth = c->calcWidth;
    EXPECT_EQ(wide, serviceBottom(LONG_TEXT, u"Arial", 14, 400, CRunCalcRect::DEFAULT_WIDTH));
    c->text = u"The quick brown fox";
    c->calculate();
    // Two lines: twice one line's height, but for the rounding of each.
    EXPECT_NEAR(wide, 2 * c->calcHeight, 1);
    // The short text replaced it for the one-line measurement, so it is put back before the narrow
    // one.
    c->text = LONG_TEXT;
    c->setMaxWidth(100);
    c->calculate();
    // More than twice the two-line height, so the text takes more than four lines at width 100.
    EXPECT_GT(c->calcHeight, 2 * wide);
    EXPECT_EQ(c->calcHeight, serviceBottom(LONG_TEXT, u"Arial", 14, 400, 100));
    EXPECT_LE(c->calcWidth, 100);
    // The widest line must fill a fair part of the 100 allowed; together with the unwrapped width
    // above 400, this shows that wrapping made it narrow.
    EXPECT_GT(c->calcWidth, 50);
    EXPECT_GT(wideWidth, 400);
}

TEST(CalcRect, BoldMeasuresWiderWithWeight700) {
    CalcFrame g;
    CRunCalcRect* c = g.calc();
    c->text = u"Measured in bold and in plain";
    c->setFont(u"Arial", 20, 0);
    c->calculate();
    int32_t plain = c->calcWidth;
    c->setFont(u"Arial", 20, CRunCalcRect::STYLE_BOLD);
    EXPECT_TRUE(c->fontBold);
    c->calculate();
    EXPECT_GT(c->calcWidth, plain);
    c->setMaxWidth(150);
    c->calculate();
    // The service is asked with weight 700, the weight the bold style has to give the object's
    // font.
    EXPECT_EQ(c->calcHeight, serviceBottom(c->text, u"Arial", 20, 700, 150));
}

TEST(CalcRect, EventsSetTheFontTextAndWidthAndAnswerTheResults) {
    auto str = [](const std::u16string& s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); };
    auto num = [](int v) { return eventparam::expression(15, 0, ExpressionWriter().integer(v)); };
    ExpressionWriter width, height;
    width.object(CALC_RECT, 80 + 0, CALC);
    height.object(CALC_RECT, 80 + 1, CALC);
    FrameOptions o;
    EventRecord once = condition(-1, -6);
    once.flags |= EVFLAGS_ALWAYS;
    // The order matters: font, text and width are set, action 3 calculates, and the last two
    // actions then store the width and the height in global values 0 and 1.
    o.program.event({once}, {action(CALC_RECT, 80 + 0, CALC, {str(u"Arial"), num(16), num(CRunCalcRect::STYLE_ITALIC)}),
                             action(CALC_RECT, 80 + 1, CALC, {str(LONG_TEXT)}),
                             action(CALC_RECT, 80 + 2, CALC, {num(120)}),
                             action(CALC_RECT, 80 + 3, CALC),
                             action(-1, 3, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, width)}),
                             action(-1, 3, -1, {eventparam::shortValue(50, 1), eventparam::expression(22, 0, height)})});
    CalcFrame g(o);
    ASSERT_NE(g.calc(), nullptr);
    g.f.tick();
    CRunCalcRect* c = g.calc();
    EXPECT_EQ(c->fontName, u"Arial");
    EXPECT_EQ(c->fontHeight, 16);
    EXPECT_TRUE(c->fontItalic);
    EXPECT_FALSE(c->fontBold);
    EXPECT_EQ(c->text, LONG_TEXT);
    EXPECT_EQ(c->maxWidth, 120);
    // Without this, the comparisons below would also hold if nothing had been calculated, with 0
    // on both sides.
    EXPECT_GT(c->calcHeight, 0);
    EXPECT_EQ(g.f.app->getGlobalValueAt(0)->getInt(), c->calcWidth);
    EXPECT_EQ(g.f.app->getGlobalValueAt(1)->getInt(), c->calcHeight);
}

}  // namespace
}  // namespace utiltest
