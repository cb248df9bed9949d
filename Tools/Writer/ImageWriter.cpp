/*
 * Turns ARGB images into the records of an image bank. packImagePixels converts the pixels to the
 * image's format, writeImageRecord deflates the result and puts it after nine 16-bit fields and
 * the compressed size, and the bank functions add the counts and the chunk around the records.
 */
#include "ImageWriter.h"

#include "DataUtilities.h"

namespace {
int bytesPerPixel(int format) { return format == 0 ? 4 : format == 3 ? 3 : 2; }
// Scales 0..255 to the given number of bits, rounding to nearest: 128 in 5 bits is (128 * 31 +
// 127) / 255 = 16, and 255 becomes 31.
uint32_t bits(uint32_t channel, int width) { return (channel * ((1u << width) - 1) + 127) / 255; }
}  // namespace

ImageRecord solidImage(int handle, int width, int height, int xSpot, int ySpot, uint32_t argb) {
    ImageRecord image;
    image.handle = handle;
    image.width = width;
    image.height = height;
    image.xSpot = xSpot;
    image.ySpot = ySpot;
    image.argb.assign(static_cast<size_t>(width > 0 && height > 0 ? width * height : 0), argb);
    return image;
}

std::vector<uint8_t> packImagePixels(const ImageRecord& image) {
    int bpp = bytesPerPixel(image.format);
    // Rows are padded to a multiple of 4 bytes: 3 pixels of format 3 take 9 bytes, stored as 12.
    size_t stride = (static_cast<size_t>(image.width) * bpp + 3) & ~size_t(3);
    std::vector<uint8_t> rows(stride * image.height, 0);
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            size_t i = static_cast<size_t>(y) * image.width + x;
            // Pixels beyond the end of argb are written as 0, so a short vector is not overrun.
            uint32_t c = i < image.argb.size() ? image.argb[i] : 0;
            uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            uint8_t* p = rows.data() + y * stride + x * bpp;
            uint32_t word = 0;
            switch (image.format) {
                // The continue goes on to the next pixel; falling out of the switch would
                // overwrite the first two bytes with the empty word.
                case 0: p[0] = r, p[1] = g, p[2] = b, p[3] = a; continue;
                case 3: p[0] = r, p[1] = g, p[2] = b; continue;
                case 1: word = bits(r, 4) << 12 | bits(g, 4) << 8 | bits(b, 4) << 4 | bits(a, 4); break;
                case 2: word = bits(r, 5) << 11 | bits(g, 5) << 6 | bits(b, 5) << 1 | (a >= 128 ? 1 : 0); break;
                // Formats other than 0 to 3 are packed as 5-6-5: opaque red gives 0xF800, stored
                // low byte first as 00 F8.
                default: word = bits(r, 5) << 11 | bits(g, 6) << 5 | bits(b, 5); break;
            }
            p[0] = static_cast<uint8_t>(word), p[1] = static_cast<uint8_t>(word >> 8);
        }
    return rows;
}

void writeImageRecord(DataWriter& out, const ImageRecord& image) {
    std::vector<uint8_t> packed = zlibDeflate(packImagePixels(image));
    out.i16(image.handle).i16(image.format).i16(image.flags).i16(image.width).i16(image.height);
    out.i16(image.xSpot).i16(image.ySpot).i16(image.xAP).i16(image.yAP);
    out.i32(static_cast<int64_t>(packed.size())).raw(packed);
}

void writeImageBankBody(DataWriter& out, int handleCount, const std::vector<ImageRecord>& images) {
    out.i16(handleCount).i16(static_cast<int>(images.size()));
    for (const auto& image : images) writeImageRecord(out, image);
}

void writeImageBank(DataWriter& out, int handleCount, const std::vector<ImageRecord>& images) {
    size_t mark = out.beginChunk(0x6666);
    writeImageBankBody(out, handleCount, images);
    out.endChunk(mark);
}
