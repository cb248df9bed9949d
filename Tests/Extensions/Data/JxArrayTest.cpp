// The array object: creation from its block, global arrays shared by type name over objects and
// frames, growth, reads out of range, the array file (bytes written, versions, refusals) and saving
// and loading through the game's folders.
#include <gtest/gtest.h>

#include <functional>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Data/CRunJxArray.h"
#include "Extensions/Data/DataFrame.h"
#include "Support/LogCapture.h"

namespace datatest {
namespace {

using gvdwriter::ArrayFile;
using gvdwriter::jxArrayBlock;
constexpr int NUMBERS = 0x1, TEXTS = 0x2, ONE_BASED = 0x4, GLOBAL = 0x8;
constexpr int ARRAY_KIND = 32;

std::vector<LevelObjectRecord> instances(int count, int oi = 1) {
    std::vector<LevelObjectRecord> out;
    for (int i = 0; i < count; i++) out.push_back({10 + i, oi, 0, 0, 0, 0, 0});
    return out;
}

struct ArrayFrame : DataFrame {
    explicit ArrayFrame(const std::vector<DataType>& types, const std::vector<std::vector<LevelObjectRecord>>& frames,
                        const EventProgramWriter& events = program())
        : DataFrame({u"jxarray"}, types, frames, events) {}
    CRunJxArray* array(size_t k) const { return ext<CRunJxArray>(k); }
};

JxArrayData made(int flags, int x, int y, int z) {
    JxArrayData a;
    a.initWithFlags(flags, x, y, z);
    return a;
}

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/gvd-array-XXXXXX";
        path = mkdtemp(pattern) != nullptr ? pattern : "/tmp/gvd-array-failed";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path path;
};

TEST(JxArray, CreationFromTheBlock) {
    struct Case {
        std::vector<uint8_t> block;
        int x, y, z;
        JxArrayData::Kind kind;
    };
    const Case cases[] = {
        {jxArrayBlock(0, -5, 3, NUMBERS), 1, 1, 3, JxArrayData::Kind::numbers},
        {jxArrayBlock(4, 2, 1, TEXTS), 4, 2, 1, JxArrayData::Kind::texts},
        {jxArrayBlock(2, 2, 2, NUMBERS | TEXTS), 2, 2, 2, JxArrayData::Kind::numbers},  // 0x1 decides
        {jxArrayBlock(3, 1, 1, 0), 3, 1, 1, JxArrayData::Kind::none},
        {{}, 1, 1, 1, JxArrayData::Kind::none},                     // no block
        {{5, 0, 0, 0, 2}, 5, 1, 1, JxArrayData::Kind::none},        // zeros past its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.y * 10 + c.z);
        ArrayFrame f({{1, 0, u"A", c.block}}, {instances(1)});
        ASSERT_NE(f.array(0), nullptr);
        const JxArrayData& a = *f.array(0)->pArray;
        EXPECT_EQ(a.lDimensionX, c.x);
        EXPECT_EQ(a.lDimensionY, c.y);
        EXPECT_EQ(a.lDimensionZ, c.z);
        EXPECT_EQ(a.kind(), c.kind);
        EXPECT_EQ(a.lIndexA, 0);
    }
    // A fresh 1 x 1 x 1 array is at its end in all three directions.
    ArrayFrame f({{1, 0, u"A", jxArrayBlock(1, 1, 1, NUMBERS)}}, {instances(1)});
    ASSERT_NE(f.array(0), nullptr);
    for (int c = 0; c < 3; c++) EXPECT_TRUE(f.array(0)->condition(c, nullptr));
    EXPECT_FALSE(f.array(0)->condition(3, nullptr));
}

TEST(JxArray, ABlockAskingForTooManyCellsGivesOneCellAndALogLine) {
    LogCapture log;
    ArrayFrame f({{1, 0, u"A", jxArrayBlock(1 << 16, 1 << 16, 2, NUMBERS)}}, {instances(1)});
    ASSERT_NE(f.array(0), nullptr);
    const JxArrayData& a = *f.array(0)->pArray;
    EXPECT_EQ(a.lDimensionX * a.lDimensionY * a.lDimensionZ, 1);
    EXPECT_TRUE(log.contains("more cells than an array holds"));
}

TEST(JxArray, AGlobalArrayIsSharedByTypeNameOverObjectsAndFramesWithTheFirstShape) {
    // Frame 1: two instances of "Scores"; frame 2: another type of that name with another shape.
    ArrayFrame f({{1, 0, u"Scores", jxArrayBlock(2, 1, 1, NUMBERS | GLOBAL)},
                  {2, 0, u"Scores", jxArrayBlock(5, 5, 1, TEXTS | GLOBAL)},
                  {3, 0, u"Other", jxArrayBlock(2, 1, 1, NUMBERS | GLOBAL)}},
                 {instances(2, 1), {{20, 2, 0, 0, 0, 0, 0}, {21, 3, 0, 0, 0, 0, 0}}});
    ASSERT_NE(f.array(1), nullptr);
    EXPECT_EQ(f.array(0)->pArray, f.array(1)->pArray);
    f.array(0)->pArray->writeValue(42, 1, 0, 0);
    EXPECT_EQ(f.array(1)->pArray->readValue(1, 0, 0), 42);

    ASSERT_TRUE(f.nextFrame());
    ASSERT_EQ(f.app->currentFrame, 1);
    CRunJxArray* later = f.array(0);
    ASSERT_NE(later, nullptr);
    const JxArrayData& a = *later->pArray;
    EXPECT_EQ(a.lDimensionX, 2);
    EXPECT_EQ(a.lDimensionY, 1);
    EXPECT_EQ(a.kind(), JxArrayData::Kind::numbers);
    EXPECT_EQ(a.readValue(1, 0, 0), 42);
    EXPECT_EQ(a.lIndexA, 1);  // the cursor is the array's
    // Another name has an array of its own.
    ASSERT_NE(f.array(1), nullptr);
    EXPECT_NE(f.array(1)->pArray, later->pArray);
    EXPECT_EQ(f.array(1)->pArray->readValue(1, 0, 0), 0);
}

TEST(JxArray, WritesPastTheEndGrowTheArrayKeepingEveryCell) {
    JxArrayData a = made(NUMBERS, 2, 2, 1);
    a.writeValue(1, 0, 0, 0);
    a.writeValue(2, 1, 0, 0);
    a.writeValue(3, 0, 1, 0);
    a.writeValue(4, 1, 1, 0);
    a.writeValue(7, 4, 0, 0);
    EXPECT_EQ(a.lDimensionX, 5);
    EXPECT_EQ(a.lDimensionY, 2);
    EXPECT_EQ(a.lDimensionZ, 1);
    EXPECT_EQ((std::vector<int32_t>{a.readValue(0, 0, 0), a.readValue(1, 0, 0), a.readValue(0, 1, 0), a.readValue(1, 1, 0),
                                    a.readValue(4, 0, 0), a.readValue(3, 1, 0)}),
              (std::vector<int32_t>{1, 2, 3, 4, 7, 0}));
    EXPECT_EQ(a.lIndexA, 4);
    EXPECT_EQ(a.lIndexB, 0);
    // Growing in y and z moves every cell to its own place.
    a.writeValue(9, 0, 3, 2);
    EXPECT_EQ(a.lDimensionY, 4);
    EXPECT_EQ(a.lDimensionZ, 3);
    EXPECT_EQ(a.readValue(1, 1, 0), 4);
    EXPECT_EQ(a.readValue(4, 0, 0), 7);
    EXPECT_EQ(a.readValue(0, 3, 2), 9);
    EXPECT_EQ(a.readValue(4, 3, 1), 0);
    // Texts move too; the other kind and negative coordinates are not written.
    JxArrayData t = made(TEXTS, 1, 1, 1);
    t.writeString(u"first", 0, 0, 0);
    for (int i = 1; i < 40; i++) t.writeString(u"x", i, 0, 0);
    t.writeValue(5, 0, 0, 0);
    t.writeString(u"no", -1, 0, 0);
    EXPECT_EQ(t.lDimensionX, 40);
    EXPECT_EQ(t.readString(0, 0, 0), u"first");
    EXPECT_EQ(t.lIndexA, 39);
    // A write whose array would pass the largest size is ignored, and logged.
    LogCapture log;
    a.writeValue(1, 1 << 20, 1 << 20, 0);
    a.writeValue(1, 0x7FFFFFFF, 0, 0);
    EXPECT_EQ(a.lDimensionX, 5);
    EXPECT_EQ(a.lIndexA, 0);
    EXPECT_TRUE(log.contains("largest array size"));
}

// Texts are capped by the memory they take, the largest array of numbers' 64 MiB: the cells (each a
// string) and the characters. A block, a write or a file past it is refused with a log line.
TEST(JxArray, TextArraysAreCappedByMemory) {
    const int64_t mostTextCells = int64_t(JxArrayData::MAX_TEXT_BYTES / sizeof(std::u16string));
    EXPECT_TRUE(JxArrayData::fits(mostTextCells, 1, 1, JxArrayData::Kind::texts));
    EXPECT_FALSE(JxArrayData::fits(mostTextCells + 1, 1, 1, JxArrayData::Kind::texts));
    EXPECT_TRUE(JxArrayData::fits(mostTextCells + 1, 1, 1, JxArrayData::Kind::numbers));
    {
        LogCapture log;
        ArrayFrame f({{1, 0, u"A", jxArrayBlock(1 << 12, 1 << 12, 1, TEXTS)}}, {instances(1)});
        ASSERT_NE(f.array(0), nullptr);
        const JxArrayData& a = *f.array(0)->pArray;
        EXPECT_EQ(a.lDimensionX * a.lDimensionY * a.lDimensionZ, 1) << "16M cells of numbers, too many of texts";
        EXPECT_TRUE(log.contains("more cells than an array holds"));
    }
    JxArrayData t = made(TEXTS, 1, 1, 1);
    LogCapture log;
    t.writeString(u"x", static_cast<int32_t>(mostTextCells), 0, 0);
    EXPECT_EQ(t.lDimensionX, 1);
    EXPECT_TRUE(log.contains("largest array size"));
    // Characters count: a text too long for the memory left is not stored; a shorter one is. With
    // 64 KiB to hold, a text of 32,700 characters holds 65,402 bytes beside its 32-byte string.
    t.maxTextBytes = 64 << 10;
    const std::u16string huge(t.maxTextBytes / 2, u'a');
    t.writeString(huge, 0, 0, 0);
    EXPECT_TRUE(t.readString(0, 0, 0).empty());
    EXPECT_TRUE(log.contains("past the memory an array holds"));
    t.writeString(std::u16string_view(huge).substr(0, 32700), 0, 0, 0);
    EXPECT_EQ(t.readString(0, 0, 0).size(), 32700u);
    // The characters a cleared cell held are free again.
    t.writeString(u"", 0, 0, 0);
    t.writeString(u"y", 3, 0, 0);
    EXPECT_EQ(t.readString(3, 0, 0), u"y");
    // A file declaring more text cells than fit is refused before anything is made.
    ArrayFile file;
    file.flags = TEXTS;
    file.x = static_cast<int32_t>(mostTextCells + 1);
    JxArrayData loaded = made(NUMBERS, 1, 1, 1);
    EXPECT_FALSE(jxarrayfile::decode(gvdwriter::arrayFile(file), loaded));
    EXPECT_EQ(loaded.kind(), JxArrayData::Kind::numbers);
}

// The memory counted is the memory held: a cell's 32-byte string, and for a text longer than the
// 7 characters a string keeps inside itself, a block of its characters and an end.
TEST(JxArray, TextsCountTheMemoryTheyReallyHold) {
    const struct {
        size_t length;
        uint64_t limit;
        bool stored;
    } cases[] = {
        {7, 32, true},    // inside its string
        {8, 32, false},   // 32 + 18
        {8, 50, true},
        {100, 233, false},  // 32 + 202
        {100, 234, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        JxArrayData t = made(TEXTS, 1, 1, 1);
        t.maxTextBytes = c.limit;
        t.writeString(std::u16string(c.length, u'x'), 0, 0, 0);
        EXPECT_EQ(t.readString(0, 0, 0).size(), c.stored ? c.length : 0u);
    }
}

// A text array of 2048 x 2048 cells is an ordinary array: made by its block, written at its far
// corner, saved and read back through a file of its size.
TEST(JxArray, ATextArrayOf2048By2048Cells) {
    LogCapture log;
    ArrayFrame f({{1, 0, u"A", jxArrayBlock(2048, 2048, 1, TEXTS)}}, {instances(1)});
    ASSERT_NE(f.array(0), nullptr);
    JxArrayData& a = *f.array(0)->pArray;
    EXPECT_EQ(a.lDimensionX, 2048);
    EXPECT_EQ(a.lDimensionY, 2048);
    EXPECT_EQ(a.lDimensionZ, 1);
    EXPECT_TRUE(log.lines.empty());
    // A file of 2048 x 2048 cells of 7 characters each: 30 + 4,194,304 x 11 bytes, 46 MB.
    ArrayFile file;
    file.flags = TEXTS;
    file.x = 2048, file.y = 2048;
    file.texts.reserve(size_t{2048} * 2048);
    for (int i = 0; i < 2048 * 2048; i++) file.texts.push_back(i == 2048 * 2048 - 1 ? "corner!" : "cell 07");
    const std::vector<uint8_t> bytes = gvdwriter::arrayFile(file);
    ASSERT_EQ(bytes.size(), 46137374u);
    ASSERT_TRUE(jxarrayfile::decode(bytes, a));
    EXPECT_EQ(a.readString(0, 0, 0), u"cell 07");
    EXPECT_EQ(a.readString(2047, 2047, 0), u"corner!");
    // A longer text at the far corner, and the array grown by one column around it.
    a.writeString(u"the last cell of the array", 2047, 2047, 0);
    EXPECT_EQ(a.readString(2047, 2047, 0), u"the last cell of the array");
    a.writeString(u"one more", 2048, 0, 0);
    EXPECT_EQ(a.lDimensionX, 2049);
    EXPECT_EQ(a.readString(2048, 0, 0), u"one more");
    EXPECT_EQ(a.readString(2047, 2047, 0), u"the last cell of the array");
    EXPECT_TRUE(log.lines.empty());
}

// A file whose texts would hold more than the array may is refused from its counts, before
// anything is made: 64 x 64 cells of 100 characters hold 4,096 x 234 bytes, of 200 characters
// 4,096 x 434.
TEST(JxArrayFile, TextsPastTheMemoryAnArrayHoldsRefuseTheFile) {
    for (const size_t length : {size_t{100}, size_t{200}}) {
        SCOPED_TRACE(length);
        ArrayFile file;
        file.flags = TEXTS;
        file.x = 64, file.y = 64;
        file.texts.assign(64 * 64, std::string(length, 'a'));
        JxArrayData a = made(NUMBERS, 2, 1, 1);
        a.maxTextBytes = 1 << 20;
        LogCapture log;
        EXPECT_EQ(jxarrayfile::decode(gvdwriter::arrayFile(file), a), length == 100);
        EXPECT_EQ(a.kind(), length == 100 ? JxArrayData::Kind::texts : JxArrayData::Kind::numbers);
        EXPECT_EQ(log.contains("need more memory than an array holds"), length == 200);
    }
}

TEST(JxArray, ReadsOutOfRangeOrOfTheOtherKindAnswerNothing) {
    JxArrayData n = made(NUMBERS, 2, 2, 2);
    JxArrayData t = made(TEXTS, 2, 2, 2);
    n.writeValue(5, 1, 1, 1);
    t.writeString(u"s", 1, 1, 1);
    const int coords[][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {INT32_MIN, 0, 0}};
    for (const auto& c : coords) {
        EXPECT_EQ(n.readValue(c[0], c[1], c[2]), 0);
        EXPECT_EQ(t.readString(c[0], c[1], c[2]), u"");
    }
    EXPECT_EQ(n.readString(1, 1, 1), u"");
    EXPECT_EQ(t.readValue(1, 1, 1), 0);
    EXPECT_EQ(n.lDimensionX, 2);  // reads never grow
    n.Clean();
    t.Clean();
    EXPECT_EQ(n.readValue(1, 1, 1), 0);
    EXPECT_EQ(t.readString(1, 1, 1), u"");
}

TEST(JxArray, TheDumpShowsDimensionsCursorAndKind) {
    ArrayFrame f({{1, 0, u"A", jxArrayBlock(2, 3, 1, TEXTS | ONE_BASED)}}, {instances(1)});
    ASSERT_NE(f.array(0), nullptr);
    f.array(0)->pArray->writeString(u"s", 1, 2, 0);
    LineSink sink;
    f.array(0)->dumpFields(sink);
    EXPECT_EQ(sink.line, "array={dimensions=[2,3,1],cursor=[1,2,0],kind=\"texts\",oneBased=true,global=false}");
}

// The event program: one-based indexes, a write at 0 ignored, and the expressions read back.
TEST(JxArray, OneBasedIndexesThroughTheEventProgram) {
    EventProgramWriter w = program();
    ExpressionWriter indexA, dimX, readAt, readText;
    indexA.object(ARRAY_KIND, 80 + 0, 1);
    dimX.object(ARRAY_KIND, 80 + 11, 1);
    readAt.object(ARRAY_KIND, 80 + 7, 1).integer(3).separator().integer(1).separator().integer(1).close();
    w.event({always()}, {action(ARRAY_KIND, 80 + 0, 1, {integerParam(1)}),                      // lIndexA 0
                         action(ARRAY_KIND, 80 + 13, 1, {integerParam(5), integerParam(0)}),     // x 0: ignored
                         action(ARRAY_KIND, 80 + 15, 1, {integerParam(8), integerParam(3), integerParam(1), integerParam(1)}),
                         setGlobalTo(0, indexA), setGlobalTo(1, dimX), setGlobalTo(2, readAt)});
    ArrayFrame f({{1, 0, u"A", jxArrayBlock(2, 1, 1, NUMBERS | ONE_BASED)}}, {instances(1)}, w);
    ASSERT_NE(f.array(0), nullptr);
    ASSERT_TRUE(f.tick());
    EXPECT_EQ(f.global(0), 3);  // the cursor (2, 0, 0) after the write, answered from 1
    EXPECT_EQ(f.global(1), 3);
    EXPECT_EQ(f.global(2), 8);
    EXPECT_EQ(f.array(0)->pArray->readValue(0, 0, 0), 0);
    EXPECT_EQ(f.array(0)->pArray->readValue(2, 0, 0), 8);
}

// ---- The array file

TEST(JxArrayFile, BytesWritten) {
    JxArrayData t = made(TEXTS, 1, 1, 1);
    t.writeString(u"abc", 0, 0, 0);
    ArrayFile expected;
    expected.flags = TEXTS;
    expected.texts = {"abc"};
    std::vector<uint8_t> bytes = jxarrayfile::encode(t);
    EXPECT_EQ(bytes.size(), 37u);
    EXPECT_EQ(bytes, gvdwriter::arrayFile(expected));

    JxArrayData n = made(NUMBERS | GLOBAL, 2, 1, 1);
    n.writeValue(1, 0, 0, 0);
    n.writeValue(2, 1, 0, 0);
    ArrayFile numbers;
    numbers.x = 2;
    numbers.flags = NUMBERS | GLOBAL;  // as the array holds them
    numbers.numbers = {1, 2};
    EXPECT_EQ(jxarrayfile::encode(n), gvdwriter::arrayFile(numbers));
    EXPECT_EQ(jxarrayfile::encode(n).size(), 38u);

    // An empty cell is four zero bytes; a character Windows-1252 lacks is one "?", counted.
    JxArrayData u = made(TEXTS, 3, 1, 1);
    u.writeString(u"\u20AC\u4E2D\U0001F600", 1, 0, 0);
    ArrayFile lacking;
    lacking.flags = TEXTS;
    lacking.x = 3;
    lacking.texts = {"", "\x80??", ""};
    EXPECT_EQ(jxarrayfile::encode(u), gvdwriter::arrayFile(lacking));
}

TEST(JxArrayFile, FilesOfBothVersionsLoad) {
    ArrayFile v1;
    v1.version = 1;
    v1.flags = TEXTS;
    v1.x = 2;
    v1.y = 2;
    v1.texts = {"one", "", std::string("two\0junk", 8), "\x80"};
    ArrayFile lower = v1;
    lower.magic = "vrt Array";
    ArrayFile v2;
    v2.flags = NUMBERS | ONE_BASED | GLOBAL;
    v2.x = 3;
    v2.numbers = {-1, 0, 7};
    for (const ArrayFile& file : {v1, lower}) {
        JxArrayData a = made(NUMBERS, 9, 9, 9);
        a.lIndexA = 4;
        ASSERT_TRUE(jxarrayfile::decode(gvdwriter::arrayFile(file), a));
        EXPECT_EQ(a.kind(), JxArrayData::Kind::texts);
        EXPECT_EQ(a.lDimensionX, 2);
        EXPECT_EQ(a.lDimensionY, 2);
        EXPECT_EQ(a.lDimensionZ, 1);
        EXPECT_EQ(a.lIndexA, 0);
        EXPECT_EQ(a.readString(0, 0, 0), u"one");
        EXPECT_EQ(a.readString(1, 0, 0), u"");
        EXPECT_EQ(a.readString(0, 1, 0), u"two");
        EXPECT_EQ(a.readString(1, 1, 0), u"\u20AC");
    }
    JxArrayData a = made(TEXTS, 1, 1, 1);
    ASSERT_TRUE(jxarrayfile::decode(gvdwriter::arrayFile(v2), a));
    EXPECT_EQ(a.kind(), JxArrayData::Kind::numbers);  // a text array turns into a number array
    EXPECT_EQ(a.lFlags, NUMBERS | ONE_BASED);          // without the file's global bit
    EXPECT_EQ(a.readValue(0, 0, 0), -1);
    EXPECT_EQ(a.readValue(2, 0, 0), 7);
    // Dimensions below 1 give cells of 1 and read none.
    ArrayFile flat = v2;
    flat.y = 0;
    flat.numbers = {};
    ASSERT_TRUE(jxarrayfile::decode(gvdwriter::arrayFile(flat), a));
    EXPECT_EQ(a.lDimensionY, 1);
    EXPECT_EQ(a.readValue(0, 0, 0), 0);
}

TEST(JxArrayFile, DamagedFilesAreRefusedAndTheArrayKeepsItsContents) {
    ArrayFile good;
    good.flags = TEXTS;
    good.x = 2;
    good.texts = {"ab", "c"};
    std::vector<uint8_t> goodBytes = gvdwriter::arrayFile(good);
    auto with = [](ArrayFile f, auto change) {
        change(f);
        return gvdwriter::arrayFile(f);
    };
    std::vector<uint8_t> negative = goodBytes, pastData = goodBytes, truncated = goodBytes, header = goodBytes;
    negative[30 + 3] = 0x80;      // count below 0
    pastData[30] = 20;            // count past the data
    truncated.resize(truncated.size() - 1);
    header.resize(29);
    const std::vector<uint8_t> cases[] = {
        with(good, [](ArrayFile& f) { f.magic = "VRT ARRAX"; }),
        with(good, [](ArrayFile& f) { f.version = 3; }),
        with(good, [](ArrayFile& f) { f.version = 0; }),
        with(good, [](ArrayFile& f) { f.reserved = 1; }),
        with(good, [](ArrayFile& f) { f.x = 1 << 13, f.y = 1 << 13, f.z = 1 << 13; }),  // past the cell limit
        with(good, [](ArrayFile& f) { f.flags = NUMBERS, f.numbers = {1}, f.texts = {}; }),  // two numbers declared
        with(good, [](ArrayFile& f) { f.version = 1, f.texts = {"ab"}; }),                   // one 80-byte field of two
        negative, pastData, truncated, header, {},
    };
    for (size_t k = 0; k < std::size(cases); k++) {
        SCOPED_TRACE(k);
        JxArrayData a = made(NUMBERS, 3, 1, 1);
        a.writeValue(6, 2, 0, 0);
        EXPECT_FALSE(jxarrayfile::decode(cases[k], a));
        EXPECT_EQ(a.lDimensionX, 3);
        EXPECT_EQ(a.readValue(2, 0, 0), 6);
        EXPECT_EQ(a.lIndexA, 2);
    }
}

// ---- Saving and loading through the game's folders

TEST(JxArrayFile, SavedAndLoadedInTheDocumentsFolder) {
    TempFolder docs;
    ArrayFrame f({{1, 0, u"A", jxArrayBlock(2, 1, 1, NUMBERS)}, {2, 0, u"B", jxArrayBlock(1, 1, 1, TEXTS)}},
                 {{{10, 1, 0, 0, 0, 0, 0}, {11, 2, 0, 0, 0, 0, 0}}});
    ASSERT_NE(f.array(1), nullptr);
    f.app->folders.documents = docs.path.string();
    CRunJxArray& numbers = *f.array(0);
    numbers.pArray->writeValue(1, 0, 0, 0);
    numbers.pArray->writeValue(2, 1, 0, 0);
    ASSERT_TRUE(numbers.saveArray(u"saved.arr"));
    EXPECT_EQ(docs.read("saved.arr").size(), 38u);
    // The text object loads it and becomes a number array.
    CRunJxArray& texts = *f.array(1);
    ASSERT_TRUE(texts.loadArray(u"saved.arr"));
    EXPECT_EQ(texts.pArray->kind(), JxArrayData::Kind::numbers);
    EXPECT_EQ(texts.pArray->readValue(1, 0, 0), 2);
    // A file saved under one letter case is loaded under another, and saved over.
    ASSERT_TRUE(numbers.saveArray(u"Grid.ARR"));
    ASSERT_TRUE(texts.loadArray(u"grid.arr"));
    EXPECT_EQ(texts.pArray->readValue(1, 0, 0), 2);
    ASSERT_TRUE(numbers.saveArray(u"GRID.arr"));
    EXPECT_FALSE(std::filesystem::exists(docs.path / "GRID.arr"));
    // A name climbing out of the folder saves nothing; a missing file loads nothing.
    LogCapture log;
    EXPECT_FALSE(numbers.saveArray(u"../escaped.arr"));
    EXPECT_FALSE(std::filesystem::exists(docs.path.parent_path() / "escaped.arr"));
    EXPECT_TRUE(log.contains("could not be saved"));
    EXPECT_FALSE(texts.loadArray(u"missing.arr"));
    EXPECT_EQ(texts.pArray->readValue(1, 0, 0), 2);
    // A damaged file changes nothing.
    docs.write("bad.arr", {'n', 'o', 't'});
    EXPECT_FALSE(texts.loadArray(u"bad.arr"));
    EXPECT_EQ(texts.pArray->readValue(1, 0, 0), 2);
}

TEST(JxArrayFile, AFailedSaveKeepsWhatWasThereAndIsLogged) {
    TempFolder docs;
    ArrayFrame f({{1, 0, u"A", jxArrayBlock(1, 1, 1, NUMBERS)}}, {instances(1)});
    ASSERT_NE(f.array(0), nullptr);
    f.app->folders.documents = docs.path.string();
    // A folder of that name (holding a file) cannot be replaced by the saved file.
    std::filesystem::create_directory(docs.path / "slot.arr");
    docs.write("slot.arr/kept", {1, 2, 3});
    LogCapture log;
    EXPECT_FALSE(f.array(0)->saveArray(u"slot.arr"));
    EXPECT_TRUE(log.contains("could not be saved"));
    EXPECT_EQ(docs.read("slot.arr/kept"), (std::vector<uint8_t>{1, 2, 3}));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(docs.path)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"slot.arr"});  // no temporary left behind
}

// A load into a global array loads the shared array in place: the other objects holding it see the
// loaded array (and hold nothing freed), and it stays global whatever the file says.
TEST(JxArrayFile, ALoadIntoAGlobalArrayIsSeenByEveryObjectOfItsName) {
    TempFolder docs;
    ArrayFrame f({{1, 0, u"Shared", jxArrayBlock(1, 1, 1, NUMBERS | GLOBAL)}}, {instances(2), instances(1)});
    ASSERT_NE(f.array(1), nullptr);
    f.app->folders.documents = docs.path.string();
    ArrayFile file;
    file.x = 3;
    file.numbers = {4, 5, 6};
    docs.write("in.arr", gvdwriter::arrayFile(file));
    JxArrayData* shared = f.array(1)->pArray;
    ASSERT_TRUE(f.array(0)->loadArray(u"in.arr"));
    EXPECT_EQ(f.array(1)->pArray, shared);
    EXPECT_EQ(shared->lDimensionX, 3);
    EXPECT_EQ(shared->readValue(2, 0, 0), 6);
    EXPECT_EQ(shared->lFlags, NUMBERS | GLOBAL);
    ASSERT_TRUE(f.nextFrame());
    ASSERT_NE(f.array(0), nullptr);
    EXPECT_EQ(f.array(0)->pArray->readValue(2, 0, 0), 6);
}

// A file written by a global array loads into a local one, which stays local: its own, released
// with it, and kept in no record.
TEST(JxArrayFile, ALocalArrayLoadingAGlobalFileStaysLocal) {
    TempFolder docs;
    ArrayFrame f({{1, 0, u"Local", jxArrayBlock(1, 1, 1, NUMBERS)}}, {instances(1)});
    ASSERT_NE(f.array(0), nullptr);
    f.app->folders.documents = docs.path.string();
    ArrayFile file;
    file.flags = NUMBERS | GLOBAL;
    file.numbers = {9};
    docs.write("global.arr", gvdwriter::arrayFile(file));
    ASSERT_TRUE(f.array(0)->loadArray(u"global.arr"));
    EXPECT_EQ(f.array(0)->pArray->lFlags, NUMBERS);
    EXPECT_EQ(f.array(0)->pArray->readValue(0, 0, 0), 9);
    EXPECT_TRUE(f.app->extensionStorage.empty());
}

class ForeignRecord : public CExtStorage {};

// A record of another kind under the array's identifier is not taken as the list of global arrays:
// the array stays the object's own, and none is stored.
TEST(JxArray, ARecordOfAnotherKindUnderTheIdentifierIsLeftAlone) {
    ArrayFrame f({{1, 0, u"G", jxArrayBlock(2, 1, 1, NUMBERS | GLOBAL), 0x1234}}, {{}, instances(1)});
    ASSERT_NE(f.run, nullptr);
    auto foreign = std::make_unique<ForeignRecord>();
    ForeignRecord* kept = foreign.get();
    f.run->addStorage(std::move(foreign), 0x1234);
    LogCapture log;
    ASSERT_TRUE(f.nextFrame());
    ASSERT_NE(f.array(0), nullptr);
    EXPECT_TRUE(log.contains("belongs to another kind"));
    f.array(0)->pArray->writeValue(3, 1, 0, 0);
    EXPECT_EQ(f.array(0)->pArray->readValue(1, 0, 0), 3);
    ASSERT_EQ(f.app->extensionStorage.size(), 1u);
    EXPECT_EQ(f.app->extensionStorage[0].get(), kept);
}

// What a text leaves behind is counted out: with room for one 100-character text (2 cells of 32
// bytes, 202 bytes of characters, 10 to spare), a second is stored only once every change since
// the first has let go of it: overwritten, cut off along any side, cleared, or loaded over.
TEST(JxArray, TheTextCapCountsOutWhatEveryChangeLetsGo) {
    const std::u16string hundred(100, u'a'), other(100, u'b');
    ArrayFile shortTexts;
    shortTexts.flags = TEXTS;
    shortTexts.x = 2;
    shortTexts.texts = {"x", "y"};
    ArrayFile longText = shortTexts;
    longText.texts = {"", std::string(100, 'c')};
    const struct {
        const char* what;
        int along;  // 0, 1, 2: the side of two cells
        std::function<void(JxArrayData&)> change;
        bool secondStored;
    } cases[] = {
        {"nothing let go", 0, [](JxArrayData&) {}, false},
        {"overwritten", 0, [](JxArrayData& a) { a.writeString(u"x", 1, 0, 0); }, true},
        {"overwritten by another as long", 0, [&](JxArrayData& a) { a.writeString(other, 1, 0, 0); }, false},
        {"cut off along x", 0, [](JxArrayData& a) { a.Expand(1, 1, 1); a.Expand(2, 1, 1); }, true},
        {"cut off along y", 1, [](JxArrayData& a) { a.Expand(1, 1, 1); a.Expand(1, 2, 1); }, true},
        {"cut off along z", 2, [](JxArrayData& a) { a.Expand(1, 1, 1); a.Expand(1, 1, 2); }, true},
        {"cleared", 0, [](JxArrayData& a) { a.Clean(); }, true},
        {"loaded over with short texts", 0, [&](JxArrayData& a) { ASSERT_TRUE(jxarrayfile::decode(gvdwriter::arrayFile(shortTexts), a)); }, true},
        {"loaded over with a long text", 0, [&](JxArrayData& a) { ASSERT_TRUE(jxarrayfile::decode(gvdwriter::arrayFile(longText), a)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JxArrayData a = made(TEXTS, c.along == 0 ? 2 : 1, c.along == 1 ? 2 : 1, c.along == 2 ? 2 : 1);
        a.maxTextBytes = 2 * 32 + 202 + 10;
        const int x = c.along == 0 ? 1 : 0, y = c.along == 1 ? 1 : 0, z = c.along == 2 ? 1 : 0;
        a.writeString(hundred, x, y, z);
        ASSERT_EQ(a.readString(x, y, z), hundred);
        c.change(a);
        LogCapture log;
        a.writeString(other, 0, 0, 0);
        EXPECT_EQ(a.readString(0, 0, 0) == other, c.secondStored);
        EXPECT_EQ(log.contains("past the memory an array holds"), !c.secondStored);
    }
}

// The counts a file gives decide before anything is made: a count past the bytes that follow
// refuses it, bytes beyond the cells it declares are not read, and 2^24 text cells are refused
// from the header alone, the array kept as it was. An array of 2^24 numbers is still made.
TEST(JxArrayFile, CountsThatLieAndTheLargestArrays) {
    JxArrayData a = made(TEXTS, 2, 1, 1);
    a.writeString(u"kept", 0, 0, 0);
    ArrayFile claimsMore;
    claimsMore.flags = TEXTS;
    claimsMore.texts = {"abc"};
    std::vector<uint8_t> bytes = gvdwriter::arrayFile(claimsMore);
    bytes[30] = 0xFF, bytes[31] = 0xFF, bytes[32] = 0xFF, bytes[33] = 0x0F;  // 268 million characters
    EXPECT_FALSE(jxarrayfile::decode(bytes, a));
    EXPECT_EQ(a.readString(0, 0, 0), u"kept");
    ArrayFile claimsLess = claimsMore;
    std::vector<uint8_t> more = gvdwriter::arrayFile(claimsLess);
    more.resize(more.size() + 1000, 'z');
    ASSERT_TRUE(jxarrayfile::decode(more, a));
    EXPECT_EQ(a.lDimensionX, 1);
    EXPECT_EQ(a.readString(0, 0, 0), u"abc");
    ArrayFile huge;
    huge.flags = TEXTS;
    huge.x = 4096, huge.y = 4096;  // the header alone: no cell follows
    LogCapture log;
    EXPECT_FALSE(jxarrayfile::decode(gvdwriter::arrayFile(huge), a));
    EXPECT_EQ(a.readString(0, 0, 0), u"abc");
    EXPECT_FALSE(JxArrayData::fits(4096, 4096, 1, JxArrayData::Kind::texts));
    EXPECT_TRUE(JxArrayData::fits(4096, 4096, 1, JxArrayData::Kind::numbers));
    EXPECT_FALSE(JxArrayData::fits(4096, 4097, 1, JxArrayData::Kind::numbers));
}


// A text array grown one cell past its end, at every write, up to the memory it may hold: the
// room keeps growing geometrically as the array nears its limit (a short text's characters lie in
// its cell, so the cell's address shows each move of the array), every text stays, and the limit
// refuses only what passes it. Limits of 3,000 and 5,000 cells, along x and along y.
TEST(JxArray, ATextArrayGrownOneCellAtATimeNearItsLimitMovesRarely) {
    for (const int64_t cells : {3000, 5000}) {
        for (const bool alongY : {false, true}) {
            SCOPED_TRACE(std::to_string(cells) + (alongY ? " along y" : " along x"));
            JxArrayData a = made(TEXTS, 1, 1, 1);
            a.maxTextBytes = uint64_t(cells) * sizeof(std::u16string);
            a.writeString(u"first", 0, 0, 0);
            const char16_t* at = a.readString(0, 0, 0).data();
            int moves = 0;
            LogCapture log;
            for (int32_t i = 1; i < cells; i++) {
                a.writeString(u"t", alongY ? 0 : i, alongY ? i : 0, 0);
                if (a.readString(0, 0, 0).data() != at) moves++;
                at = a.readString(0, 0, 0).data();
            }
            EXPECT_EQ(alongY ? a.lDimensionY : a.lDimensionX, cells);
            EXPECT_LT(moves, 40);
            EXPECT_EQ(a.readString(0, 0, 0), u"first");
            EXPECT_EQ(alongY ? a.readString(0, static_cast<int32_t>(cells) - 1, 0) : a.readString(static_cast<int32_t>(cells) - 1, 0, 0), u"t");
            EXPECT_TRUE(log.lines.empty());
            a.writeString(u"t", alongY ? 0 : static_cast<int32_t>(cells), alongY ? static_cast<int32_t>(cells) : 0, 0);
            EXPECT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(log.contains("largest array size"));
        }
    }
}

// The room an array keeps beyond its dimensions never refuses a text: it is given back first, and
// only a text the array could not hold at its size is refused.
TEST(JxArray, TheRoomBeyondTheDimensionsIsGivenBackBeforeATextIsRefused) {
    JxArrayData a = made(TEXTS, 1, 1, 1);
    a.maxTextBytes = 1000 * sizeof(std::u16string);
    for (int32_t i = 1; i < 600; i++) a.writeString(u"t", i, 0, 0);  // room grown to more than 600 cells
    // What 600 cells leave: 400 cells' worth, 12,800 bytes, of which a text of n characters
    // holds 2n + 2.
    const std::u16string fits(6399, u'a'), passes(6400, u'a');
    LogCapture log;
    a.writeString(passes, 1, 0, 0);
    EXPECT_EQ(a.readString(1, 0, 0), u"t");
    EXPECT_TRUE(log.contains("past the memory an array holds"));
    a.writeString(fits, 1, 0, 0);
    EXPECT_EQ(a.readString(1, 0, 0), fits);
    EXPECT_EQ(a.readString(599, 0, 0), u"t");
    EXPECT_EQ(a.lDimensionX, 600);
}

}  // namespace
}  // namespace datatest
