/*
 * Reads a rectangle of the bound framebuffer into RGBA bytes and turns such bytes into a PNG, in
 * memory or in a file. Pixels pass between the functions as gapless rows, top row first, so GL's
 * bottom-up order is turned once, in the read. The file path encodes the whole picture in memory
 * first, so a failed encoding leaves the disk untouched.
 */
#include "PixelReadback.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "FileWriting.h"
#include "Log.h"

namespace platform {

void readPixelsRGBAInto(std::vector<uint8_t>& out, int x, int y, int width, int height, int targetHeight) {
    if (width <= 0 || height <= 0) {
        out.clear();
        return;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    out.resize(row * static_cast<size_t>(height));
    // Rows must follow each other without gaps: under an alignment of 8, rows of 3 pixels (12
    // bytes) would start 16 bytes apart and overrun `out`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts y from the bottom: in a target 100 high, y 10 and height 20 give 70, so GL rows 70
    // to 89 are read.
    glReadPixels(x, targetHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // GL gives the bottom row first.
    for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--)
        std::swap_ranges(out.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(top) * row),
                         out.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(top + 1) * row),
                         out.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(bottom) * row));
}

std::vector<uint8_t> readPixelsRGBA(int x, int y, int width, int height, int targetHeight) {
    std::vector<uint8_t> pixels;
    readPixelsRGBAInto(pixels, x, y, width, height, targetHeight);
    return pixels;
}

namespace {

void appendPNGBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Given because libpng's default flush would take the io pointer, here a vector, for a FILE.
void flushNothing(png_structp) {}

}  // namespace

bool encodePNG(std::vector<uint8_t>& out, int width, int height, const std::vector<uint8_t>& rgba, bool opaque) {
    out.clear();
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back to the setjmp below, which then returns nonzero and skips the
    // block. This turns true after the last write, so a jump leaves it false; volatile keeps its
    // value defined across the jump.
    volatile bool ok = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, appendPNGBytes, flushNothing);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The rows keep their four bytes: the fourth is a filler libpng leaves out.
        if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (int r = 0; r < height; r++)
            png_write_row(png, &rgba[static_cast<size_t>(r) * static_cast<size_t>(width) * 4]);
        png_write_end(png, nullptr);
        ok = true;
    }
    // Reached on success, after a jump and when a struct could not be made; libpng accepts null
    // here.
    png_destroy_write_struct(&png, &info);
    if (!ok) out.clear();
    return ok;
}

bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool opaque) {
    std::vector<uint8_t> bytes;
    if (!encodePNG(bytes, width, height, rgba, opaque)) return false;
    std::string error;
    if (!writeFileWhole(path, bytes, &error)) {
        logFormat("Cannot write %@", path + ": " + error);
        return false;
    }
    return true;
}

bool saveTargetPNG(const std::string& path, int width, int height) {
    return writePNG(path, width, height, readPixelsRGBA(0, 0, width, height, height));
}

}  // namespace platform
