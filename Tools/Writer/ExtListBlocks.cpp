/*
 * Encodes the 0xAARRGGBB pixels of a PictureFile into a complete PNG or JPEG file held in a
 * vector. Both encoders first check the picture's size against its pixel count, then have the
 * words unpacked into channel bytes without row padding, and pass those to libpng's simplified API
 * or to libjpeg.
 */
#include "ExtListBlocks.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace gvdwriter {

namespace {
// Shifting fixes the order as R, G, B and then A whatever the host's byte order: 0x80112233 gives
// 11 22 33 80, or 11 22 33 without alpha.
std::vector<uint8_t> rgbaBytes(const PictureFile& p, bool alpha) {
    std::vector<uint8_t> out;
    out.reserve(p.pixels.size() * (alpha ? 4 : 3));
    for (uint32_t c : p.pixels) {
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
        if (alpha) out.push_back(static_cast<uint8_t>(c >> 24));
    }
    return out;
}
}  // namespace

std::vector<uint8_t> pngFile(const PictureFile& picture) {
    // libpng will read width * height pixels from the buffer, so fewer would make it read past the
    // end.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        return {};
    std::vector<uint8_t> rgba = rgbaBytes(picture, true);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes the file and
    // sets the size to what it used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    file.resize(size);
    return file;
}

std::vector<uint8_t> jpegFile(const PictureFile& picture, int quality) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        return {};
    std::vector<uint8_t> rgb = rgbaBytes(picture, false);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);  // encoding valid pixels in memory does not fail
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer itself and settles pointer and size in jpeg_finish_compress,
    // so the copy comes after that; jpeg_destroy_compress leaves the buffer to be freed here.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space set beforehand, and resets the quality, which therefore follows.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rgb.data() + stride * info.next_scanline;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> file(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return file;
}

}  // namespace gvdwriter
