// The box's data block in both encodings, as the host hands it to the box: the fields, the font,
// the text and its cut at the last backslash-n pair, and damaged blocks.
#include <gtest/gtest.h>

#include "Boxes/BoxColors.h"
#include "CFile.h"
#include "CTextSurface.h"
#include "Extensions/Boxes/BoxFixture.h"

namespace boxtest {
namespace blocktest {

// Turns box descriptions into block bytes, lets a frame build the box from them and compares the
// box's fields with the description. The description made here gives neighbouring fields unlike
// values, such as margins 3, 4, 5 and 6, so a field read from the wrong place shows up. Damaged
// blocks carry a wrong text size or are cut short, and are passed in raw; the box must still
// exist, with what could be read and zeros or an empty text for the rest.
gvdwriter::BoxBlock fullBlock() {
    gvdwriter::BoxBlock b;
    b.width = 120;
    b.height = 30;
    b.flags = 0x4000 | 0x20;
    b.fillColor = 0x80123456;
    b.borderColor1 = 20;
    b.borderColor2 = 16;
    b.image = IMAGE;
    b.textColor = 0x800000FF;
    b.marginLeft = 3, b.marginTop = 4, b.marginRight = 5, b.marginBottom = 6;
    b.fontHeight = -17;
    b.fontWeight = 700;
    b.fontFace = u"Courier";
    b.text = u"Caf\u00e9 au lait";
    b.hyperlinkColor = 0x80ABCDEF;
    return b;
}

class BoxBlockEncodings : public ::testing::TestWithParam<bool> {};

TEST_P(BoxBlockEncodings, FieldsFontTextAndTrailerAreRead) {
    BoxFrame f({{1, fullBlock()}}, {{1, 40, 50}}, boxProgram(), GetParam());
    ASSERT_NE(f.run, nullptr);
    CRunJxBox* b = f.box(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ho->getX(), 40);
    EXPECT_EQ(b->ho->getY(), 50);
    EXPECT_EQ(b->ho->getWidth(), 120);
    EXPECT_EQ(b->ho->getHeight(), 30);
    EXPECT_EQ(b->rData.dwFlags, 0x4020u);
    EXPECT_EQ(b->rData.fillColor, 0x80123456u);
    EXPECT_EQ(b->rData.borderColor1, 20u);
    EXPECT_EQ(b->rData.borderColor2, 16u);
    ASSERT_NE(b->rData.wImage, nullptr);
    EXPECT_EQ(b->rData.wImage->getWidth(), 8);
    EXPECT_EQ(b->rData.textColor, 0x800000FFu);
    EXPECT_EQ(b->rData.textMarginLeft, 3);
    EXPECT_EQ(b->rData.textMarginTop, 4);
    EXPECT_EQ(b->rData.textMarginRight, 5);
    EXPECT_EQ(b->rData.textMarginBottom, 6);
    EXPECT_EQ(b->wFont.lfFaceName, u"Courier");
    EXPECT_EQ(b->wFont.lfHeight, 17);
    EXPECT_EQ(b->wFont.lfWeight, 700);
    EXPECT_EQ(b->wFont.lfUnderline, 0);
    // A hyperlink has an underlined copy of its font.
    EXPECT_EQ(b->wUnderlinedFont.lfFaceName, u"Courier");
    EXPECT_EQ(b->wUnderlinedFont.lfUnderline, 1);
    EXPECT_EQ(b->pText, u"Caf\u00e9 au lait");
    EXPECT_EQ(b->rData1.dwVersion, 1u);
    // The hyperlink colour follows the text in the block, so reading it right also proves that the
    // text was consumed to its exact length.
    EXPECT_EQ(b->rData1.dwUnderlinedColor, 0x80ABCDEFu);
    EXPECT_EQ(b->getRunObjectTextColor(), 0x0000FF);
}

TEST_P(BoxBlockEncodings, TextSizeLiesAtTheEncodingsOffset) {
    const bool unicode = GetParam();
    std::vector<uint8_t> bytes = gvdwriter::boxBlock(fullBlock(), unicode);
    std::unique_ptr<CFile> file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    file->setUnicode(unicode);
    file->seek(unicode ? 208 : 128);
    const int32_t size = file->readAInt();
    // The size counts bytes. What precedes the text is the offset plus the 4 bytes of the size
    // itself, 208 + 4 = 212 or 128 + 4 = 132, and the 8 bytes after the text are the trailer.
    EXPECT_EQ(size, static_cast<int32_t>(bytes.size()) - (unicode ? 212 : 132) - 8);
    EXPECT_EQ(file->readAStringWithSize(unicode ? size / 2 : size), u"Caf\u00e9 au lait");
}

INSTANTIATE_TEST_SUITE_P(Box, BoxBlockEncodings, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Unicode" : "EightBit"; });

TEST(BoxBlock, TextIsCutBeforeTheLastBackslashNPair) {
    // The doubled backslashes make a backslash and a letter n, two characters and not a line
    // break. The last pair decides: the text of three words loses Three alone, and a pair at the
    // very start leaves nothing.
    struct Case {
        std::u16string stored, shown;
    } cases[] = {
        {u"Plain words", u"Plain words"},
        {u"First\\nSecond", u"First"},
        {u"One\\nTwo\\nThree", u"One\\nTwo"},
        {u"\\n", u""},
        {u"Back\\slash", u"Back\\slash"},
    };
    for (bool unicode : {false, true})
        for (const Case& c : cases) {
            gvdwriter::BoxBlock b;
            b.width = 50, b.height = 20;
            b.text = c.stored;
            BoxFrame f({{1, b}}, {{1, 0, 0}}, boxProgram(), unicode);
            ASSERT_NE(f.box(0), nullptr);
            EXPECT_EQ(f.box(0)->pText, c.shown) << (unicode ? "unicode " : "8-bit ") << textToUtf8(c.stored);
        }
}

TEST(BoxBlock, DamagedBlocks) {
    struct Case {
        const char* name;
        std::optional<int32_t> size;  // the text size written in place of the text's
        size_t keep;                  // bytes of the block kept (0: all)
        std::u16string text;
        uint32_t hyperlink;
        int32_t width, height;
    } cases[] = {
        {"negative size", -4, 0, u"", 0, 120, 30},
        {"size past the block", 4000, 0, u"", 0, 120, 30},
        {"trailer cut", std::nullopt, 132 + 13 + 2, u"Caf\u00e9 au lait", 0, 120, 30},
        {"cut in the font record", std::nullopt, 60, u"", 0, 120, 30},
        {"cut after the width", std::nullopt, 2, u"", 0, 120, 0},
    };
    for (const Case& c : cases) {
        gvdwriter::BoxBlock b = fullBlock();
        b.textSizeOverride = c.size;
        std::vector<uint8_t> block = gvdwriter::boxBlock(b, false);
        // The cut comes after writing, so a size field that survives it still announces the full
        // text. Keeping 132 + 13 + 2 = 147 bytes leaves the text whole but ends before the
        // hyperlink colour, which then reads 0.
        if (c.keep != 0) block.resize(c.keep);
        BoxType t(1, {});
        t.raw = block;
        BoxFrame f({t}, {{1, 0, 0}});
        CRunJxBox* box = f.box(0);
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->pText, c.text) << c.name;
        // With a size of -4 or 4000 the end of the text cannot be found, so the colour behind it
        // is expected as 0, along with an empty text.
        EXPECT_EQ(box->rData1.dwUnderlinedColor, c.hyperlink) << c.name;
        EXPECT_EQ(box->ho->getWidth(), c.width) << c.name;
        EXPECT_EQ(box->ho->getHeight(), c.height) << c.name;
        // Two bytes hold the width and nothing more: 120 is kept, while the height and the flags
        // read as 0.
        if (c.keep == 2) {
            EXPECT_EQ(box->rData.dwFlags, 0u) << c.name;
        }
    }
}

TEST(BoxBlock, NoBlockMakesABoxOfZeros) {
    BoxType t(1, {});
    t.raw = std::vector<uint8_t>{};
    BoxFrame f({t}, {{1, 10, 10}});
    CRunJxBox* box = f.box(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ho->getWidth(), 0);
    EXPECT_EQ(box->ho->getHeight(), 0);
    EXPECT_TRUE(box->pText.empty());
    EXPECT_EQ(box->rData.wImage, nullptr);
    EXPECT_EQ(box->rData.dwFlags, 0u);
    EXPECT_EQ(box->wFont.lfFaceName, CFontInfo().lfFaceName);
    // No check follows: the tick just has to get through with a box that has neither size nor
    // image.
    f.tick();
}

TEST(BoxBlock, FontWithoutFaceNameKeepsTheDefault) {
    // An empty face name drops the stored font as a whole: the height must be the default too, not
    // the 17 that the stored -17 would give.
    gvdwriter::BoxBlock b = fullBlock();
    b.fontFace = u"";
    BoxFrame f({{1, b}}, {{1, 0, 0}});
    ASSERT_NE(f.box(0), nullptr);
    EXPECT_EQ(f.box(0)->wFont.lfFaceName, CFontInfo().lfFaceName);
    EXPECT_EQ(f.box(0)->wFont.lfHeight, CFontInfo().lfHeight);
}

TEST(BoxBlock, AnImageTheBankLacksIsNone) {
    gvdwriter::BoxBlock b = fullBlock();
    b.image = 7;
    BoxFrame f({{1, b}}, {{1, 0, 0}});
    ASSERT_NE(f.box(0), nullptr);
    EXPECT_EQ(f.box(0)->rData.wImage, nullptr);
}

}  // namespace
}  // namespace boxtest
