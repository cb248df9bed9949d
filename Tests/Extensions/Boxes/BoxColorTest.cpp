// Colour words of both markings, the fixed-colour actions, the event-value actions and the colour
// expressions.
#include <gtest/gtest.h>

#include "Boxes/BoxColors.h"
#include "Extensions/Boxes/BoxFixture.h"

namespace boxtest {
namespace colortest {

using jxbox::Marking;

// A box of 10 by 10 whose text colour word is given.
gvdwriter::BoxBlock smallBox(uint32_t textColor = 0x80000000) {
    // Under the stored marking the default 0x80000000 is a direct black; a plain 0 would mean
    // palette index 0 instead.
    gvdwriter::BoxBlock b;
    b.width = 10, b.height = 10;
    b.textColor = textColor;
    return b;
}

TEST(BoxColors, StoredAndExchangedMarkingsResolveThroughOneRoutine) {
    // The two markings give the top bit opposite meanings: stored words set it for a direct
    // colour, event words for a palette index. So 0x00123456 is the colour 0x123456 as an event
    // word, but as a stored word it is an index far past 24, the last one in the palette, and
    // resolves to black.
    struct Case {
        uint32_t word;
        Marking marking;
        uint32_t rgb;
    } cases[] = {
        {0x80123456, Marking::stored, 0x123456},
        {0xFF123456, Marking::stored, 0x123456},
        {13, Marking::stored, 0x3399FF},
        {24, Marking::stored, 0xFFFFE1},
        {25, Marking::stored, 0},
        {0xFFFF, Marking::stored, 0},       // no colour, when it must be drawn, is black
        {0x00123456, Marking::stored, 0},   // an index past the palette
        {0x00123456, Marking::event, 0x123456},
        {0x8000000D, Marking::event, 0x3399FF},
        {0x8001000D, Marking::event, 0x3399FF},  // the index is bits 0 to 15
        {0x8000FFFF, Marking::event, 0},
        {0x80000019, Marking::event, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jxbox::resolveColor(c.word, c.marking), c.rgb) << std::hex << c.word;
    struct Exchange {
        uint32_t event, stored;
    } exchanges[] = {{0x80000016, 22}, {0x0000FF00, 0x8000FF00}, {0x8000FFFF, 0xFFFF}, {0x80000000, 0}};
    // Both directions are checked on one row, so a row has to be a pair that converts either way
    // without loss, as 0x80000016 and 22 (0x16) do.
    for (const Exchange& e : exchanges) {
        EXPECT_EQ(jxbox::storedFromEvent(e.event), e.stored) << std::hex << e.event;
        EXPECT_EQ(jxbox::eventFromStored(e.stored), e.event) << std::hex << e.stored;
    }
}

TEST(BoxColors, FixedColourActionsLandOnTheirIndices) {
    constexpr uint32_t N = 0xFFFF;
    struct Range {
        int32_t first;
        // A pointer to member lets one loop check a different field for each range.
        uint32_t JxBoxACData::*field;
        std::vector<uint32_t> indices;
    };
    // None, 3DDKSHADOW, 3DFACE, 3DHIGHLIGHT, 3DLIGHT, 3DSHADOW, ACTIVECAPTION, APPWORKSPACE,
    // DESKTOP, HIGHLIGHT, INACTIVECAPTION, INFOBK, MENU, SCROLLBAR, WINDOW, WINDOWFRAME.
    const std::vector<uint32_t> fill = {N, 21, 15, 20, 22, 16, 2, 12, 1, 13, 3, 24, 4, 0, 5, 6};
    // None, 3DDKSHADOW, 3DFACE, 3DHIGHLIGHT, 3DLIGHT, 3DSHADOW, ACTIVEBORDER, INACTIVEBORDER,
    // WINDOWFRAME.
    const std::vector<uint32_t> border = {N, 21, 15, 20, 22, 16, 10, 11, 6};
    // None, 3DHIGHLIGHT, 3DSHADOW, BTNTEXT, CAPTIONTEXT, GRAYTEXT, HIGHLIGHTTEXT,
    // INACTIVECAPTIONTEXT, INFOTEXT, MENUTEXT, WINDOWTEXT.
    const std::vector<uint32_t> text = {N, 20, 16, 18, 9, 17, 14, 19, 23, 7, 8};
    // The ranges join without gaps: 16 fills cover actions 6 to 21, the borders 22 to 30 and 31 to
    // 39, the text 40 to 50. An entry added to or removed from a table shifts the action that its
    // successors are checked against.
    const Range ranges[] = {{6, &JxBoxACData::fillColor, fill},
                            {22, &JxBoxACData::borderColor1, border},
                            {31, &JxBoxACData::borderColor2, border},
                            {40, &JxBoxACData::textColor, text}};
    gvdwriter::BoxBlock block = smallBox();
    // The starting word occurs in none of the tables, so a first action that does nothing cannot
    // pass by chance.
    block.fillColor = block.borderColor1 = block.borderColor2 = block.textColor = 0x80000000;
    block.hyperlinkColor = 0x80000000;
    BoxFrame f({{1, block}}, {{1, 0, 0}});
    CRunJxBox* b = f.box(0);
    ASSERT_NE(b, nullptr);
    for (const Range& r : ranges)
        for (size_t k = 0; k < r.indices.size(); k++) {
            const int32_t action = r.first + static_cast<int32_t>(k);
            b->action(action, nullptr);
            EXPECT_EQ(b->rData.*r.field, r.indices[k]) << "action " << action;
        }
    // The hyperlink colour lies in rData1, out of reach of the member pointer, so it gets its own
    // loop. Its actions, 65 to 75, follow the same table as the text colour's.
    for (size_t k = 0; k < text.size(); k++) {
        b->action(65 + static_cast<int32_t>(k), nullptr);
        EXPECT_EQ(b->rData1.dwUnderlinedColor, text[k]) << "action " << 65 + k;
    }
    // Action 26 is the first border's 3DLIGHT.
    b->action(26, nullptr);
    EXPECT_EQ(jxbox::resolveColor(b->rData.borderColor1, Marking::stored), 0xE3E3E3u);
}

TEST(BoxColors, TextColourActionsMarkTheTextOnlyWhenTheWordChanges) {
    // The box starts at index 20, the very word that action 41 writes, so that action is no
    // change.
    gvdwriter::BoxBlock block = smallBox(20);
    BoxFrame f({{1, block}}, {{1, 0, 0}});
    CRunJxBox* b = f.box(0);
    ASSERT_NE(b, nullptr);
    b->updated = false;
    b->action(41, nullptr);  // 3DHIGHLIGHT, as it is
    EXPECT_FALSE(b->updated);
    b->action(42, nullptr);  // 3DSHADOW
    EXPECT_TRUE(b->updated);
    EXPECT_EQ(b->rData.textColor, 16u);
    b->updated = false;
    b->action(7, nullptr);  // a fill colour does not touch the text
    EXPECT_FALSE(b->updated);
    b->action(66, nullptr);  // a hyperlink colour does
    EXPECT_TRUE(b->updated);
}

ExpressionWriter boxExpression(int n, std::optional<int32_t> argument = std::nullopt) {
    // An expression with an argument needs the argument and the closing token after it; one
    // without gets neither.
    ExpressionWriter e = ExpressionWriter().object(KIND_A, 80 + n, 1);
    if (argument) e.integer(*argument).close();
    return e;
}

TEST(BoxColors, EventValueActionsAndColourExpressions) {
    // The value goes in and comes back in the event marking, while the field holds the stored one:
    // 0x0000FF00 is kept as 0x8000FF00 and read as 0x0000FF00 again.
    struct Case {
        int32_t action;
        int32_t value;
        int expression;
        uint32_t stored;
    } cases[] = {
        {51, static_cast<int32_t>(0x80000016), 0, 22},
        {51, 0x0000FF00, 0, 0x8000FF00},
        {52, static_cast<int32_t>(0x8000FFFF), 1, 0xFFFF},
        {53, 0x00123456, 2, 0x80123456},
        {54, static_cast<int32_t>(0x80000008), 3, 8},
        {76, 0x000000FF, 33, 0x800000FF},
    };
    for (const Case& c : cases) {
        EventProgramWriter w = boxProgram();
        w.event({boxAlways()}, {boxAction(1, c.action, {boxInt(c.value)}), setGlobal(1, boxExpression(c.expression))});
        BoxFrame f({{1, smallBox()}}, {{1, 0, 0}}, w);
        CRunJxBox* b = f.box(0);
        ASSERT_NE(b, nullptr);
        f.tick();
        // The field to look at depends on the action; 76, the case left over, is the hyperlink
        // colour.
        const uint32_t stored = c.action == 51 ? b->rData.fillColor : c.action == 52 ? b->rData.borderColor1
                              : c.action == 53 ? b->rData.borderColor2 : c.action == 54 ? b->rData.textColor
                                                                      : b->rData1.dwUnderlinedColor;
        EXPECT_EQ(stored, c.stored) << c.action;
        EXPECT_EQ(f.global(1), c.value) << c.action;
    }
}

TEST(BoxColors, PaletteExpressionsAndSysToRgb) {
    // Palette expressions answer in the event marking, so 3DLIGHT, index 22, is 0x80000016.
    // Expression 36 resolves such a word and swaps its outer bytes: index 13 is 0x3399FF and comes
    // out as 0xFF9933. No colour gives 0, and so does expression 37.
    struct Case {
        ExpressionWriter e;
        int32_t value;
    } cases[] = {
        {boxExpression(4), static_cast<int32_t>(0x80000015)},   // 3DDKSHADOW
        {boxExpression(7), static_cast<int32_t>(0x80000016)},   // 3DLIGHT
        {boxExpression(25), static_cast<int32_t>(0x80000000)},  // SCROLLBAR
        {boxExpression(28), static_cast<int32_t>(0x80000008)},  // WINDOWTEXT
        {boxExpression(36, static_cast<int32_t>(0x8000000D)), 0xFF9933},
        {boxExpression(36, 0x00123456), 0x563412},
        {boxExpression(36, static_cast<int32_t>(0x8000FFFF)), 0},
        {boxExpression(37), 0},
    };
    for (const Case& c : cases) {
        EventProgramWriter w = boxProgram();
        w.event({boxAlways()}, {setGlobal(1, c.e)});
        BoxFrame f({{1, smallBox()}}, {{1, 0, 0}}, w);
        ASSERT_NE(f.box(0), nullptr);
        f.tick();
        EXPECT_EQ(f.global(1), c.value) << std::hex << c.value;
    }
}

TEST(BoxColors, TextColourServices) {
    gvdwriter::BoxBlock block = smallBox(13);
    BoxFrame f({{1, block}}, {{1, 0, 0}});
    CRunJxBox* b = f.box(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getRunObjectTextColor(), 0x3399FF);
    // The getter must answer black here and not hand out the marker itself.
    b->rData.textColor = jxbox::NO_COLOR;
    EXPECT_EQ(b->getRunObjectTextColor(), 0);
    // The setter takes a bare colour and adds the top bit that marks a direct one; the getter
    // removes it again.
    b->setRunObjectTextColor(0x00ABCDEF);
    EXPECT_EQ(b->rData.textColor, 0x80ABCDEFu);
    EXPECT_EQ(b->getRunObjectTextColor(), 0xABCDEF);
}

}  // namespace
}  // namespace boxtest
