/*
 * Builds object, backdrop, counter and transition records in memory with the writer, loads them
 * through the runtime's readers, and compares the resulting fields. Object definitions go through
 * loadDefinition, which places them behind leading bytes; the other records are read straight from
 * a reader. Damaged input must make the load return false and log a message naming the broken
 * part, which LogCapture picks up. A RecordingEnum then shows which image and font handles a
 * loaded definition reports, and that replacement handles are written back.
 */
#include <gtest/gtest.h>

#include "CDefCounter.h"
#include "CDefGRB.h"
#include "CDefTexts.h"
#include "COCBackground.h"
#include "COCQBackdrop.h"
#include "COI.h"
#include "CObjectCommon.h"
#include "Objects/ObjectFixtures.h"
#include "ObjectWriter.h"
#include "Support/LogCapture.h"


// Writer records are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
using namespace gvdwriter;

namespace {

// Loads a definition placed after some leading bytes, so offsets are checked against the
// definition's own start.
std::unique_ptr<CObjectCommon> loadDefinition(const std::vector<uint8_t>& def, int16_t type, bool unicode = false,
                                              bool* ok = nullptr) {
    DataWriter bytes;
    bytes.zeros(13).raw(def);
    auto file = readerOver(bytes.bytes, unicode);
    // The reader must stand on the definition's first byte before load, since the offsets in the
    // header count from there and not from the start of the file.
    file->seek(13);
    auto oc = std::make_unique<CObjectCommon>();
    bool loaded = oc->load(*file, type, nullptr);
    if (ok) *ok = loaded;
    // A failed load gives null, so a half-read definition never reaches a test.
    return loaded ? std::move(oc) : nullptr;
}

TEST(CObjectCommon, ReadsEveryFieldAndBlockOfACounter) {
    // The text width changes the size of every string in the record, and with it the offsets of
    // the blocks that follow, so the whole definition is checked in both forms.
    for (bool unicode : {false, true}) {
        ObjectDefinition def;
        // These four flags combined are the 0x330 expected from ocOEFlags below.
        def.oeFlags = oeflags::movements | oeflags::animations | oeflags::values | oeflags::sprites;
        def.qualifiers = {3, -1, 7, -1, -1, -1, -1, 100};
        def.flags2 = 0x4B;
        def.oePrefs = 0x1234;
        def.identifier = 0x41424344;
        def.backColor = 0x102030;
        def.movements = movementBlock({{.kind = 0, .control = 1}}, unicode);
        Animation anim;
        // Only direction 8 has a frame, image 9. It is the one image the enumeration at the end
        // may report.
        anim.directions[8] = AnimDirection{1, 2, 3, 0, {9}};
        def.animations = animationBlock({anim});
        def.counterValues = counterValuesBlock(5, -10, 10);
        CounterDisplay display;
        display.cx = 40;
        display.cy = 12;
        display.displayType = 5;
        display.font = 3;
        display.fillType = 1;
        display.color1 = 0xFF0000;
        def.kindData = display.bytes();
        def.extension = extensionBlock(2, 0x45585431, -7, {1, 2, 3});
        def.values = valuesBlock({10, -20, 30});
        def.strings = stringsBlock({u"one", u"\u00e9t\u00e9"}, unicode);
        def.fadeIn = transitionRecord("FADE", 500, 1, 0x00FF00, u"twtrans.dll", {}, unicode);
        def.fadeOut = transitionRecord("ZOOM", 250, 0, 0, u"other", {}, unicode);

        auto oc = loadDefinition(def.bytes(), objtype::counter, unicode);
        ASSERT_TRUE(oc);
        EXPECT_EQ(oc->ocOEFlags, 0x330u);
        EXPECT_EQ(oc->ocQualifiers[0], 3);
        EXPECT_EQ(oc->ocQualifiers[1], -1);
        EXPECT_EQ(oc->ocQualifiers[7], 100);
        EXPECT_EQ(oc->ocFlags2, 0x4B);
        EXPECT_EQ(oc->ocOEPrefs, 0x1234);
        EXPECT_EQ(oc->ocIdentifier, 0x41424344);
        EXPECT_EQ(oc->ocBackColor, 0x102030u);
        ASSERT_TRUE(oc->ocMovements);
        EXPECT_EQ(oc->ocMovements->nMovements, 1);
        EXPECT_EQ(oc->ocMovements->moveList[0]->mvControl, 1);
        ASSERT_TRUE(oc->ocAnimations);
        EXPECT_EQ(oc->ocAnimations->ahAnims[0]->anDirs[8]->adFrames[0], 9);
        // A counter fills two members: its start, minimum and maximum go to ocObject, and its
        // display record goes to ocCounters.
        auto* counter = dynamic_cast<CDefCounter*>(oc->ocObject.get());
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->ctInit, 5);
        EXPECT_EQ(counter->ctMini, -10);
        EXPECT_EQ(counter->ctMaxi, 10);
        ASSERT_TRUE(oc->ocCounters);
        EXPECT_EQ(oc->ocCounters->odCx, 40);
        EXPECT_EQ(oc->ocCounters->odFont, 3);
        EXPECT_EQ(oc->ocCounters->ocColor1, 0xFF0000u);
        EXPECT_EQ(oc->ocVersion, 2);
        EXPECT_EQ(oc->ocID, 0x45585431);
        EXPECT_EQ(oc->ocPrivate, -7);
        ASSERT_EQ(oc->ocExtLength, 3);
        EXPECT_EQ(oc->ocExtension[2], 3);
        ASSERT_TRUE(oc->ocValues);
        EXPECT_EQ(oc->ocValues->nValues, 3);
        EXPECT_EQ(oc->ocValues->values[1], -20);
        ASSERT_TRUE(oc->ocStrings);
        EXPECT_EQ(oc->ocStrings->nStrings, 2);
        EXPECT_EQ(oc->ocStrings->strings[1], u"\u00e9t\u00e9");
        ASSERT_TRUE(oc->ocFadeIn);
        // The library name is kept without its extension: "twtrans.dll" becomes "twtrans", while
        // "other", which has none, stays whole.
        EXPECT_EQ(oc->ocFadeIn->dllName, u"twtrans");
        EXPECT_EQ(oc->ocFadeIn->transDuration, 500);
        EXPECT_EQ(oc->ocFadeIn->transFlags, 1);
        EXPECT_EQ(oc->ocFadeIn->transColor, 0x00FF00u);
        // The four letters are read as one little-endian integer, so the first letter is the
        // lowest byte.
        EXPECT_EQ(oc->ocFadeIn->transID, 'F' | 'A' << 8 | 'D' << 16 | 'E' << 24);
        ASSERT_TRUE(oc->ocFadeOut);
        EXPECT_EQ(oc->ocFadeOut->dllName, u"other");

        RecordingEnum images, fonts;
        oc->enumElements(&images, &fonts);
        // One call walks the whole definition: image 9 comes from the animations and font 3 from
        // the counter display.
        EXPECT_EQ(images.seen, std::vector<int16_t>{9});
        EXPECT_EQ(fonts.seen, std::vector<int16_t>{3});
    }
}

TEST(CObjectCommon, AbsentBlocksStayNull) {
    auto oc = loadDefinition(ObjectDefinition().bytes(), objtype::active);
    ASSERT_TRUE(oc);
    EXPECT_FALSE(oc->ocMovements || oc->ocAnimations || oc->ocValues || oc->ocStrings || oc->ocObject ||
                 oc->ocCounters || oc->ocFadeIn || oc->ocFadeOut || oc->ocExtension);
    EXPECT_EQ(oc->ocExtLength, 0);
    // A qualifier slot that is not in use holds -1, because 0 would be a valid qualifier.
    EXPECT_EQ(oc->ocQualifiers[4], -1);
}

TEST(CObjectCommon, KindDataFollowsTheType) {
    ObjectDefinition def;
    // The same bytes are loaded as two types below. They hold both counter values and kind data,
    // so the type alone decides which of the two ends up in ocObject.
    def.counterValues = counterValuesBlock(1, 0, 9);
    def.kindData = subApplicationBlock(320, 200, 1, 2, 0x4010);
    auto grb = loadDefinition(def.bytes(), objtype::subApplication);
    ASSERT_TRUE(grb);
    auto* sub = dynamic_cast<CDefGRB*>(grb->ocObject.get());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->odCx, 320);
    EXPECT_EQ(sub->odCy, 200);
    EXPECT_EQ(sub->odVersion, 1);
    EXPECT_EQ(sub->odNStartFrame, 2);
    EXPECT_EQ(sub->odOptions, 0x4010);
    // The kind data was taken as a sub-application, so no counter display may be made from it.
    EXPECT_EQ(grb->ocCounters, nullptr);

    // An active reads no kind data: the counter values stay.
    auto active = loadDefinition(def.bytes(), objtype::active);
    ASSERT_TRUE(active);
    EXPECT_NE(dynamic_cast<CDefCounter*>(active->ocObject.get()), nullptr);

    for (bool unicode : {false, true}) {
        ObjectDefinition text;
        // Fonts 1, 2 and 1 are used on purpose: a repeated handle shows that each text reports its
        // own font, and the empty second text shows that a string without characters does not
        // shift the one after it.
        text.kindData = textsBlock(100, 30,
                                   {{1, 0x101, 0x0000FF, u"First"}, {2, 0x2, 0xFFFFFF, u""}, {1, 0, 0, u"Third"}},
                                   unicode);
        auto oc = loadDefinition(text.bytes(), objtype::text, unicode);
        ASSERT_TRUE(oc);
        auto* texts = dynamic_cast<CDefTexts*>(oc->ocObject.get());
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(texts->otCx, 100);
        EXPECT_EQ(texts->otCy, 30);
        ASSERT_EQ(texts->otNumberOfText, 3);
        ASSERT_EQ(texts->otTexts.size(), 3u);
        EXPECT_EQ(texts->otTexts[0]->tsFlags, 0x101);
        EXPECT_EQ(texts->otTexts[0]->tsColor, 0x0000FFu);
        EXPECT_EQ(texts->otTexts[0]->tsText, u"First");
        EXPECT_EQ(texts->otTexts[1]->tsText, u"");
        EXPECT_EQ(texts->otTexts[2]->tsText, u"Third");
        RecordingEnum fonts;
        // Only font 1 gets a replacement. Both texts using it must change to 11, while the -1
        // answered for font 2 means that the handle stays as it is.
        fonts.replace[1] = 11;
        oc->enumElements(nullptr, &fonts);
        EXPECT_EQ(fonts.seen, (std::vector<int16_t>{1, 2, 1}));
        EXPECT_EQ(texts->otTexts[2]->tsFont, 11);
        EXPECT_EQ(texts->otTexts[1]->tsFont, 2);
    }
}

TEST(CObjectCommon, ExtensionBlockSizes) {
    // The size field counts a 20-byte header plus the data, so 20 gives no data and 24 gives 24 -
    // 20 = 4 bytes. Anything smaller than the header, zero and negative sizes included, makes the
    // block count as absent: the version stays 0 and the load still succeeds.
    struct Case {
        int32_t size;
        int32_t version;
        int32_t length;
    } cases[] = {{20, 4, 0}, {24, 4, 4}, {19, 0, 0}, {0, 0, 0}, {-40, 0, 0}};
    for (const Case& c : cases) {
        ObjectDefinition def;
        def.extension = extensionBlock(4, 8, 12, {9, 8, 7, 6}, c.size);
        auto oc = loadDefinition(def.bytes(), objtype::active);
        ASSERT_TRUE(oc) << c.size;
        EXPECT_EQ(oc->ocVersion, c.version) << c.size;
        EXPECT_EQ(oc->ocExtLength, c.length) << c.size;
        // Without data the pointer must be null, not an empty allocation.
        EXPECT_EQ(oc->ocExtension != nullptr, c.length > 0) << c.size;
    }
    ObjectDefinition past;
    // A size of 5000 asks for 4980 bytes of data where the block has one. Unlike a size that is
    // too small, this fails the whole load.
    past.extension = extensionBlock(4, 8, 12, {9}, 5000);  // data runs past the file
    LogCapture log;
    bool ok = true;
    EXPECT_FALSE(loadDefinition(past.bytes(), objtype::active, false, &ok));
    EXPECT_TRUE(log.contains("Damaged object definition: extension data"));
}

TEST(CObjectCommon, ValuesAndStringsBeyondTheSlotsAreIgnored) {
    std::vector<int32_t> values;
    // Each value is three times its index, so the last one kept, at index 25, must be 75. A reader
    // that lost its place would give another number.
    for (int i = 0; i < 30; i++) values.push_back(i * 3);
    std::vector<std::u16string> strings(12, u"s");
    strings[9] = u"last kept";
    ObjectDefinition def;
    def.values = valuesBlock(values);
    def.strings = stringsBlock(strings, false);
    auto oc = loadDefinition(def.bytes(), objtype::active);
    ASSERT_TRUE(oc);
    // An object has 26 value slots and 10 string slots; the counts are cut to these, from 30 and
    // 12, and the load does not fail.
    EXPECT_EQ(oc->ocValues->nValues, 26);
    EXPECT_EQ(oc->ocValues->values[25], 75);
    EXPECT_EQ(oc->ocStrings->nStrings, 10);
    EXPECT_EQ(oc->ocStrings->strings[9], u"last kept");

    ObjectDefinition empty;
    empty.values = valuesBlock({});
    // A negative string count is treated as zero, not as damage.
    empty.strings = DataWriter().i16(-3).bytes;
    oc = loadDefinition(empty.bytes(), objtype::active);
    ASSERT_TRUE(oc);
    EXPECT_EQ(oc->ocValues->nValues, 0);
    // With a count of zero no array is allocated, so users must check nValues before they touch
    // values.
    EXPECT_EQ(oc->ocValues->values, nullptr);
    EXPECT_EQ(oc->ocStrings->nStrings, 0);
}

TEST(CObjectCommon, NegativeOrOutsideOffsetsAreRefused) {
    ObjectDefinition def;
    def.values = valuesBlock({1});
    const auto good = def.bytes();
    // `at` is the byte position of an offset field within the header and `width` its size: the
    // fade offsets take four bytes, the others two. `what` is the name the log message must give,
    // which proves that the right field was refused. The value 1 << 30 is positive but far past
    // the end of the data, so both directions are covered.
    struct Case {
        size_t at;
        int width;
        int64_t value;
        const char* what;
    } cases[] = {
        {4, 2, -2, "movements offset"},   {6, 2, -62, "animations offset"}, {10, 2, -1, "counter values offset"},
        {36, 2, -30, "extension offset"}, {38, 2, -4, "values offset"},     {40, 2, -100, "strings offset"},
        {54, 4, -1, "fade-in offset"},    {58, 4, -5000, "fade-out offset"}, {54, 4, 1 << 30, "fade-in offset"},
        {12, 2, -8, "texts offset"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the good bytes, so exactly one offset is wrong at a time.
        auto bytes = good;
        DataWriter patch;
        patch.bytes = bytes;
        if (c.width == 2)
            patch.patch16(c.at, static_cast<int>(c.value));
        else
            patch.patch32(c.at, c.value);
        LogCapture log;
        bool ok = true;
        // The text type is needed for the "texts offset" case: a type without kind data, such as
        // active, does not read that block.
        EXPECT_FALSE(loadDefinition(patch.bytes, objtype::text, false, &ok)) << c.what;
        EXPECT_TRUE(log.contains(std::string("Damaged object definition: ") + c.what)) << c.what;
    }
    auto truncated = good;
    // The fade offsets sit at bytes 54 and 58, so a cut at 40 ends the data inside the header
    // itself, before any block is looked up.
    truncated.resize(40);
    LogCapture log;
    EXPECT_FALSE(loadDefinition(truncated, objtype::active));
    EXPECT_TRUE(log.contains("object header"));
}

TEST(Backdrops, ReadTheirDefinitions) {
    auto bytes = backdropDefinition(2, 1, 64, 48, 17);
    auto file = readerOver(bytes);
    COCBackground back;
    COI coi;
    ASSERT_TRUE(back.load(*file, 1, &coi));
    EXPECT_EQ(back.ocObstacleType, 2);
    EXPECT_EQ(back.ocColMode, 1);
    EXPECT_EQ(back.ocCx, 64);
    EXPECT_EQ(back.ocCy, 48);
    EXPECT_EQ(back.ocImage, 17);
    EXPECT_EQ(back.pCOI, &coi);
    RecordingEnum images;
    images.replace[17] = 71;
    // The replacement is written back into the definition: image 17 is reported and 71 is stored.
    back.enumElements(&images, nullptr);
    EXPECT_EQ(back.ocImage, 71);
    // Both enumerators are optional, and a null one is skipped.
    back.enumElements(nullptr, nullptr);

    // `q` is what gets written; the other fields are what load must make of it. `reportsImage`
    // says whether the backdrop owns an image handle to enumerate.
    struct Case {
        QuickBackdrop q;
        uint16_t fill;
        uint32_t c1, c2;
        int32_t gradient;
        uint16_t lineFlags;
        bool reportsImage;
    };
    QuickBackdrop solid;
    solid.fillType = 1;
    solid.color1 = 0xFF0000;
    QuickBackdrop gradient;
    gradient.shape = 3;
    gradient.fillType = 2;
    gradient.color1 = 0x112233;
    gradient.color2 = 0x445566;
    gradient.gradientFlags = 1;
    QuickBackdrop line;
    line.shape = 1;
    line.fillType = 1;
    line.lineFlags = 3;
    QuickBackdrop motif;
    motif.fillType = 3;
    motif.image = 9;
    QuickBackdrop none;
    none.fillType = 0;
    // A solid fill is loaded as a gradient with two equal ends: fill type 1 with 0xFF0000 becomes
    // fill type 2 with 0xFF0000 in both colours. The line has fill type 1 too but keeps it, since
    // its shape has no area to fill, and it is the one case with line flags. Only the motif has an
    // image.
    Case cases[] = {
        {solid, 2, 0xFF0000, 0xFF0000, 0, 0, false}, {gradient, 2, 0x112233, 0x445566, 1, 0, false},
        {line, 1, 0, 0, 0, 3, false},                {motif, 3, 0, 0, 0, 0, true},
        {none, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        QuickBackdrop q = c.q;
        q.cx = 10;
        q.cy = 20;
        q.borderSize = 2;
        q.borderColor = 0x010203;
        auto qb = q.bytes();
        auto f = readerOver(qb);
        COCQBackdrop oc;
        ASSERT_TRUE(oc.load(*f, 0, nullptr));
        // Nothing may be left over: each shape and fill type has a record of its own length, and
        // load must read exactly the fields that belong to it.
        EXPECT_EQ(f->remaining(), 0);
        EXPECT_EQ(oc.ocCx, 10);
        EXPECT_EQ(oc.ocBorderSize, 2);
        EXPECT_EQ(oc.ocBorderColor, 0x010203u);
        EXPECT_EQ(oc.ocShape, q.shape);
        EXPECT_EQ(oc.ocFillType, c.fill);
        EXPECT_EQ(oc.ocColor1, c.c1);
        EXPECT_EQ(oc.ocColor2, c.c2);
        EXPECT_EQ(oc.ocGradientFlags, c.gradient);
        EXPECT_EQ(oc.ocLineFlags, c.lineFlags);
        RecordingEnum e;
        oc.enumElements(&e, nullptr);
        // The size is checked before the first element is read, and for the other fills it shows
        // that no stale image handle is reported.
        EXPECT_EQ(e.seen.size(), c.reportsImage ? 1u : 0u);
        if (c.reportsImage) {
            EXPECT_EQ(e.seen[0], 9);
        }
    }
}

TEST(CDefCounters, DisplayTypesReadTheirData) {
    // `images` and `fonts` are the handles the loaded display must report, in order.
    struct Case {
        CounterDisplay d;
        std::vector<int16_t> images;
        std::vector<int16_t> fonts;
    };
    CounterDisplay digits;
    digits.displayType = 1;
    digits.displayFlags = 0x200;
    digits.frames = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    CounterDisplay bar;
    bar.displayType = 2;
    bar.displayFlags = 0x100;
    bar.fillType = 2;
    bar.color1 = 0xFF0000;
    bar.color2 = 0x0000FF;
    bar.gradientFlags = 1;
    CounterDisplay lineBar;
    lineBar.displayType = 3;
    lineBar.shape = 1;
    lineBar.lineFlags = 5;
    CounterDisplay text;
    text.displayType = 5;
    text.font = 4;
    text.fillType = 1;
    text.color1 = 0x00FF00;
    // Type 6 is past the last display type with data of its own. It must still load, with just the
    // common fields filled in.
    CounterDisplay beyond;
    beyond.displayType = 6;
    // Digits report all 14 of their frames as images, the text display reports its font, and the
    // bars and the unknown type report nothing.
    Case cases[] = {{digits, digits.frames, {}}, {bar, {}, {}}, {lineBar, {}, {}}, {text, {}, {4}}, {beyond, {}, {}}};
    for (Case& c : cases) {
        c.d.cx = 30;
        c.d.cy = 10;
        c.d.player = 2;
        auto bytes = c.d.bytes();
        auto file = readerOver(bytes);
        CDefCounters oc;
        ASSERT_TRUE(oc.load(*file)) << c.d.displayType;
        // The amount of data depends on the display type, so reading to the exact end shows that
        // the right branch was taken.
        EXPECT_EQ(file->remaining(), 0) << c.d.displayType;
        EXPECT_EQ(oc.odCx, 30);
        EXPECT_EQ(oc.odPlayer, 2);
        EXPECT_EQ(oc.odDisplayType, c.d.displayType);
        // For the type beyond the known ones the display flags are left out of the comparison.
        if (c.d.displayType <= 5) {
            EXPECT_EQ(oc.odDisplayFlags, c.d.displayFlags);
        }
        EXPECT_EQ(oc.nFrames, c.d.frames.size());
        EXPECT_EQ(oc.ocColor1, c.d.color1);
        EXPECT_EQ(oc.ocColor2, c.d.color2);
        EXPECT_EQ(oc.ocGradientFlags, c.d.gradientFlags);
        EXPECT_EQ(oc.ocLineFlags, c.d.lineFlags);
        RecordingEnum images, fonts;
        oc.enumElements(&images, &fonts);
        EXPECT_EQ(images.seen, c.images);
        EXPECT_EQ(fonts.seen, c.fonts);
    }
}

TEST(CTransitionData, RecordReader) {
    for (bool unicode : {false, true}) {
        auto record = transitionRecord("SE03", 0, 1, 0xABCDEF, u"TWTRANS.ext.more", {1, 2, 3}, unicode);
        DataWriter w;
        // Seven leading bytes keep the record away from the file's start, so an offset taken from
        // the record and one taken from the file give different results.
        w.zeros(7).raw(record);
        const auto& bytes = w.bytes;
        auto file = readerOver(bytes, unicode);
        file->seek(7);
        CTransitionData t;
        ASSERT_TRUE(t.load(*file));
        // The name is cut at its first dot, not its last, and its capitals are kept.
        EXPECT_EQ(t.dllName, u"TWTRANS");
        EXPECT_EQ(t.transColor, 0xABCDEFu);
        EXPECT_EQ(t.transDuration, 0);
        // dataOffset is a position in the file, not in the record. The three parameter bytes come
        // last, so it must be the total size less 3, and the byte found there is the first
        // parameter, 1.
        EXPECT_EQ(t.dataOffset, static_cast<int32_t>(bytes.size() - 3));
        EXPECT_EQ(bytes[t.dataOffset], 1);
    }
    auto record = transitionRecord("FADE", 10, 0, 0, u"twtrans", {}, false);
    DataWriter bad;
    bad.bytes = record;
    // One 32-bit field of an otherwise good record is made negative; load must refuse the record
    // and log it.
    bad.patch32(20, -4);
    auto file = readerOver(bad.bytes);
    LogCapture log;
    CTransitionData t;
    EXPECT_FALSE(t.load(*file));
    EXPECT_TRUE(log.contains("Damaged transition record"));
}

}  // namespace
