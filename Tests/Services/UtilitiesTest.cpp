/*
 * Checks the byte and text helpers against fixed answers and by round trips: deflate and inflate,
 * Base64, MD5, URL escaping, UTF-8 and Windows-1252 conversion, and case folding. Failure is
 * reported through an empty optional, so the tests tell a refused input from one that yields
 * nothing. The cases share no state beyond the small helper that turns a string into bytes, and
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include "DataUtilities.h"
#include "StringUtilities.h"

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(DataUtilities, ZlibRoundTrips) {
    std::vector<uint8_t> input;
    // i * 31 alone repeats its low byte every 256 values; i >> 7 changes every 128, which breaks
    // up that cycle.
    for (int i = 0; i < 100000; i++) input.push_back(static_cast<uint8_t>((i * 31) ^ (i >> 7)));
    auto packed = zlibDeflate(input);
    ASSERT_FALSE(packed.empty());
    auto back = zlibInflate(packed);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, input);
    auto sized = zlibInflate(packed, input.size());
    ASSERT_TRUE(sized.has_value());
    EXPECT_EQ(*sized, input);
    // Highly compressible data outgrows the first estimate many times over.
    std::vector<uint8_t> zeros(5 << 20, 0);
    auto z = zlibInflate(zlibDeflate(zeros));
    ASSERT_TRUE(z.has_value());
    EXPECT_EQ(z->size(), zeros.size());
}

TEST(DataUtilities, AnAnnouncedSizeIsHeldWithinWhatTheStreamCanGive) {
    // A record announcing 1 GiB over a few compressed bytes: nothing that large is allocated.
    auto small = zlibDeflate(bytesOf("abc"));
    // The ceiling equals the announced size, so it is not the ceiling that keeps the allocation
    // small.
    auto out = zlibInflate(small, size_t(1) << 30, size_t(1) << 30);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, bytesOf("abc"));
    // A deflate match gives at most 258 bytes and costs at least two bits, so one stream byte
    // yields at most 4 * 258 = 1032.
    EXPECT_LE(out->capacity(), (small.size() + 1) * 1032);
    EXPECT_FALSE(zlibInflate(bytesOf("not a zlib stream"), size_t(1) << 30).has_value());
    // Streams of the highest ratio still inflate whole, announced or not.
    for (size_t n : {size_t(258), size_t(5) << 20, size_t(64) << 20}) {
        std::vector<uint8_t> zeros(n, 0);
        auto packed = zlibDeflate(zeros);
        // Zero means no size is announced. The ceiling passed below is exactly n, so output that
        // just reaches it must be accepted.
        for (size_t announced : {size_t(0), n}) {
            auto back = zlibInflate(packed, announced, n);
            ASSERT_TRUE(back.has_value()) << n << " " << announced;
            EXPECT_EQ(back->size(), n);
        }
    }
}

TEST(DataUtilities, GzipDetectsBothHeaders) {
    auto input = bytesOf("the quick brown fox jumps over the lazy dog");
    auto g = gzipDeflate(input);
    ASSERT_GE(g.size(), 2u);
    EXPECT_EQ(g[0], 0x1F);
    EXPECT_EQ(*gzipInflate(g), input);
    EXPECT_EQ(*gzipInflate(zlibDeflate(input)), input);
    EXPECT_FALSE(zlibInflate(g).has_value()) << "zlibInflate takes zlib headers only";
}

TEST(DataUtilities, BadStreams) {
    // Empty input is a success with no bytes, which matches zlibDeflate giving no bytes for empty
    // input.
    auto empty = zlibInflate(std::vector<uint8_t>{});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(zlibInflate(bytesOf("not a zlib stream")).has_value());
    auto packed = zlibDeflate(bytesOf(std::string(1000, 'a')));
    packed.resize(packed.size() / 2);
    EXPECT_FALSE(zlibInflate(packed).has_value()) << "a cut stream is not a clean end";
    auto bomb = zlibDeflate(std::vector<uint8_t>(1 << 20, 7));
    EXPECT_FALSE(zlibInflate(bomb, 0, 4096).has_value()) << "output above the ceiling is refused";
    EXPECT_TRUE(zlibDeflate(std::vector<uint8_t>{}).empty());
}

TEST(DataUtilities, Base64) {
    struct Case {
        const char* in;
        const char16_t* out;
    };
    const Case cases[] = {{"", u""}, {"f", u"Zg=="}, {"fo", u"Zm8="}, {"foo", u"Zm9v"}, {"foobar", u"Zm9vYmFy"}};
    for (const auto& c : cases) EXPECT_EQ(base64encode(bytesOf(c.in)), c.out) << c.in;
    // The bits 11111011 11111111 split into 62, 63 and 60, which reach the two symbols of the
    // standard alphabet, + and /.
    std::vector<uint8_t> high = {0xFB, 0xFF};
    EXPECT_EQ(base64encode(high), u"+/8=");
}

TEST(StringUtilities, Md5) {
    EXPECT_EQ(md5(u""), u"d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5(u"abc"), u"900150983cd24fb0d6963f7d28e17f72");
    // The null is appended by itself because a literal converted from a pointer would end at it.
    // The hash covers only the text before the first null.
    std::u16string embedded = u"abc";
    embedded.push_back(u'\0');
    embedded += u"def";
    EXPECT_EQ(md5(embedded), md5(u"abc"));
}

TEST(StringUtilities, UrlEncode) {
    EXPECT_EQ(urlEncode(u"a b&x=d"), u"a%20b%26x%3Dd");
    EXPECT_EQ(urlEncode(u"100%"), u"100%25");
    EXPECT_EQ(urlEncode(u"A-z_0.9~'"), u"A-z_0.9~'");
    EXPECT_EQ(urlEncode(u":/?#[]@!$&()*+,;="), u"%3A%2F%3F%23%5B%5D%40%21%24%26%28%29%2A%2B%2C%3B%3D");
    // Escapes are made from the UTF-8 bytes, so one character can give several.
    EXPECT_EQ(urlEncode(u"\u00e9"), u"%C3%A9");
}

TEST(StringUtilities, ConversionsAndCase) {
    EXPECT_EQ(utf8ToText("h\xC3\xA9llo \xE4\xB8\x96"), u"h\u00e9llo \u4e16");
    EXPECT_EQ(textToUtf8(u"h\u00e9"), "h\xC3\xA9");
    // The literal is split because \xFF followed by b would be read as one longer hex escape.
    EXPECT_EQ(utf8ToText("a\xFF" "b"), u"a\uFFFDb");
    std::u16string astral = u"\U0001F600";
    EXPECT_EQ(utf8ToText(textToUtf8(astral)), astral);

    // Windows-1252 assigns no character to 0x81: the strict decoder refuses it, the other maps it
    // to U+0081, and the encoder turns that back into the byte.
    const uint8_t undefined[] = {'a', 0x81, 'b'};
    EXPECT_FALSE(decodeWindows1252Strict(undefined, 3).has_value());
    EXPECT_EQ(decodeWindows1252(undefined, 3), u"a\u0081b");
    const uint8_t euro[] = {0x80, 0xE9};
    EXPECT_EQ(*decodeWindows1252Strict(euro, 2), u"\u20ac\u00e9");
    EXPECT_EQ(*encodeWindows1252(u"\u20ac\u00e9\u0081"), "\x80\xE9\x81");
    EXPECT_FALSE(encodeWindows1252(u"\u4e16").has_value());

    EXPECT_EQ(compareCaseInsensitive(u"HeLLo", u"hello"), 0);
    // By raw code units B (66) would sort before a (97); ignoring case, a comes first.
    EXPECT_LT(compareCaseInsensitive(u"apple", u"Banana"), 0);
    EXPECT_TRUE(equalsCaseInsensitive(u"\u00c9T\u00c9", u"\u00e9t\u00e9"));
    // Upper-casing can lengthen the text, here from six units to seven.
    EXPECT_EQ(toUpperText(u"stra\u00dfe"), u"STRASSE");
    EXPECT_EQ(toLowerText(u"\u00c9A"), u"\u00e9a");
}

}  // namespace
