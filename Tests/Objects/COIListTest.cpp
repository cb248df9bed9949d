/*
 * Runs COIList through its two loading stages on object infos built in memory. preLoad reads the
 * infos and builds the tables by handle and by index; load then creates the definitions of the
 * handles marked with setToLoad and drops those no longer marked. The remaining tests enumerate
 * the images of loaded definitions, walk the types marked as current, and check that damaged input
 * is refused with a log message. Most of them share the three types of threeTypes, whose handles
 * 0, 3 and 7 leave gaps on purpose.
 */
#include <gtest/gtest.h>

#include "COCBackground.h"
#include "COCQBackdrop.h"
#include "COIList.h"
#include "CObjectCommon.h"
#include "Support/LogCapture.h"
#include "Objects/ObjectFixtures.h"
#include "ObjectWriter.h"

using namespace gvdwriter;

namespace {

// Both flags belong to the definition: animations announces the block stored below, and the two
// frames in direction 0 are what the enumeration test later reads back and replaces.
ObjectDefinition activeWithImages(int16_t first, int16_t second) {
    Animation anim;
    anim.directions[0] = AnimDirection{10, 20, 0, 0, {first, second}};
    ObjectDefinition def;
    def.oeFlags = oeflags::animations | oeflags::sprites;
    def.animations = animationBlock({anim});
    return def;
}

// Handles 0 (backdrop, image 40), 3 (quick backdrop) and 7 (active with images 5 and 6).
std::vector<uint8_t> threeTypes(bool unicode = false) {
    QuickBackdrop q;
    q.cx = 8;
    q.cy = 4;
    DataWriter w(unicode);
    // The fields run handle, type, flags, ink effect, its parameter, name and definition. The
    // flags, effect and parameter of the quick backdrop (0x4, 3, 4) differ so that a swapped field
    // shows up in the preLoad test.
    writeObjectInfos(w, {
        {0, objtype::backdrop, 0, 1, 2, u"Back", backdropDefinition(1, 0, 32, 16, 40)},
        {3, objtype::quickBackdrop, 0x4, 3, 4, u"Quick", q.bytes()},
        {7, objtype::active, 0, 0, 0, u"Hero", activeWithImages(5, 6).bytes()},
    });
    return w.bytes;
}

TEST(COIList, PreLoadBuildsTablesByHandle) {
    // The reader must be told the same character width as the writer used, so the flag goes to
    // both; the names come out alike either way.
    for (bool unicode : {false, true}) {
        auto bytes = threeTypes(unicode);
        auto file = readerOver(bytes, unicode);
        COIList list;
        ASSERT_TRUE(list.preLoad(*file));
        EXPECT_EQ(list.oiMaxIndex, 3);
        // The handle tables are sized by the highest handle plus one, 7 + 1 = 8, while the index
        // counts the three types actually present.
        EXPECT_EQ(list.oiMaxHandle, 8);
        ASSERT_EQ(list.oiHandleToIndex.size(), 8u);
        EXPECT_EQ(list.oiToLoad, std::vector<uint8_t>(8, 0));
        EXPECT_EQ(list.oiLoaded, std::vector<uint8_t>(8, 0));
        // Gaps between handles and values outside the table get the same null answer, so callers
        // need one check for both.
        for (int h : {-1, 1, 2, 4, 8, 100}) EXPECT_EQ(list.getOIFromHandle(h), nullptr) << h;
        EXPECT_EQ(list.getOIFromIndex(3), nullptr);
        EXPECT_EQ(list.getOIFromIndex(-1), nullptr);
        COI* quick = list.getOIFromHandle(3);
        ASSERT_NE(quick, nullptr);
        EXPECT_EQ(quick, list.getOIFromIndex(1));
        EXPECT_EQ(quick->oiType, 0);
        EXPECT_EQ(quick->oiFlags, 0x4);
        EXPECT_EQ(quick->oiInkEffect, 3);
        EXPECT_EQ(quick->oiInkEffectParam, 4);
        ASSERT_TRUE(quick->oiName);
        EXPECT_EQ(*quick->oiName, u"Quick");
        // preLoad leaves the definition unread; oiOC is filled by load once the handle has been
        // marked.
        EXPECT_EQ(quick->oiOC, nullptr);
        EXPECT_EQ(*list.getOIFromHandle(7)->oiName, u"Hero");
    }
}

TEST(COIList, NameChunkOfSizeZeroLeavesNoName) {
    DataWriter w;
    w.i32(1);
    w.chunk(0x4444, DataWriter().i16(2).i16(2).u16(0).zeros(2).i32(0).i32(0));
    w.emptyChunk(0x4445);
    w.chunk(0x4446, ObjectDefinition().bytes());
    w.endList();
    auto file = readerOver(w.bytes);
    COIList list;
    ASSERT_TRUE(list.preLoad(*file));
    EXPECT_EQ(list.getOIFromHandle(2)->oiName, nullptr);
}

TEST(COIList, DamagedObjectInfosAreRefused) {
    DataWriter header;
    header.i16(1).i16(2).u16(0).zeros(2).i32(0).i32(0);
    DataWriter negative;
    negative.i16(-2).i16(2).u16(0).zeros(2).i32(0).i32(0);
    std::vector<uint8_t> name = DataWriter().string(u"N").bytes;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Writes one chunk list whatever the count says, so a count of 2 announces a second list that
    // is not there.
    auto list = [](std::initializer_list<std::pair<int, std::vector<uint8_t>>> chunks, int count = 1) {
        DataWriter w;
        w.i32(count);
        for (auto& c : chunks) w.chunk(c.first, c.second);
        w.endList();
        return w.bytes;
    };
    cases.push_back({"negative handle", list({{0x4444, negative.bytes}})});
    cases.push_back({"a name before its header", list({{0x4445, name}, {0x4444, header.bytes}})});
    cases.push_back({"a definition before its header", list({{0x4446, {1, 2, 3, 4}}, {0x4444, header.bytes}})});
    cases.push_back({"an object info without its header", list({{0x4447, name}})});
    cases.push_back({"a second header", list({{0x4444, header.bytes}, {0x4444, header.bytes}})});
    cases.push_back({"chunk list", list({{0x4444, header.bytes}}, 2)});  // second list missing
    // Cutting three bytes off the end damages the last chunk list after two good infos, so the
    // refusal must also undo what was already read.
    auto truncated = threeTypes();
    truncated.resize(truncated.size() - 3);
    cases.push_back({"chunk list", truncated});
    for (const Case& c : cases) {
        LogCapture log;
        auto file = readerOver(c.bytes);
        COIList oil;
        EXPECT_FALSE(oil.preLoad(*file)) << c.what;
        EXPECT_TRUE(log.contains(std::string("Damaged object infos: ") + c.what)) << c.what;
        // After a refusal the list is empty, not half filled: lookups by handle find nothing.
        EXPECT_EQ(oil.oiMaxHandle, 0) << c.what;
        EXPECT_EQ(oil.getOIFromHandle(1), nullptr) << c.what;
    }
}

TEST(COIList, FrameByFrameLoadAndUnload) {
    auto bytes = threeTypes();
    auto file = readerOver(bytes);
    COIList list;
    ASSERT_TRUE(list.preLoad(*file));

    list.resetToLoad();
    for (int h : {0, 3, 7, 5, -1, 99}) list.setToLoad(h);  // 5, -1 and 99 name no type
    ASSERT_TRUE(list.load(*file));
    // load uses up the requests, so the handles of the next frame have to be marked afresh.
    EXPECT_EQ(list.oiToLoad, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(list.oiLoaded, (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 0, 1}));
    // The cast checks the class chosen for the type: a definition of another class would give null
    // here.
    auto* back = dynamic_cast<COCBackground*>(list.getOIFromHandle(0)->oiOC.get());
    auto* quick = dynamic_cast<COCQBackdrop*>(list.getOIFromHandle(3)->oiOC.get());
    auto* hero = dynamic_cast<CObjectCommon*>(list.getOIFromHandle(7)->oiOC.get());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(back->ocImage, 40);
    EXPECT_EQ(back->pCOI, list.getOIFromHandle(0));
    EXPECT_EQ(quick->ocCx, 8);
    EXPECT_EQ(hero->pCOI, list.getOIFromHandle(7));

    // The next frame uses a subset: the dropped types are unloaded, the kept one is not read again.
    list.setToLoad(7);
    // Handle 7 alone was marked, and its definition must be the very object from the first load,
    // which the pointer comparison with hero shows.
    ASSERT_TRUE(list.load(*file));
    EXPECT_EQ(list.getOIFromHandle(0)->oiOC, nullptr);
    EXPECT_EQ(list.getOIFromHandle(3)->oiOC, nullptr);
    EXPECT_EQ(list.getOIFromHandle(7)->oiOC.get(), hero);
    EXPECT_EQ(list.oiLoaded, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(COIList, EnumeratesLoadedDefinitionsOnly) {
    auto bytes = threeTypes();
    auto file = readerOver(bytes);
    COIList list;
    ASSERT_TRUE(list.preLoad(*file));
    list.setToLoad(0);
    list.setToLoad(7);
    ASSERT_TRUE(list.load(*file));
    RecordingEnum images, fonts;
    // The recorder answers 60 for image 6 and -1 for the others, which exercises both replies an
    // enumerator can give.
    images.replace[6] = 60;
    list.enumElements(&images, &fonts);
    // Definitions are visited in table order: image 40 of handle 0 first, then frames 5 and 6 of
    // handle 7.
    EXPECT_EQ(images.seen, (std::vector<int16_t>{40, 5, 6}));
    EXPECT_TRUE(fonts.seen.empty());
    auto* hero = static_cast<CObjectCommon*>(list.getOIFromHandle(7)->oiOC.get());
    const CAnimDir* dir = hero->ocAnimations->ahAnims[0]->anDirs[0].get();
    EXPECT_EQ(dir->adFrames[0], 5);  // -1 keeps the handle
    EXPECT_EQ(dir->adFrames[1], 60);
    list.enumElements(nullptr, nullptr);  // no enumerators: nothing happens
}

TEST(COIList, DamagedDefinitionFailsTheLoad) {
    ObjectDefinition def;
    def.values = valuesBlock({1});
    auto bytes = def.bytes();
    // The two bytes form the little-endian value 0xFFF0, which is -16 as a signed 16-bit offset.
    bytes[38] = 0xF0;  // values offset made negative
    bytes[39] = 0xFF;
    DataWriter w;
    // The second type has no definition at all. preLoad accepts both types, since the fault
    // surfaces when load needs the definition.
    writeObjectInfos(w, {{2, objtype::active, 0, 0, 0, u"A", bytes}, {4, objtype::active, 0, 0, 0, u"B", std::nullopt}});
    auto file = readerOver(w.bytes);
    COIList list;
    ASSERT_TRUE(list.preLoad(*file));
    for (int h : {2, 4}) {
        LogCapture log;
        list.setToLoad(h);
        EXPECT_FALSE(list.load(*file)) << h;
        EXPECT_EQ(list.getOIFromHandle(h)->oiOC, nullptr);
        EXPECT_EQ(list.oiLoaded[h], 0);
        EXPECT_TRUE(log.contains("Damaged object definition")) << h;
        EXPECT_TRUE(log.contains("Cannot load the definition of object info")) << h;
    }
}

TEST(COIList, WalksTheTypesOfTheRunningFrame) {
    auto bytes = threeTypes();
    auto file = readerOver(bytes);
    COIList list;
    ASSERT_TRUE(list.preLoad(*file));
    EXPECT_EQ(list.getFirstOI(), nullptr);
    list.setOICurrent(7);
    list.setOICurrent(0);
    list.setOICurrent(42);
    // The walk follows the table, not the order of marking: 7 was marked first, yet 0 comes first.
    // Handle 42 names no type and is ignored.
    EXPECT_EQ(list.getFirstOI(), list.getOIFromHandle(0));
    EXPECT_EQ(list.getNextOI(), list.getOIFromHandle(7));
    EXPECT_EQ(list.getNextOI(), nullptr);
    // Asking again past the end keeps giving null instead of starting over.
    EXPECT_EQ(list.getNextOI(), nullptr);
    list.resetOICurrent();
    EXPECT_EQ(list.getFirstOI(), nullptr);
    EXPECT_EQ(list.getOIFromHandle(3)->oiFlags, 0x4);  // other flags kept
}

}  // namespace
