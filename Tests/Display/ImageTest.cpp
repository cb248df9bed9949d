/*
 * Checks CImage without a graphics context: decoding of pixel formats 0 to 4, refusal of damaged
 * records, colour replacement, collision masks, texture sizes and PNG pictures. Most tests build a
 * record in memory with DataWriter, open it through CFile and hand it to load, which reads from
 * the reader's current position. The reader has to outlive the image, because freed pixels are
 * inflated from it again when they are next needed. The mask tests pass a CMaskHistory to the
 * images; the masks in its two slots are the ones that survive eviction and memory clean-up.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "CFile.h"
#include "CImage.h"
#include "DataUtilities.h"
#include "ImageWriter.h"
#include "PngImage.h"
#include "Support/LogCapture.h"

namespace {

// One record in memory and its reader; the image keeps a plain reference to the reader.
struct Fixture {
    // Declared before file, so the bytes are destroyed after the reader made from them.
    DataWriter bytes;
    std::unique_ptr<CFile> file;
    explicit Fixture(const ImageRecord& r) {
        bytes.zeros(4);  // records never start at position 0
        writeImageRecord(bytes, r);
        file = CFile::initWithBytes(bytes.bytes.data(), static_cast<int32_t>(bytes.size()));
        file->seek(4);
    }
    // Takes a hand-built record without the four leading zeros and does not seek, so load starts
    // at the first byte.
    explicit Fixture(DataWriter raw) : bytes(std::move(raw)) {
        file = CFile::initWithBytes(bytes.bytes.data(), static_cast<int32_t>(bytes.size()));
    }
};

// Builds a record whose spots and action points all differ (1, 2, 3, 4), so a swapped field shows
// up. argb needs w * h colours, row by row, as 0xAARRGGBB.
ImageRecord record(int format, int w, int h, std::vector<uint32_t> argb) {
    ImageRecord r;
    r.handle = 2, r.format = format, r.width = w, r.height = h, r.xSpot = 1, r.ySpot = 2, r.xAP = 3, r.yAP = 4;
    r.argb = std::move(argb);
    return r;
}

TEST(CImage, DecodesEveryPixelFormat) {
    // Orange, transparent, opaque blue, half-transparent red; pixels as 0xAABBGGRR, premultiplied.
    const std::vector<uint32_t> colours = {0xFFFF8000, 0x00FFFFFF, 0xFF0000FF, 0x80FF0000};
    // The expected values follow from the bits each format keeps. Orange's green 0x80 becomes 8 of
    // 15 in format 1, which is 0x88; 16 of 31 in format 2, which is 131 or 0x83; and 32 of 63 in
    // format 4, which is 129 or 0x81, both cut down to whole numbers. Formats 3 and 4 have no
    // alpha, so the transparent white turns opaque and solid. Format 2 has a single alpha bit, so
    // the half-transparent red turns fully opaque.
    struct Case {
        int format;
        int stride;
        uint32_t pixels[4];
        bool solid[4];
    } cases[] = {
        {0, 16, {0xFF0080FF, 0x00000000, 0xFFFF0000, 0x80000080}, {true, false, true, true}},
        {1, 8, {0xFF0088FF, 0x00000000, 0xFFFF0000, 0x88000088}, {true, false, true, true}},
        {2, 8, {0xFF0083FF, 0x00000000, 0xFFFF0000, 0xFF0000FF}, {true, false, true, true}},
        {3, 12, {0xFF0080FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}, {true, true, true, true}},
        {4, 8, {0xFF0081FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        Fixture f(record(c.format, 4, 1, colours));
        CImage image;
        ASSERT_TRUE(image.load(*f.file)) << c.format;
        EXPECT_EQ(image.bLineWidth, c.stride) << c.format;
        EXPECT_EQ(image.xSpot, 1);
        EXPECT_EQ(image.yAP, 4);
        EXPECT_TRUE(image.bCanRelease);
        for (int x = 0; x < 4; x++) EXPECT_EQ(static_cast<uint32_t>(image.getPixel(x, 0)), c.pixels[x]) << c.format << " x " << x;
        // The columns just outside the row, -1 and 4, answer 0.
        EXPECT_EQ(image.getPixel(-1, 0), 0);
        EXPECT_EQ(image.getPixel(4, 0), 0);
        CMask* mask = image.getMask(0);
        ASSERT_NE(mask, nullptr);
        for (int x = 0; x < 4; x++) EXPECT_EQ(mask->testPoint(x, 0), c.solid[x]) << c.format << " x " << x;
        EXPECT_EQ(mask->xSpot, 1);
        // The full-colour copy stores its bytes in the order R, G, B, A, which read as 0xAABBGGRR
        // on a little-endian machine. The first pixel is opaque, so straight and premultiplied
        // alpha would give the same value here.
        auto full = CImage::createFullColorImage(&image);
        uint32_t first;
        std::memcpy(&first, full->data.data(), 4);
        EXPECT_EQ(first, c.pixels[0]);
    }
    // Three pixels wide: rows are padded to 4 bytes.
    Fixture three(record(3, 3, 2, std::vector<uint32_t>(6, 0xFF102030)));
    CImage image;
    ASSERT_TRUE(image.load(*three.file));
    EXPECT_EQ(image.bLineWidth, 12);
    // The last pixel of the second row is found only with the padded stride: 3 * 3 = 9 bytes round
    // up to 12, so it starts at byte 12 + 6 = 18. Red and blue change places between the two
    // notations, 0x102030 to 0x302010.
    EXPECT_EQ(static_cast<uint32_t>(image.getPixel(2, 1)), 0xFF302010u);
}

// Each case spoils one thing in a record that would otherwise load; load must then answer false,
// leave no pixels and no mask, and write to the log.
TEST(CImage, RefusesDamagedRecords) {
    // Writes the header fields by hand, so that sizes and chunk lengths can disagree with the data
    // that follows.
    auto header = [](int format, int w, int h, int32_t chunk) {
        DataWriter d;
        d.i16(0).i16(format).i16(0).i16(w).i16(h).zeros(8).i32(chunk);
        return d;
    };
    // The rows are 3 * 3 = 9 bytes padded to 12, so the stream inflates to 24 bytes. A height of 3
    // would need 36 and a height of 1 only 12; a difference in either direction is refused.
    std::vector<uint8_t> rows12(12 * 2, 7);  // two rows of 3 RGB pixels
    auto packed = zlibDeflate(rows12);
    struct Case {
        const char* name;
        DataWriter bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"format", header(5, 3, 2, packed.size()).raw(packed)});
    cases.push_back({"zero width", header(3, 0, 2, packed.size()).raw(packed)});
    cases.push_back({"negative height", header(3, 3, -2, packed.size()).raw(packed)});
    cases.push_back({"chunk past the end", header(3, 3, 2, packed.size() + 1).raw(packed)});
    cases.push_back({"negative chunk", header(3, 3, 2, -5).raw(packed)});
    cases.push_back({"too few rows", header(3, 3, 3, packed.size()).raw(packed)});
    cases.push_back({"too many rows", header(3, 3, 1, packed.size()).raw(packed)});
    cases.push_back({"not zlib", header(3, 3, 2, 4).i32(0x12345678)});
    cases.push_back({"cut header", DataWriter().i16(0).i16(3)});
    for (auto& c : cases) {
        LogCapture log;
        // The bytes are moved out of the case, which is why the loop variable is not const; only
        // the name is used afterwards.
        Fixture f(std::move(c.bytes));
        CImage image;
        EXPECT_FALSE(image.load(*f.file)) << c.name;
        EXPECT_FALSE(image.hasData) << c.name;
        EXPECT_EQ(image.getMask(0), nullptr) << c.name;
        EXPECT_FALSE(log.lines.empty()) << c.name;
    }
    // The same header and data with nothing spoiled do load, so the refusals above come from the
    // damage and not from the way the header is built.
    Fixture good(header(3, 3, 2, packed.size()).raw(packed));
    CImage image;
    EXPECT_TRUE(image.load(*good.file));
}

TEST(CImage, ColourReplacementSurvivesReleaseAndReinflation) {
    for (int format = 0; format < 5; format++) {
        Fixture f(record(format, 3, 2, {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00}));
        CImage image;
        ASSERT_TRUE(image.load(*f.file));
        // The reference colours are read from the image itself, so the comparisons hold in every
        // format whatever its rounding.
        uint32_t green = static_cast<uint32_t>(image.getPixel(1, 0));
        uint32_t blue = static_cast<uint32_t>(image.getPixel(0, 1));
        // A record holds the old red, green and blue, then the new ones, then the applied flag,
        // which starts at 0.
        image.replacedColors->push_back({255, 0, 0, 0, 0, 255, 0});  // red to blue
        image.replaceColors();
        EXPECT_EQ(static_cast<uint32_t>(image.getPixel(0, 0)), blue) << format;
        EXPECT_EQ(static_cast<uint32_t>(image.getPixel(1, 0)), green) << format;
        // Freeing the pixels also clears the applied flags; otherwise the freshly inflated
        // originals would be taken for already replaced and show red again.
        image.cleanMemory();
        EXPECT_FALSE(image.hasData);
        EXPECT_EQ(image.replacedColors->at(0).applied, 0);
        // A record added while the pixels are away is applied with the others at the next inflation.
        image.replacedColors->push_back({0, 255, 0, 255, 255, 255, 0});
        // The pixels are away, so getPixel inflates them itself, and both replacements run without
        // a call of replaceColors. Pixel (1, 1) was red in the record, and pixel (1, 0) was green.
        EXPECT_EQ(static_cast<uint32_t>(image.getPixel(1, 1)), blue) << format;
        EXPECT_EQ(static_cast<uint32_t>(image.getPixel(1, 0)), 0xFFFFFFFFu) << format;
        EXPECT_EQ(image.replacedColors->at(1).applied, 1);
    }
}

TEST(CImage, ReducedColours) {
    EXPECT_EQ(CImage::getReducedColorFromRed(0x11, 0x22, 0x33, 0), 0x332211u);
    EXPECT_EQ(CImage::getReducedColorFromRed(255, 128, 0, 1), 0xF800u);
    // Formats 2 and 4 both come to 0xFC00 here: green 128 is 16 of 31 shifted by 6, or 32 of 63
    // shifted by 5, and both are 0x400. An unknown format such as 9 answers 0.
    EXPECT_EQ(CImage::getReducedColorFromRed(255, 128, 0, 2), 0xFC00u | (16u << 6));
    EXPECT_EQ(CImage::getReducedColorFromRed(255, 128, 0, 4), 0xF800u | (32u << 5));
    EXPECT_EQ(CImage::getReducedColorFromRed(1, 2, 3, 9), 0u);
}

TEST(CImage, PlatformMaskAndTheTurnedMaskCache) {
    Fixture f(record(0, 20, 20, std::vector<uint32_t>(400, 0xFF000000)));
    CMaskHistory history;
    auto image = CImage::initWithApp(&history);
    ASSERT_TRUE(image->load(*f.file));
    CMask* platform = image->getMask(1);
    ASSERT_NE(platform, nullptr);
    // Only the top 6 rows of the 20 remain in the platform mask, although the whole image is
    // solid.
    for (int y = 0; y < 20; y++) EXPECT_EQ(platform->testPoint(3, y), y < 6) << y;
    EXPECT_EQ(image->getMask(1, 45, 1, 1), platform) << "platform masks are never turned";
    EXPECT_EQ(history.firstMask, platform);
    CMask* plain = image->getMask(0, 0, 1.0, 1.0);
    EXPECT_EQ(plain, image->getMask(0));
    EXPECT_EQ(image->getMask(0, 30, 0, 1), nullptr) << "zero scale with an angle";

    // Ten angles fill the cache, and turned[k] is the mask of angle k + 1, so turned[3] belongs to
    // angle 4.
    std::vector<CMask*> turned;
    for (int angle = 1; angle <= 10; angle++) turned.push_back(image->getMask(0, angle, 1, 1));
    EXPECT_EQ(image->maskRotation->size(), 10u);
    EXPECT_EQ(image->getMask(0, 4, 1.0, 1.0), turned[3]) << "a hit answers the same mask";
    // A collision test holds the oldest entry (angle 1) and angle 4; the eleventh request evicts
    // the oldest entry not in use, angle 2.
    image->getMask(0, 1, 1, 1);
    EXPECT_TRUE(history.holds(turned[0]));
    image->getMask(0, 11, 1, 1);
    EXPECT_EQ(image->maskRotation->size(), 10u);
    // This reads through the old pointer, which is valid only because the mask was still in the
    // history and so was not evicted.
    EXPECT_EQ(turned[0]->width, image->getMask(0, 1, 1, 1)->width);
    EXPECT_EQ(image->getMask(0, 1, 1, 1), turned[0]);
    bool angle2 = false;
    // The entries are searched by angle, since asking getMask for angle 2 would simply build it
    // again.
    for (auto& e : *image->maskRotation) angle2 |= e.angle == 2;
    EXPECT_FALSE(angle2);
}

TEST(CImage, MemoryCleanUpKeepsTheTwoLastMasks) {
    Fixture f(record(0, 8, 8, std::vector<uint32_t>(64, 0xFF000000)));
    // Declared before the images that point to it, so it outlives them.
    CMaskHistory history;
    auto a = CImage::initWithApp(&history), b = CImage::initWithApp(&history);
    ASSERT_TRUE(a->load(*f.file));
    // Both images read the same record through one reader, so the position is set back before the
    // second load.
    f.file->seek(4);
    ASSERT_TRUE(b->load(*f.file));
    a->getMask(1);
    CMask* kept1 = a->getMask(0);
    b->getMask(0, 90, 1, 1);
    CMask* kept2 = b->getMask(0, 45, 2, 2);
    EXPECT_EQ(history.firstMask, kept2);
    // Asking again for the newest mask enters it a second time, so both slots hold kept2. The next
    // line puts one mask of each image into the history before the clean-up.
    EXPECT_EQ(history.secondMask, b->getMask(0, 45, 2, 2) == kept2 ? kept2 : nullptr);
    history.firstMask = kept2, history.secondMask = kept1;
    a->cleanMemory();
    b->cleanMemory();
    EXPECT_EQ(a->mask.get(), kept1);
    EXPECT_EQ(a->maskPlatform, nullptr);
    EXPECT_EQ(b->mask, nullptr);
    ASSERT_TRUE(b->maskRotation);
    ASSERT_EQ(b->maskRotation->size(), 1u);
    EXPECT_EQ(b->maskRotation->at(0).mask.get(), kept2);
    EXPECT_FALSE(a->hasData);
    // With nothing held any more, the last turned mask goes and the list itself is released, not
    // just emptied.
    history = {};
    b->cleanMemory();
    EXPECT_EQ(b->maskRotation, nullptr);
}

TEST(CImage, TextureSizesAndRunTimeImages) {
    struct Case {
        // Each side is rounded up to a power of two and is at least 8: 30 gives 32, 5 gives 8, 65
        // gives 128.
        int w, h, tw, th;
    } cases[] = {{30, 5, 32, 8}, {1, 1, 8, 8}, {64, 64, 64, 64}, {65, 9, 128, 16}};
    for (const auto& c : cases) {
        auto image = CImage::initWithWidth(c.w, c.h);
        EXPECT_EQ(image->textureWidth, c.tw);
        EXPECT_EQ(image->textureHeight, c.th);
        EXPECT_EQ(image->handle, -1);
        EXPECT_EQ(image->getTextureID(), -1);
    }
    auto image = CImage::init();
    image->coordsAreSwapped = true;
    // No texture exists, so 0 bytes are freed, but the swapped flag is still reset.
    EXPECT_EQ(image->deleteTexture(), 0);
    EXPECT_FALSE(image->coordsAreSwapped);
    const uint32_t pixels[2] = {0xFF0000FF, 0x80FFFFFF};
    auto bitmap = CImage::initWithBitmap(2, 1, pixels);
    EXPECT_EQ(static_cast<uint32_t>(bitmap->getPixel(0, 0)), 0xFF0000FFu);
    // An image made from a bitmap has no record to inflate from, so freeing its pixels would lose
    // them for good.
    bitmap->cleanMemory();
    EXPECT_TRUE(bitmap->hasData) << "run-time images keep their pixels";
    EXPECT_EQ(bitmap->description(), "Tex[2,1] h:-1");
}

TEST(CImage, PngPicturesKeepStraightAlpha) {
    // A 2 x 1 picture: opaque green and half-transparent white.
    const uint8_t rgba[8] = {0, 255, 0, 255, 255, 255, 255, 128};
    png_image out;
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = 2, out.height = 1, out.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only answers the size needed; the second writes the file.
    ASSERT_TRUE(png_image_write_to_memory(&out, nullptr, &size, 0, rgba, 0, nullptr));
    std::vector<uint8_t> file(size);
    ASSERT_TRUE(png_image_write_to_memory(&out, file.data(), &size, 0, rgba, 0, nullptr));
    auto picture = platform::decodePng(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(std::vector<uint8_t>(picture->pixels.begin(), picture->pixels.end()), std::vector<uint8_t>(rgba, rgba + 8));
    auto image = CImage::loadUIImage(*picture);
    EXPECT_TRUE(image->useResampling);
    EXPECT_EQ(image->useCount, 1);
    EXPECT_EQ(image->data[7], 128);
    EXPECT_EQ(image->data[4], 255) << "stored straight: not darkened";
    // Straight white at alpha 128 becomes 255 * 128 / 255 = 128 in each colour channel.
    EXPECT_EQ(static_cast<uint32_t>(image->getPixel(1, 0)), 0x80808080u) << "getPixel answers premultiplied";
    EXPECT_FALSE(platform::decodePng(std::vector<uint8_t>{1, 2, 3}));
    // Half the file still starts with a PNG signature but lacks its end, so the decoder has to
    // notice the cut.
    file.resize(file.size() / 2);
    EXPECT_FALSE(platform::decodePng(file));
}

}  // namespace
