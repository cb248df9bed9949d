/*
 * Builds picture seeds in three groups: image bank bodies in five formats plus one with oversized
 * records, a PNG file written by libpng, and JPEG files in several codings, inks and scan counts.
 * Valid files are made first and the damaged ones derived from them by cutting bytes or patching
 * the sides in the header.
 */
#include <png.h>

#include <cstring>

#include "Corpora.h"
#include "DataUtilities.h"
#include "ExtListBlocks.h"
#include "ImageWriter.h"
#include "Tests/Platform/JpegCodings.h"

namespace corpus_images {
Seeds imageSeeds() {
    Seeds seeds;
    for (int format = 0; format < 5; format++) {
        DataWriter d;
        std::vector<ImageRecord> images;
        for (int h = 0; h < 3; h++) {
            ImageRecord r;
            // The three images measure 5x4, 14x5 and 23x6, so odd and even widths both occur in
            // each format.
            r.handle = h, r.format = format, r.width = 5 + h * 9, r.height = 4 + h, r.xSpot = 2, r.ySpot = 1;
            // Every third pixel is 0. The others multiply with 32-bit wraparound, so alpha drifts
            // too: i = 2 gives 0xFE4080C0, and i = 8 gives 0 again.
            for (int i = 0; i < r.width * r.height; i++) r.argb.push_back(i % 3 ? 0xFF204060u * (i & 7) : 0);
            images.push_back(r);
        }
        writeImageBankBody(d, 4, images);
        seeds.push_back(d.bytes);
    }
    // Twenty records that announce 16384 x 16384 pixels (1 GiB) over a short stream each.
    DataWriter announced;
    announced.i16(20).i16(20);
    // Inflates to only 90 bytes, far less than the pixels each record announces.
    std::vector<uint8_t> stream = zlibDeflate(std::vector<uint8_t>(90, 0x5A));
    for (int h = 0; h < 20; h++) {
        announced.i16(h).i16(0).i16(0).i16(16384).i16(16384).zeros(8);
        announced.i32(static_cast<int64_t>(stream.size())).raw(stream);
    }
    seeds.push_back(announced.bytes);
    const uint8_t rgba[16] = {1, 2, 3, 255, 9, 9, 9, 0, 200, 100, 50, 128, 0, 0, 0, 255};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2, image.height = 2, image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, without a buffer, only reports the size needed; the second writes the file
    // into a buffer of that size. A failure of either leaves the seed out.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) {
        std::vector<uint8_t> file(size);
        if (png_image_write_to_memory(&image, file.data(), &size, 0, rgba, 0, nullptr)) seeds.push_back(file);
    }
    // JPEG pictures: whole, cut short, and one whose frame header announces 16385 pixels a side.
    std::vector<uint8_t> jpeg = gvdwriter::jpegFile(gvdwriter::pictureOf(9, 5, [](int x, int y) { return 0xFF000000u | (x * 0x1D0000u) | (y * 0x31u); }));
    seeds.push_back(jpeg);
    seeds.emplace_back(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    // Finds the baseline frame header, marker FF C0. Height is at offsets 5 and 6 and width at 7
    // and 8, high byte first, so 0x40 0x01 makes both 0x4001, which is 16385. The loop bound keeps
    // these writes inside the file, and the whole and halved copies are taken before the patch.
    for (size_t i = 2; i + 9 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = 0x40, jpeg[i + 6] = jpeg[i + 8] = 0x01;
            seeds.push_back(jpeg);
            break;
        }
    // Progressive and arithmetic-coded ones, whole, with their sides patched to 1024 (at the
    // target's cap), past it (decoded smaller) and far past it (refused), and without their end
    // marker.
    const auto shades = [](int x, int y) { return uint32_t(x * 0x1D0000u) | uint32_t(y * 0x31u); };
    for (const jpegcodings::Coding coding : {jpegcodings::Coding::Progressive, jpegcodings::Coding::Arithmetic,
                                             jpegcodings::Coding::ProgressiveArithmetic}) {
        const std::vector<uint8_t> coded = jpegcodings::jpegOf(9, 5, coding, true, shades);
        seeds.push_back(coded);
        // The last two bytes are the end marker, FF D9.
        seeds.emplace_back(coded.begin(), coded.end() - 2);
        for (const auto& [width, height] : {std::pair{1024, 1024}, std::pair{1500, 1100}, std::pair{4000, 600}, std::pair{20000, 2000}})
            seeds.push_back(jpegcodings::withSides(coded, uint16_t(width), uint16_t(height)));
    }
    // CMYK and YCCK inks, and progressions of many scans.
    for (const jpegcodings::Inks inks : {jpegcodings::Inks::Cmyk, jpegcodings::Inks::CmykWithoutAdobeSegment, jpegcodings::Inks::Ycck})
        seeds.push_back(jpegcodings::jpegWith(12, 8, {jpegcodings::Coding::Progressive, inks, 90, 0, {}}, shades));
    for (const int scans : {46, 101})
        seeds.push_back(jpegcodings::jpegWith(
            24, 16, {jpegcodings::Coding::Progressive, jpegcodings::Inks::Colour, 90, 0, jpegcodings::manyScans(3, scans)}, shades));
    return seeds;
}

CorpusRegistration registration("fuzz_images", imageSeeds);
}  // namespace corpus_images
