// The packer's table of extension kinds' block writers and the field readers they use: a kind's
// fields become its block, and a field missing, of the wrong type, out of range or unknown is
// refused with one error naming it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DataWriter.h"
#include "Tools/Packer/PackerKinds.h"

namespace {

using nlohmann::json;
using packer::KindFields;

// A block of every reader's kind: a 16-bit count from 1 to 100 (required), a flag (false by
// default), a colour (white by default), a title in the application's encoding and a name in
// Windows-1252.
bool writeSampleBlock(KindFields& f, DataWriter& block) {
    int16_t count = 0;
    bool flag = false;
    uint32_t colour = 0;
    std::u16string title, name;
    // The || chain stops at the first reader that fails, so one error is left even when several
    // fields are wrong. std::nullopt as the fallback makes count required, while the others carry
    // a default. All reading comes before the first write, so a refused object adds nothing to the
    // block.
    if (!f.integer("count", 1, 100, std::nullopt, count) || !f.boolean("flag", false, flag) ||
        !f.colour("colour", 0xFFFFFFu, colour) || !f.text("title", KindFields::Encoding::application, u"", title, 20) ||
        !f.text("name", KindFields::Encoding::windows1252, u"n", name))
        return false;
    // The order and widths here are the block's layout, and the expected bytes in the tests repeat
    // them: 16 bits, one byte, 32 bits, then the two texts.
    block.i16(count).u8(flag ? 1 : 0).i32(static_cast<int32_t>(colour));
    f.writeText(block, title, KindFields::Encoding::application);
    f.writeText(block, name, KindFields::Encoding::windows1252);
    return true;
}
// The tests find the writer without any other call, so this line is what puts it in the table.
GVDPACK_KIND(u"SampleKind", writeSampleBlock);

// Names that writeSampleBlock does not read but that must not count as unknown. They are allowed,
// not required: most cases below leave them out.
const std::set<std::string> COMMON = {"handle", "type", "extension"};

bool write(const json& object, bool unicode, std::vector<uint8_t>& block, std::string& error) {
    // Looked up in lower case although it is registered as SampleKind, so every test here also
    // depends on the search ignoring case.
    packer::KindWriter w = packer::findKindWriter(u"samplekind");
    // The comma operator sets the error and then returns false.
    if (w == nullptr) return error = "no writer", false;
    // The object passes through text to become the packer's own json type.
    const packer::json read = packer::json::parse(object.dump());
    return packer::writeKindBlock(w, read, "extension object 3 (SampleKind)", unicode, COMMON, block, error);
}

TEST(PackerKinds, AKindsFieldsMakeItsBlockInTheApplicationsEncoding) {
    json object = json::parse(R"j({"handle": 3, "type": "extension", "extension": "SampleKind", "count": 7, "flag": true,
                                   "colour": "#102030", "title": "\u00e9t\u00e9", "name": "caf\u00e9"})j");
    for (bool unicode : {true, false}) {
        SCOPED_TRACE(unicode);
        std::vector<uint8_t> block;
        std::string error;
        ASSERT_TRUE(write(object, unicode, block, error)) << error;
        // The expected block is built with the same DataWriter. Only the title follows the unicode
        // setting; the name is 8-bit text in both passes.
        DataWriter expected(unicode);
        expected.i16(7).u8(1).i32(0x102030);
        if (unicode)
            expected.string16(u"\u00e9t\u00e9");
        else
            expected.string8(u"\u00e9t\u00e9");
        expected.string8(u"caf\u00e9");
        EXPECT_EQ(block, expected.bytes);
    }
    // The fallbacks of the fields left out.
    std::vector<uint8_t> block;
    std::string error;
    ASSERT_TRUE(write(json::parse(R"j({"count": 1})j"), true, block, error)) << error;
    DataWriter expected(true);
    // With only count given, the flag is 0, the colour white, the title empty and the name "n", as
    // writeSampleBlock sets them.
    expected.i16(1).u8(0).i32(0xFFFFFF).string16(u"").string8(u"n");
    EXPECT_EQ(block, expected.bytes);
}

TEST(PackerKinds, AFieldThatCannotBeWrittenIsNamedInOneError) {
    struct Case {
        const char* fields;
        bool unicode;
        // Only the start of the message is compared, so a case may leave out the value quoted at
        // its end.
        const char* error;
    } cases[] = {
        {R"j({})j", true, "field count of extension object 3 (SampleKind) is missing"},
        {R"j({"count": "7"})j", true, "field count of extension object 3 (SampleKind) is an integer from 1 to 100, not \"7\""},
        {R"j({"count": 101})j", true, "field count of extension object 3 (SampleKind) is an integer from 1 to 100, not 101"},
        {R"j({"count": 2.5})j", true, "field count of extension object 3 (SampleKind) is an integer from 1 to 100, not 2.5"},
        {R"j({"count": 18446744073709551615})j", true, "field count of extension object 3 (SampleKind) is an integer from 1 to 100"},
        {R"j({"count": 1, "flag": 1})j", true, "field flag of extension object 3 (SampleKind) is true or false, not 1"},
        {R"j({"count": 1, "colour": "#12345"})j", true, "field colour of extension object 3 (SampleKind) is a colour \"#RRGGBB\""},
        {R"j({"count": 1, "colour": "#12345G"})j", true, "field colour of extension object 3 (SampleKind) is a colour \"#RRGGBB\""},
        {R"j({"count": 1, "title": 5})j", true, "field title of extension object 3 (SampleKind) is a string, not 5"},
        {R"j({"count": 1, "title": "aaaaaaaaaaaaaaaaaaaaa"})j", true, "field title of extension object 3 (SampleKind) has at most 20 characters"},
        // Windows-1252 holds the euro sign but not a macron, in an 8-bit field or an 8-bit file.
        {R"j({"count": 1, "name": "\u0101"})j", true, "field name of extension object 3 (SampleKind) holds a character that Windows-1252 lacks"},
        {R"j({"count": 1, "title": "\u0101"})j", false, "field title of extension object 3 (SampleKind) holds a character that Windows-1252 lacks"},
        {R"j({"count": 1, "colour_": "#000000"})j", true, "unknown field colour_ of extension object 3 (SampleKind)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The 9 marks the block: a refused object must neither add to it nor clear it.
        std::vector<uint8_t> block{9};
        std::string error;
        EXPECT_FALSE(write(json::parse(c.fields), c.unicode, block, error));
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(block, std::vector<uint8_t>{9}) << "no block is made";
    }
    std::vector<uint8_t> block;
    std::string error;
    // The euro sign is U+20AC, above 255, yet Windows-1252 has a byte for it. A check that
    // compared code points with 255 would wrongly refuse it.
    EXPECT_TRUE(write(json::parse(R"j({"count": 1, "name": "\u20ac"})j"), true, block, error)) << error;
}

TEST(PackerKinds, TheTableFindsAKindByNameWithoutCaseAndNotesOneGivenTwice) {
    EXPECT_EQ(packer::findKindWriter(u"SAMPLEKIND"), &writeSampleBlock);
    EXPECT_EQ(packer::findKindWriter(u"OtherKind"), nullptr);
    // Compared with the count before, so the test does not assume that no other kind was
    // registered twice.
    size_t twice = packer::kindsRegisteredTwice().size();
    packer::KindRegistrar again(u"samplekind", &writeSampleBlock);
    ASSERT_EQ(packer::kindsRegisteredTwice().size(), twice + 1);
    EXPECT_EQ(packer::kindsRegisteredTwice().back(), u"samplekind");
    // Both lists outlive this test, so the second registration is taken out of each again. This
    // relies on the registrar adding at the end, and on the ASSERT above having shown that there
    // is an entry to remove.
    packer::kindsRegisteredTwice().pop_back();
    packer::kindTable().pop_back();
}

}  // namespace
