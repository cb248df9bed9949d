#include "JpegImage.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <string>

#include "Log.h"

namespace platform {

namespace {

// Where the entropy-coded data that starts at `at` ends: at the first marker other than a restart
// (a 0xFF byte followed by neither a stuffed 0x00 nor 0xD0 to 0xD7), or at the end of the bytes.
size_t entropyDataEnd(std::span<const uint8_t> bytes, size_t at) {
    while (at < bytes.size()) {
        const void* mark = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at);
        if (mark == nullptr) return bytes.size();
        at = static_cast<size_t>(static_cast<const uint8_t*>(mark) - bytes.data());
        if (at + 1 >= bytes.size()) return bytes.size();
        const uint8_t next = bytes[at + 1];
        if (next != 0x00 && (next < 0xD0 || next > 0xD7)) return at;
        at += 2;
    }
    return bytes.size();
}

// libjpeg reports a fault by calling error_exit, which must not return: it jumps back to the
// decoder. Warnings (damaged or missing data) count as faults too.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1);
}

void onMessage(j_common_ptr info, int level) {
    if (level < 0) jumpBack(info);  // a warning: the data is damaged or cut short
}

void silent(j_common_ptr) {}

// Whether the scans' data could hold the blocks the header claims: a sequential Huffman-coded block
// takes at least two bits (its first coefficient and the end of its others). Progressive and
// arithmetic-coded data can pack more; a damaged one of those ends its decoding as its data runs
// out, its pixels never cleared first.
bool dataHoldsBlocks(const jpeg_decompress_struct& info, size_t scanBytes) {
    if (info.progressive_mode || info.arith_code) return true;
    uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; i++)
        blocks += uint64_t{info.comp_info[i].width_in_blocks} * uint64_t{info.comp_info[i].height_in_blocks};
    return blocks <= uint64_t{scanBytes} * 4;
}

// The bytes the whole coefficients of the picture take while it decodes: a file of more than one
// scan is held so until its last scan is read, whatever size it is decoded at.
uint64_t heldCoefficientBytes(j_decompress_ptr info) {
    if (!jpeg_has_multiple_scans(info)) return 0;
    uint64_t blocks = 0;
    for (int i = 0; i < info->num_components; i++)
        blocks += uint64_t{info->comp_info[i].width_in_blocks} * uint64_t{info->comp_info[i].height_in_blocks};
    return blocks * sizeof(JBLOCK);
}

// Sets the largest output size, whole or scaled down to a half, a quarter or an eighth, whose
// pixels and held coefficients fit the budget; false when none does.
bool scaleToBudget(j_decompress_ptr info, uint64_t budget) {
    const uint64_t held = heldCoefficientBytes(info);
    for (unsigned denom = 1; denom <= 8; denom *= 2) {
        info->scale_num = 1;
        info->scale_denom = denom;
        jpeg_calc_output_dimensions(info);
        if (held + uint64_t{info->output_width} * uint64_t{info->output_height} * 4 <= budget) return true;
    }
    return false;
}

enum class Decoded { Whole, Damaged, OverBudget };

// Decodes into `out`, which lives in the caller's frame so the jump back loses nothing. No C++
// object is made between the setjmp and the end of the decoding.
Decoded decodeInto(const uint8_t* bytes, size_t size, size_t scanBytes, int maxSide, RgbaImage& out) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.emit_message = onMessage;
    errors.manager.output_message = silent;
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&info);
        return Decoded::Damaged;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > static_cast<JDIMENSION>(maxSide) || info.image_height > static_cast<JDIMENSION>(maxSide) ||
        !dataHoldsBlocks(info, scanBytes)) {
        jpeg_destroy_decompress(&info);
        return Decoded::Damaged;
    }
    info.out_color_space = JCS_EXT_RGBA;
    const uint64_t budget = decodedPictureBudget(scanBytes);
    if (!scaleToBudget(&info, budget)) {
        out.width = static_cast<int>(info.image_width);
        out.height = static_cast<int>(info.image_height);
        jpeg_destroy_decompress(&info);
        return Decoded::OverBudget;
    }
    // What libjpeg itself may take, its coefficients above all, is held to the budget too.
    info.mem->max_memory_to_use = static_cast<long>(budget);
    jpeg_start_decompress(&info);
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.pixels.resize(stride * static_cast<size_t>(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return Decoded::Whole;
}

}  // namespace

size_t jpegScanBytes(std::span<const uint8_t> bytes) {
    // Each step moves on by at least a byte, a segment's length never taken past the end.
    size_t scans = 0;
    for (size_t at = 2; at + 1 < bytes.size();) {
        if (bytes[at] != 0xFF || bytes[at + 1] == 0xFF) {  // bytes between segments, or fill before a marker
            at++;
            continue;
        }
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xD9) break;  // the end of the picture
        // Markers that stand alone: the start of a picture, restarts, the temporary one, and a
        // stuffed zero outside any scan.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0x00) {
            at += 2;
            continue;
        }
        if (bytes.size() - at < 4) break;
        const size_t length = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length < 2 || length > bytes.size() - at - 2) break;  // a segment cut short: nothing follows it
        at += 2 + length;
        if (marker != 0xDA) continue;
        const size_t end = entropyDataEnd(bytes, at);
        scans += end - at;
        at = end;
    }
    return scans;
}

std::optional<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSide) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || maxSide <= 0) return std::nullopt;
    if (!withinPictureBytes(bytes.size())) return std::nullopt;
    RgbaImage out;
    const size_t scanBytes = jpegScanBytes(bytes);
    switch (decodeInto(bytes.data(), bytes.size(), scanBytes, maxSide, out)) {
        case Decoded::Whole: return out;
        case Decoded::OverBudget:
            logLine("A JPEG picture of " + std::to_string(out.width) + " x " + std::to_string(out.height) + " in " +
                    std::to_string(bytes.size()) + " bytes is refused: even at an eighth of its size it would take " +
                    "more than its budget of " + std::to_string((decodedPictureBudget(scanBytes) + (1 << 20) - 1) >> 20) +
                    " MiB");
            return std::nullopt;
        case Decoded::Damaged: break;
    }
    return std::nullopt;
}

std::optional<RgbaImage> decodePicture(std::span<const uint8_t> bytes, int maxSide) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return decodeJpeg(bytes, maxSide);
    return decodePng(bytes, maxSide);
}

}  // namespace platform
