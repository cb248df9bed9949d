/*
 * Movement definitions are written as byte blocks with the writer helpers, read back through
 * CMoveDefList, and checked field by field. The load helper stands between the two: it places the
 * block inside a larger buffer and turns a refused load into a null pointer, which is why the
 * tests assert the list before looking into it. The first tests cover what a sound block yields
 * for the different kinds, in both character widths where text is involved. The later ones cut,
 * shrink or corrupt blocks and expect either a read that stays inside them or a refusal with a
 * logged reason.
 */
#include <gtest/gtest.h>

#include "CMoveDefList.h"
#include "Objects/ObjectFixtures.h"
#include "ObjectWriter.h"
#include "Support/LogCapture.h"


// Writer records are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
using namespace gvdwriter;

namespace {

std::unique_ptr<CMoveDefList> load(const std::vector<MovementDefinition>& defs, bool unicode = false) {
    DataWriter bytes;
    bytes.zeros(5).raw(movementBlock(defs, unicode));  // the block does not start the file
    // The five leading bytes make positions in the file differ from positions in the block by 5,
    // so an offset wrongly taken from the start of the file would land in the wrong place.
    auto file = readerOver(bytes.bytes, unicode);
    file->seek(5);
    auto list = std::make_unique<CMoveDefList>();
    if (!list->load(*file)) return nullptr;
    return list;
}

// The path data with its step count replaced.
Bytes withStepCount(Bytes data, int16_t count) {
    // The count is the first 16-bit word of the path data, low byte first: 32767 is stored as
    // 0xFF, 0x7F.
    data[0] = static_cast<uint8_t>(count & 0xFF);
    data[1] = static_cast<uint8_t>((count >> 8) & 0xFF);
    return data;
}

// Gives null when the entry was built as another class, so a test checks the kind and gets its
// fields in one step. The index is not checked against the list.
template <typename T>
const T* as(const CMoveDefList& list, int i) {
    return dynamic_cast<const T*>(list.moveList[i].get());
}

TEST(CMoveDefList, ReadsEveryKind) {
    std::vector<MovementDefinition> defs = {
        {.kind = 0, .control = 1, .moveAtStart = 0, .options = 1, .dirAtStart = 0x10000},
        {.kind = 1, .kindData = words({-10, 10, -20, 20, 3})},
        {.kind = 2, .kindData = words({50, 300, -4, 7, 1, 2, 1})},
        {.kind = 3, .kindData = genericMovementData(40, 150, 250, 3, 0x0F0F0F0F)},
        {.kind = 4, .kindData = words({30, 5, 16, 50, 400})},
        {.kind = 9, .kindData = words({12, -1, 251, 2, 20, 30})},
        {.kind = 7, .control = 2, .dirAtStart = -1},
    };
    // Out-of-range values are planted among the word lists above: 300 and -4 for the race car, 400
    // for the ball, -1 and 251 for the platform. They must come back limited to 0 to 250, while
    // values inside that range pass unchanged.
    auto list = load(defs);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->nMovements, 7);
    const CMoveDef* stat = list->moveList[0].get();
    EXPECT_NE(as<CMoveDefStatic>(*list, 0), nullptr);
    EXPECT_EQ(stat->mvType, 0);
    EXPECT_EQ(stat->mvControl, 1);
    EXPECT_EQ(stat->mvMoveAtStart, 0);
    EXPECT_EQ(stat->mvOpt, 1);
    // 0x10000 has no bit set in its low 16, so a read of only 16 bits would give 0 here.
    EXPECT_EQ(stat->mvDirAtStart, 0x10000);
    auto* mouse = as<CMoveDefMouse>(*list, 1);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->mmDx, -10);
    EXPECT_EQ(mouse->mmFy, 20);
    EXPECT_EQ(mouse->mmFlags, 3);
    auto* race = as<CMoveDefRace>(*list, 2);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->mrSpeed, 50);
    EXPECT_EQ(race->mrAcc, 250);  // clamped
    EXPECT_EQ(race->mrDec, 0);    // clamped
    EXPECT_EQ(race->mrRot, 7);
    EXPECT_EQ(race->mrOkReverse, 1);
    auto* generic = as<CMoveDefGeneric>(*list, 3);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->mgAcc, 150);  // 101 to 250 kept
    // 250 is the upper limit itself and must survive.
    EXPECT_EQ(generic->mgDec, 250);
    EXPECT_EQ(generic->mgBounceMult, 3);
    EXPECT_EQ(generic->mgDir, 0x0F0F0F0F);
    auto* ball = as<CMoveDefBall>(*list, 4);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->mbAngles, 16);
    EXPECT_EQ(ball->mbSecurity, 50);
    EXPECT_EQ(ball->mbDecelerate, 250);
    auto* platform = as<CMoveDefPlatform>(*list, 5);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->mpSpeed, 12);
    EXPECT_EQ(platform->mpAcc, 0);
    EXPECT_EQ(platform->mpDec, 250);
    EXPECT_EQ(platform->mpGravity, 20);
    EXPECT_EQ(platform->mpJump, 30);
    // A kind without a class keeps the common part.
    const CMoveDef* other = list->moveList[6].get();
    // Only the base class fields are checked here, since this entry has no kind data.
    EXPECT_EQ(other->mvType, 7);
    EXPECT_EQ(other->mvControl, 2);
    EXPECT_EQ(other->mvDirAtStart, -1);
}

TEST(CMoveDefList, ExtensionMovementKeepsNameIdAndData) {
    for (bool unicode : {false, true}) {
        std::vector<MovementDefinition> defs = {
            {.kind = 14, .id = 77, .name = u"PINBALL.mvx", .kindData = extensionMovementData({1, 2, 3, 4, 5})},
            {.kind = 14, .name = u"abc", .kindData = extensionMovementData({})},
        };
        auto list = load(defs, unicode);
        ASSERT_TRUE(list);
        auto* ext = as<CMoveDefExtension>(*list, 0);
        ASSERT_NE(ext, nullptr);
        // The four characters of the ending are dropped from the name. "abc" is too short to have
        // such an ending, so its module name comes out empty instead of failing the load.
        EXPECT_EQ(ext->moduleName, u"PINBALL");
        EXPECT_EQ(ext->mvtID, 77);
        EXPECT_EQ(ext->length, 5);
        EXPECT_EQ(ext->data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
        auto* shortName = as<CMoveDefExtension>(*list, 1);
        EXPECT_EQ(shortName->moduleName, u"");
        EXPECT_EQ(shortName->length, 0);
    }
}

TEST(CMoveDefList, PathStepsFollowTheirSizeByte) {
    for (bool unicode : {false, true}) {
        std::vector<PathStepData> steps = {
            {.speed = 10, .dir = 8, .dx = 3, .dy = -4, .cosinus = 1, .sinus = 2, .length = 5, .pause = 6,
             .name = u"node", .size = 40},
            {.speed = 20, .dir = 31, .dx = -1, .name = u""},
        };
        // The first step claims 40 bytes, more than its 16 bytes of fields and the name "node"
        // need in either width. The second step is found only by advancing by that size; going on
        // from the end of the name would read padding as its speed.
        std::vector<MovementDefinition> defs = {{.kind = 5, .kindData = pathMovementData(5, 50, 1, 0, 1, steps, unicode)}};
        auto list = load(defs, unicode);
        ASSERT_TRUE(list);
        auto* path = as<CMoveDefPath>(*list, 0);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->mtNumber, 2);
        EXPECT_EQ(path->mtMinSpeed, 5);
        EXPECT_EQ(path->mtMaxSpeed, 50);
        EXPECT_EQ(path->mtLoop, 1);
        EXPECT_EQ(path->mtRepos, 0);
        EXPECT_EQ(path->mtReverse, 1);
        ASSERT_EQ(path->steps.size(), 2u);
        const CPathStep& a = *path->steps[0];
        EXPECT_EQ(a.mdSpeed, 10);
        EXPECT_EQ(a.mdDir, 8);
        EXPECT_EQ(a.mdDy, -4);
        EXPECT_EQ(a.mdPause, 6);
        ASSERT_TRUE(a.mdName);
        EXPECT_EQ(*a.mdName, u"node");
        const CPathStep& b = *path->steps[1];
        EXPECT_EQ(b.mdSpeed, 20);
        EXPECT_EQ(b.mdDir, 31);
        EXPECT_EQ(b.mdDx, -1);
        // An empty name is stored as null, not as an empty string.
        EXPECT_EQ(b.mdName, nullptr);
    }
}

TEST(CMoveDefList, PathStepsReadNothingOutsideTheirBlock) {
    // A step whose size is exactly its fixed fields is kept, its name read past them; a name that
    // runs past the block's end is cut there.
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        std::vector<PathStepData> tight = {{.speed = 9, .length = 4},
                                           {.speed = 7, .length = 0, .pause = 3, .name = u"n", .size = 16}};
        // The second step claims 16 bytes, which leaves its name "n" outside the step but still
        // inside the block.
        auto list = load({{.kind = 5, .kindData = pathMovementData(0, 100, 1, 0, 0, tight, unicode)}}, unicode);
        ASSERT_TRUE(list);
        const auto* path = as<CMoveDefPath>(*list, 0);
        ASSERT_EQ(path->steps.size(), 2u);
        EXPECT_EQ(path->steps[1]->mdSpeed, 7);
        EXPECT_EQ(path->steps[1]->mdPause, 3);
        ASSERT_TRUE(path->steps[1]->mdName);
        EXPECT_EQ(*path->steps[1]->mdName, u"n");

        // The block's length stops 2 characters into the name "abcdef" of its only step.
        const int unit = unicode ? 2 : 1;
        std::vector<PathStepData> named = {{.speed = 5, .length = 8, .name = u"abcdef"}};
        Bytes data = pathMovementData(0, 100, 0, 0, 0, named, unicode);
        // Header 12, path fields 10, step fields 16, then two characters: 40 bytes with one-byte
        // characters, 42 with two-byte ones. The step's own size still covers the whole name, so
        // the block's end has to do the cutting.
        int32_t cut = static_cast<int32_t>(12 + 10 + 16 + 2 * unit);
        auto cutList = load({{.kind = 5, .kindData = data, .length = cut}}, unicode);
        ASSERT_TRUE(cutList);
        const auto* cutPath = as<CMoveDefPath>(*cutList, 0);
        ASSERT_EQ(cutPath->steps.size(), 1u);
        ASSERT_TRUE(cutPath->steps[0]->mdName);
        EXPECT_EQ(*cutPath->steps[0]->mdName, u"ab");
    }
}

TEST(CMoveDefList, BlocksShorterThanTheirKindAreRefused) {
    struct Case {
        MovementDefinition def;
        const char* what;
    };
    // With the length of 38 given below, the block ends right after the fixed fields of the first
    // step, so the second has no room.
    std::vector<PathStepData> twoSteps = {{.name = u"a"}, {.name = u"b"}};
    Case cases[] = {
        {{.kind = 0, .length = 11}, "movement data shorter than its header"},
        {{.kind = 1, .kindData = words({1, 2, 3, 4})}, "mouse movement"},
        {{.kind = 2, .kindData = words({1, 2, 3, 4, 5, 6})}, "race car movement"},
        {{.kind = 3, .kindData = words({1, 2, 3, 4})}, "eight-direction movement"},
        {{.kind = 4, .kindData = words({1, 2, 3, 4})}, "bouncing ball movement"},
        {{.kind = 9, .kindData = words({1, 2, 3, 4, 5})}, "platform movement"},
        {{.kind = 14, .name = u"x.mvx", .kindData = Bytes(13, 0)}, "extension movement"},
        {{.kind = 14, .name = u"x.mvx", .kindData = extensionMovementData({1, 2}), .length = 12 + 14 + 50},
         "extension movement data"},
        {{.kind = 5, .kindData = pathMovementData(0, 0, 0, 0, 0, twoSteps, false), .length = 12 + 10 + 16},
         "path movement step"},
        {{.kind = 5, .kindData = words({-1, 0, 0, 0, 0})}, "negative step count"},
        {{.kind = 5, .kindData = pathMovementData(0, 0, 0, 0, 0, {{.name = u"a"}, {.name = u"b", .size = 15}}, false)},
         "path movement step smaller than its fields"},
        // A step of size 0 under the largest count, which once read the same step 32767 times.
        {{.kind = 5, .kindData = withStepCount(pathMovementData(0, 0, 0, 0, 0, {{.name = u"a", .size = 0}}, false), 32767)},
         "path movement step smaller than its fields"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the message of an earlier one from satisfying this
        // check.
        LogCapture log;
        EXPECT_FALSE(load({c.def})) << c.what;
        EXPECT_TRUE(log.contains(std::string("Damaged object definition: ") + c.what)) << c.what;
    }
}

TEST(CMoveDefList, CountsAndOffsets) {
    DataWriter none;
    // A negative count loads successfully as an empty list; it is not treated as damage.
    none.i32(-3);
    auto file = readerOver(none.bytes);
    CMoveDefList list;
    EXPECT_TRUE(list.load(*file));
    EXPECT_EQ(list.nMovements, 0);

    // The block opens with its 4-byte count, so the first record's name offset lies at byte 4 and
    // its data offset at byte 12. Each is made negative in turn on a new copy of the good block.
    auto good = movementBlock({{.kind = 14, .name = u"a.mvx", .kindData = extensionMovementData({})}}, false);
    for (size_t at : {size_t(4), size_t(12)}) {  // name offset, data offset
        DataWriter w;
        w.bytes = good;
        w.patch32(at, -8);
        auto f = readerOver(w.bytes);
        LogCapture log;
        CMoveDefList l;
        EXPECT_FALSE(l.load(*f)) << at;
        // A refused load must leave the count and the vector agreeing, both empty.
        EXPECT_EQ(l.nMovements, 0);
        EXPECT_TRUE(l.moveList.empty());
        EXPECT_TRUE(log.contains("offset")) << at;
    }
    DataWriter many;
    // A million movements are announced but only four more bytes follow, so the count itself must
    // be refused.
    many.i32(1000000).i32(0);
    auto f = readerOver(many.bytes);
    LogCapture log;
    EXPECT_FALSE(list.load(*f));
    EXPECT_TRUE(log.contains("Damaged object definition: movements"));
}

}  // namespace
