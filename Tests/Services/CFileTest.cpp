/*
 * Checks the binary reader and the chunk walker built on it, with hand-written bytes or DataWriter
 * output as input. The reader keeps a position, a failure flag and a Unicode flag between calls,
 * so the order of the reads in a test matters, and the position checks show how many bytes they
 * took. The walker tests use a handler that records what it was given.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CChunk.h"
#include "CFile.h"
#include "DataWriter.h"

namespace {

// Only the vector's pointer and length go to the reader, so callers keep the vector in a local
// that outlives it.
std::unique_ptr<CFile> over(const std::vector<uint8_t>& bytes, bool unicode = false) {
    auto f = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    f->setUnicode(unicode);
    return f;
}

// The same FF bytes are read signed and unsigned. The last four are stored low byte first, and the
// widths 2 + 2 + 1 + 1 + 4 add up to position 10.
TEST(CFile, IntegerReadersSignAndWidth) {
    std::vector<uint8_t> b = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12};
    auto f = over(b);
    EXPECT_EQ(f->readAShort(), -1);
    EXPECT_EQ(f->readAUnichar(), 65535);
    EXPECT_EQ(f->readAChar(), -1);
    EXPECT_EQ(f->readAByte(), 255);
    EXPECT_EQ(f->readAInt(), 0x12345678);
    EXPECT_EQ(f->getFilePointer(), 10);
    EXPECT_FALSE(f->failed());
}

// readAFloat takes a 32-bit integer in units of 1/65536: 0x00010000 is 65536, so 1.0, and
// 0xFFFF8000 is -32768, so -0.5. The colour uses four bytes, puts the first highest and drops the
// fourth.
TEST(CFile, RealsAndColours) {
    std::vector<uint8_t> b = {0x00, 0x00, 0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x10, 0x20, 0x30, 0x40};
    DataWriter w;
    w.raw(b).dbl(-2.25).dbl(1.5);
    auto f = over(w.bytes);
    EXPECT_FLOAT_EQ(f->readAFloat(), 1.0f);
    EXPECT_FLOAT_EQ(f->readAFloat(), -0.5f);
    EXPECT_EQ(f->readAColor(), 0x00102030u);
    EXPECT_DOUBLE_EQ(f->readADouble(), -2.25);
    EXPECT_DOUBLE_EQ(f->readADouble(), 1.5);
}

// An int needs four bytes and three are there: the read gives 0, not a partial value, and moves to
// the end. A seek too far likewise stops at the length, 3, and fails.
TEST(CFile, ReadsPastTheEndAnswerZeroAndFail) {
    std::vector<uint8_t> b = {1, 2, 3};
    auto f = over(b);
    EXPECT_EQ(f->readAInt(), 0);
    EXPECT_TRUE(f->failed());
    EXPECT_TRUE(f->IsEOF());
    EXPECT_EQ(f->readAByte(), 0);
    EXPECT_EQ(f->readAString(), u"");
    EXPECT_DOUBLE_EQ(f->readADouble(), 0.0);
    EXPECT_EQ(f->readNSData(2), nullptr);

    auto g = over(b);
    g->seek(100);
    EXPECT_TRUE(g->failed());
    EXPECT_EQ(g->getFilePointer(), 3);
    auto h = over(b);
    h->skipBytes(-5);
    EXPECT_TRUE(h->failed());
}

// A terminator counts as used: 1 byte, then 5 + 1 to reach 7. The fixed field moves on by its full
// 4 to 11, passing over the x behind the NUL.
TEST(CFile, StringsEightBit) {
    DataWriter w;
    w.u8(0);  // a terminator alone
    w.ascii("hello").u8(0);
    w.ascii("ab").u8(0).ascii("x");  // a fixed field of 4
    auto f = over(w.bytes);
    EXPECT_EQ(f->readAString(), u"");
    EXPECT_EQ(f->getFilePointer(), 1);
    EXPECT_EQ(f->readAString(), u"hello");
    EXPECT_EQ(f->readAStringWithSize(4), u"ab");
    EXPECT_EQ(f->getFilePointer(), 11);
    EXPECT_FALSE(f->failed());
}

// An empty string still takes 2 bytes for its terminator, and the fixed field's size counts
// characters, not bytes.
TEST(CFile, StringsUnicode) {
    DataWriter w(true);
    w.string(u"").string(u"h\u00e9\u4e16").fixedString(u"ab", 4);
    auto f = over(w.bytes, true);
    EXPECT_EQ(f->readAString(), u"");
    EXPECT_EQ(f->getFilePointer(), 2);
    EXPECT_EQ(f->readAString(), u"h\u00e9\u4e16");
    EXPECT_EQ(f->readAStringWithSize(4), u"ab");
    EXPECT_EQ(f->getFilePointer(), static_cast<int32_t>(w.size()));
}

TEST(CFile, CutStringsKeepTheCharactersPresentAndFail) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool unicode;
        int32_t field;  // 0: a NUL-ended string, else a fixed field of this many characters
        std::u16string expected;
    };
    const Case cases[] = {
        {{'a', 'b', 'c'}, false, 0, u"abc"},
        {{'a', 0, 'b'}, true, 0, u"a"},  // cut in the middle of its last unit
        {{}, false, 0, u""},
        {{'m', 'y', '.', 'i', 'n', 'i'}, false, 41, u"my.ini"},
        {{'A', 0, 'r', 0, 'i'}, true, 32, u"Ar"},
        {{'a', 'b', 0, 'c'}, false, 8, u"ab"},  // the NUL present still ends it
    };
    for (const Case& c : cases) {
        auto f = over(c.bytes, c.unicode);
        EXPECT_EQ(c.field == 0 ? f->readAString() : f->readAStringWithSize(c.field), c.expected);
        EXPECT_TRUE(f->failed());
        // A leftover odd byte is used up too: for 'a', 0, 'b' in Unicode the lone 'b' gives no
        // character, yet the position is 3.
        EXPECT_EQ(f->getFilePointer(), static_cast<int32_t>(c.bytes.size()));
    }
}

// 0x80 becomes the euro sign, U+20AC. 0x81 and 0x9D have no Windows-1252 character and come
// through as code points of the same value.
TEST(CFile, Windows1252UndefinedBytesKeepTheString) {
    std::vector<uint8_t> b = {'a', 0x80, 0x81, 0x9D, 0xE9, 0};
    auto f = over(b);
    EXPECT_EQ(f->readAString(), std::u16string(u"a\u20ac\u0081\u009d\u00e9"));
}

// Two different bytes, 13 10 or 10 13, make one line end, while 10 10 makes two and leaves the
// second for the next read. A NUL or the end of the data also ends a line, without failure.
TEST(CFile, LineEnds) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::u16string first;
        int32_t positionAfter;
    };
    const Case cases[] = {
        {{'a', 13, 10, 'b'}, u"a", 3},
        {{'a', 13, 'b'}, u"a", 2},
        {{'a', 10, 13, 'b'}, u"a", 3},
        {{'a', 10, 10, 'b'}, u"a", 2},
        {{13, 10, 'b'}, u"", 2},
        {{'a', 'b'}, u"ab", 2},
        {{'a', 0, 'b'}, u"a", 2},
    };
    for (const auto& c : cases) {
        auto f = over(c.bytes);
        EXPECT_EQ(f->readAStringEOL(), c.first);
        EXPECT_EQ(f->getFilePointer(), c.positionAfter);
        EXPECT_FALSE(f->failed());
    }
    DataWriter w(true);
    w.text(u"xy\r\nz");
    auto f = over(w.bytes, true);
    EXPECT_EQ(f->readAStringEOL(), u"xy");
    EXPECT_EQ(f->readAStringEOL(), u"z");
    EXPECT_TRUE(f->IsEOF());
}

TEST(CFile, PositionOperations) {
    std::vector<uint8_t> b(32);
    auto f = over(b);
    f->seek(8);
    f->adjustTo8();
    EXPECT_EQ(f->getFilePointer(), 8);
    f->seek(9);
    f->adjustTo8();
    EXPECT_EQ(f->getFilePointer(), 16);
    f->skipBack(4);
    EXPECT_EQ(f->getFilePointer(), 12);
    f->skipBytes(20);
    EXPECT_TRUE(f->IsEOF());
    EXPECT_FALSE(f->failed());
}

// The Unicode record is 20 bytes of integers, 8 single bytes and 32 two-byte characters: 92. The
// 16-bit one is 10 + 8 + 32 = 50, its name one byte per character even here, so the reader must be
// Unicode again afterwards. Negative heights come back positive.
TEST(CFile, FontRecords) {
    DataWriter w(true);
    w.logFont(-12, 700, 1, 0, 1, u"Times");
    w.logFont16(-9, 400, 0, 1, 0, u"Courier");
    auto f = over(w.bytes, true);
    auto a = f->readLogFont();
    EXPECT_EQ(f->getFilePointer(), 92);
    EXPECT_EQ(a->lfHeight, 12);
    EXPECT_EQ(a->lfWeight, 700);
    EXPECT_EQ(a->lfItalic, 1);
    EXPECT_EQ(a->lfStrikeOut, 1);
    EXPECT_EQ(a->lfFaceName, u"Times");
    auto b = f->readLogFont16();
    EXPECT_EQ(f->getFilePointer(), 92 + 50);
    EXPECT_EQ(b->lfHeight, 9);
    EXPECT_EQ(b->lfUnderline, 1);
    EXPECT_EQ(b->lfFaceName, u"Courier");
    EXPECT_TRUE(f->bUnicode);

    DataWriter e;
    e.logFont(10, 400, 0, 0, 0, u"Arial");
    EXPECT_EQ(e.size(), 60u);
}

// getSubData does not move the position, while readNSData does. From position 2 four bytes remain,
// so asking for 10 gives null rather than a shorter piece.
TEST(CFile, SubDataAndCopies) {
    DataWriter w;
    w.ascii("abcdef");
    auto owned = CFile::initWithData(ByteBuffer::withBytes(w.bytes));
    owned->seek(2);
    auto sub = owned->getSubData(3);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sub->bytes()), 3), "cde");
    EXPECT_EQ(owned->getFilePointer(), 2);
    EXPECT_EQ(owned->getSubData(10), nullptr);
    auto copy = owned->readNSData(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bytes()[0], 'c');
    EXPECT_EQ(owned->getFilePointer(), 4);

    auto borrowed = over(w.bytes);
    EXPECT_EQ(borrowed->getSubData(2), nullptr);
}

TEST(CFile, FilesMappedAndRead) {
    auto path = std::filesystem::temp_directory_path() / "cfile_test.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << "PAME";
    }
    auto mapped = CFile::initWithMemoryMappedFile(path.string());
    EXPECT_EQ(mapped->maxLength, 4);
    EXPECT_EQ(mapped->readAByte(), 'P');
    auto read = CFile::initWithPath(path.string());
    EXPECT_EQ(read->maxLength, 4);
    std::filesystem::remove(path);
    // A missing file or a folder gives an empty reader, not null, so reads on it still answer
    // zero.
    auto missing = CFile::initWithMemoryMappedFile(path.string());
    EXPECT_EQ(missing->maxLength, 0);
    EXPECT_EQ(missing->readAInt(), 0);
    auto folder = CFile::initWithMemoryMappedFile(std::filesystem::temp_directory_path().string());
    EXPECT_EQ(folder->maxLength, 0);
}

struct Seen {
    int16_t id;
    int32_t size;
    int32_t readAt;
};

// The handler returns true each time, so a false result comes from the data or the skip. Skipping
// 1 byte by default leaves longer bodies part read, and the walker must find the next chunk by its
// size.
bool walk(const DataWriter& w, std::vector<Seen>& seen, int consume = 1) {
    auto f = CFile::initWithBytes(w.bytes.data(), static_cast<int32_t>(w.size()));
    return walkChunks(*f, [&](CChunk& c, CFile& file) {
        seen.push_back({c.chID, c.chSize, file.getFilePointer()});
        file.skipBytes(consume);
        return true;
    });
}

TEST(CChunk, WalkRules) {
    DataWriter w;
    w.chunk(0x1111, std::vector<uint8_t>{1, 2, 3, 4});
    w.emptyChunk(0x2222);                     // size 0: never handled
    w.chunk(0x3333, std::vector<uint8_t>(10));  // the handler reads less than the body
    size_t nested = w.beginChunk(0x4444);     // a nested list inside a body
    w.chunk(0x1, std::vector<uint8_t>{9}).endList();
    w.endChunk(nested);
    w.chunk(0x7F7F, std::vector<uint8_t>{0, 0});  // the end chunk may have a body
    w.chunk(0x5555, std::vector<uint8_t>{1});     // never reached
    std::vector<Seen> seen;
    EXPECT_TRUE(walk(w, seen));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].id, 0x1111);
    EXPECT_EQ(seen[0].readAt, 8);
    EXPECT_EQ(seen[1].id, 0x3333);
    // First header and body 8 + 4, the empty chunk's header 8, this chunk's header 8: 28, however
    // little the handler read.
    EXPECT_EQ(seen[1].readAt, 8 + 4 + 8 + 8);
    EXPECT_EQ(seen[2].id, 0x4444);
}

TEST(CChunk, DamagedListsStop) {
    struct Case {
        const char* what;
        DataWriter list;
    };
    std::vector<Case> cases;
    {
        DataWriter w;  // cut short: no end chunk
        w.chunk(0x1111, std::vector<uint8_t>{1});
        cases.push_back({"no end", w});
    }
    {
        DataWriter w;  // negative size
        // Added to position 8 after the header, -8 would lead back to 0 and to the same header
        // again.
        w.chunkHeader(0x1111, -8).zeros(8).endList();
        cases.push_back({"negative size", w});
    }
    {
        DataWriter w;  // a size running past the data
        w.chunkHeader(0x1111, 1000).zeros(8).endList();
        cases.push_back({"size past the end", w});
    }
    {
        DataWriter w;  // a header cut in two
        w.i16(0x1111).i16(0);
        cases.push_back({"half header", w});
    }
    {
        DataWriter w;  // all zeros would read id 0, size 0 for ever without the end check
        w.zeros(64);
        cases.push_back({"zeros", w});
    }
    for (auto& c : cases) {
        std::vector<Seen> seen;
        EXPECT_FALSE(walk(c.list, seen)) << c.what;
    }
}

// The list itself is well formed; the handler's skip of 1000 leaves the reader failed, and that
// must turn the result false.
TEST(CChunk, HandlerReadingPastTheDataFailsTheWalk) {
    DataWriter w;
    w.chunk(0x1111, std::vector<uint8_t>{1, 2});
    w.endList();
    std::vector<Seen> seen;
    EXPECT_FALSE(walk(w, seen, 1000)) << "handler skipped past the end";
}

}  // namespace
