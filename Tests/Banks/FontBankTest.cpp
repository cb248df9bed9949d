// The font bank over font bank chunks of both record sizes written by the data-file writer: the
// index, the loads of a frame, fonts added at run time, the default font, damaged records, and the
// platform fonts the records make.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CFile.h"
#include "CFontBank.h"
#include "CFontInfo.h"
#include "FontWriter.h"
#include "PlatformFont.h"
#include "StringUtilities.h"
#include "Support/LogCapture.h"

namespace {

using gvdwriter::FontRecord;

FontRecord record(int32_t handle, std::u16string face = u"Arial", int32_t height = -12, int32_t weight = 400,
                  int italic = 0) {
    FontRecord r;
    r.handle = handle;
    r.faceName = std::move(face);
    r.height = height;
    r.weight = weight;
    r.italic = italic;
    return r;
}

// A bank indexed over a chunk body, with the string width as its parameter (true: 16-bit).
class FontBankTest : public ::testing::TestWithParam<bool> {
protected:
    bool index(const std::vector<uint8_t>& body) {
        bytes = body;
        file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        file->setUnicode(GetParam());
        bank = CFontBank::initWithApp(nullptr, file.get());
        return bank->preLoad(static_cast<int32_t>(bytes.size()));
    }
    bool index(const std::vector<FontRecord>& records) { return index(gvdwriter::fontBankBody(records, GetParam())); }
    // Counts the handles, then loads, as a frame start does.
    void loadFrame(const std::vector<int16_t>& handles) {
        bank->resetToLoad();
        for (int16_t h : handles) EXPECT_EQ(bank->enumerate(h), -1);
        bank->load();
    }
    std::vector<uint8_t> bytes;
    std::unique_ptr<CFile> file;
    std::unique_ptr<CFontBank> bank;
};

TEST_P(FontBankTest, RecordsHaveTheSizeOfTheStringWidth) {
    auto body = gvdwriter::fontBankBody({record(0), record(1)}, GetParam());
    EXPECT_EQ(body.size(), 4u + 2u * (GetParam() ? 108u : 76u));
    ASSERT_TRUE(index(body));
    EXPECT_EQ(bank->offsetsToFonts[1] - bank->offsetsToFonts[0], GetParam() ? 108 : 76);
}

TEST_P(FontBankTest, HandlesIndexTheRecordsAndAFrameLoadsWhatItCounts) {
    ASSERT_TRUE(index({record(0, u"Arial"), record(5, u"Times New Roman", -13, 700, 1), record(1, u"Courier New")}));
    EXPECT_EQ(bank->maxHandlesReel, 6);
    loadFrame({0, 1, 3, 5, 5, 42});
    EXPECT_EQ(bank->nFonts, 3);
    EXPECT_EQ(bank->getFontFromHandle(3), nullptr);  // no record
    CFont* times = bank->getFontFromHandle(5);
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->useCount, 2);
    EXPECT_EQ(times->lfHeight, 13);
    EXPECT_EQ(times->lfWeight, 700);
    EXPECT_EQ(times->lfItalic, 1);
    EXPECT_EQ(times->lfFaceName, u"Times New Roman");
    ASSERT_NE(bank->getFontFromHandle(1), nullptr);
    EXPECT_EQ(bank->getFontFromHandle(1)->lfFaceName, u"Courier New");
    // Out of range and negative handles have no font.
    for (int16_t h : {6, 100, -2, -32768}) EXPECT_EQ(bank->getFontFromHandle(h), nullptr) << h;
    EXPECT_EQ(bank->getFontFromIndex(3), nullptr);
    EXPECT_EQ(bank->getFontFromIndex(-1), nullptr);

    // The next frame keeps a font it counts again, releases the others and reads the new ones.
    loadFrame({5});
    EXPECT_EQ(bank->getFontFromHandle(5), times);
    EXPECT_EQ(bank->getFontFromHandle(0), nullptr);
    EXPECT_EQ(bank->getFontFromHandle(1), nullptr);
    EXPECT_EQ(bank->nFonts, 1);
}

TEST_P(FontBankTest, TheDefaultFontIsMadeWhenAFrameCountsItAndLoadsLeaveIt) {
    ASSERT_TRUE(index({record(0)}));
    EXPECT_EQ(bank->getFontFromHandle(-1), nullptr);
    loadFrame({-1});
    CFont* fallback = bank->getFontFromHandle(-1);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->lfHeight, 12);
    EXPECT_EQ(fallback->lfWeight, 400);
    EXPECT_EQ(fallback->lfFaceName, u"Arial");
    loadFrame({0});
    EXPECT_EQ(bank->getFontFromHandle(-1), fallback);
    // A handle counted without a record falls back to it.
    EXPECT_EQ(bank->getFontOrDefault(3), fallback);
}

TEST_P(FontBankTest, AddedFontsMatchWithoutCaseTakeNewHandlesAndGoAtTheNextLoad) {
    ASSERT_TRUE(index({record(0), record(2)}));
    loadFrame({0});
    CFontInfo arial;
    arial.lfHeight = 20;
    arial.lfFaceName = u"arial";
    int16_t first = bank->addFont(arial);
    EXPECT_EQ(first, 3);  // the first at or above one past the file's highest handle
    arial.lfFaceName = u"Arial";
    EXPECT_EQ(bank->addFont(arial), first);
    arial.lfHeight = 21;
    int16_t second = bank->addFont(arial);
    EXPECT_EQ(second, 4);
    ASSERT_NE(bank->getFontFromHandle(second), nullptr);
    EXPECT_EQ(bank->getFontFromHandle(second)->lfHeight, 21);
    // A description equal to a font of the file answers the file's handle.
    CFontInfo fileFont;
    fileFont.lfHeight = 12;
    EXPECT_EQ(bank->addFont(fileFont), 0);
    // Ten more fill the grown tables.
    for (int i = 0; i < 12; i++) {
        arial.lfHeight = 30 + i;
        EXPECT_EQ(bank->addFont(arial), 5 + i);
    }
    // A load rebuilds the table from the file's handles: the added fonts are released.
    loadFrame({0});
    EXPECT_EQ(bank->getFontFromHandle(first), nullptr);
    EXPECT_EQ(bank->maxHandlesTotal, 3);
    EXPECT_EQ(bank->nFonts, 1);
}

TEST_P(FontBankTest, ARecordOfANegativeHandleIsLeftOutOfTheIndex) {
    ASSERT_TRUE(index({record(0, u"First"), record(-3, u"Negative"), record(2, u"Second")}));
    EXPECT_EQ(bank->maxHandlesReel, 3);
    loadFrame({0, 2, -3});
    ASSERT_NE(bank->getFontFromHandle(2), nullptr);
    EXPECT_EQ(bank->getFontFromHandle(2)->lfFaceName, u"Second");
    EXPECT_EQ(bank->getFontFromHandle(-3), nullptr);
}

TEST_P(FontBankTest, AFaceNameWithoutAnEndIsReadToThirtyTwoCharacters) {
    std::u16string longName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    ASSERT_TRUE(index({record(0, longName), record(1, u"Next")}));
    loadFrame({0, 1});
    ASSERT_NE(bank->getFontFromHandle(0), nullptr);
    EXPECT_EQ(bank->getFontFromHandle(0)->lfFaceName, longName.substr(0, 32));
    ASSERT_NE(bank->getFontFromHandle(1), nullptr);
    EXPECT_EQ(bank->getFontFromHandle(1)->lfFaceName, u"Next");
}

TEST_P(FontBankTest, DamagedChunksAreRefused) {
    LogCapture log;
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
    };
    auto cut = gvdwriter::fontBankBody({record(0), record(1)}, GetParam());
    cut.resize(cut.size() - 10);
    const Case cases[] = {
        {"more records counted than written", gvdwriter::fontBankBody(3, {record(0)}, GetParam())},
        {"a negative count", gvdwriter::fontBankBody(-1, {}, GetParam())},
        {"a record cut short", cut},
        {"no count", {1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(index(c.body)) << c.name;
        EXPECT_TRUE(log.contains("The font bank is damaged")) << c.name;
    }
    // An empty bank is not damaged.
    EXPECT_TRUE(index(gvdwriter::fontBankBody({}, GetParam())));
    EXPECT_EQ(bank->maxHandlesReel, 0);
}

INSTANTIATE_TEST_SUITE_P(StringWidths, FontBankTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unicode" : "Ansi"; });

TEST(FontRecordFonts, RecordsAskForTheirStyledNameOrFamilyAndElseTheSystemFont) {
    struct Case {
        const char16_t* face;
        int32_t weight;
        uint8_t italic;
        const char* postscript;
    };
    const Case cases[] = {
        // "Arial-BoldItalic" is no font's name: the family Arial, whose metric alias is installed.
        {u"Arial", 700, 1, "LiberationSans-BoldItalic"},
        {u"Arial", 400, 0, "LiberationSans"},
        {u"Times New Roman", 400, 1, "LiberationSerif-Italic"},
        {u"Liberation Serif", 700, 0, "LiberationSerif-Bold"},
        {u"LiberationMono", 700, 0, "LiberationMono-Bold"},  // the font name "LiberationMono-Bold"
        // Helvetica is the system font without asking for a named font.
        {u"Helvetica", 700, 0, "LiberationSans-Bold"},
        {u"Helvetica", 400, 1, "LiberationSans-Italic"},
        // A face the system has no family or alias for: the system font, not a generic fallback.
        {u"No Such Face", 700, 0, "LiberationSans-Bold"},
        {u"No Such Face", 400, 0, "LiberationSans"},
    };
    for (const Case& c : cases) {
        CFont font;
        font.lfFaceName = c.face;
        font.lfWeight = c.weight;
        font.lfItalic = c.italic;
        font.lfHeight = 13;
        platform::Font* made = font.createFont();
        ASSERT_NE(made, nullptr) << textToUtf8(c.face);
        EXPECT_EQ(made->face().postscriptName, c.postscript) << textToUtf8(c.face);
        EXPECT_FLOAT_EQ(made->size(), 13.0f);
        EXPECT_EQ(font.createFont(), made);  // made once and kept
    }
}

TEST(FontRecordFonts, DescriptionsGoBothWays) {
    CFontInfo info;
    info.lfHeight = 17;
    info.lfWeight = 700;
    info.lfItalic = 1;
    info.lfUnderline = 1;
    info.lfStrikeOut = 1;
    info.lfFaceName = u"Verdana";
    auto font = CFont::createFromFontInfo(info);
    EXPECT_EQ(font->handle, 0);
    EXPECT_EQ(font->lfWidth, 0);
    auto back = font->getFontInfo();
    EXPECT_EQ(back->lfHeight, 17);
    EXPECT_EQ(back->lfWeight, 700);
    EXPECT_EQ(back->lfItalic, 1);
    EXPECT_EQ(back->lfUnderline, 1);
    EXPECT_EQ(back->lfStrikeOut, 1);
    EXPECT_EQ(back->lfFaceName, u"Verdana");
}

}  // namespace
