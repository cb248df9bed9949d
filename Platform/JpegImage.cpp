#include "JpegImage.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include <string>
#include <vector>

#include "Log.h"

namespace platform {

namespace {

constexpr uint64_t MiB = uint64_t{1} << 20;

std::string mebibytes(uint64_t bytes) { return pictureBytesText(bytes); }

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

enum class Refusal { None, Damaged, OtherCoding, TooManyScans, TooMuchWork };

// What the decoding of one file keeps beside libjpeg's state; libjpeg's callbacks find it through
// the state's client_data. A fault (error_exit, which must not return, and every warning: damaged
// or missing data) jumps back to the decoder.
struct Session {
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    jpeg_source_mgr source;
    std::jmp_buf back;
    Refusal refusal = Refusal::None;
    char message[JMSG_LENGTH_MAX] = {};
    // Set once the data ran out (libjpeg is then given an end marker): where that happened.
    bool ranOut = false;
    bool ranOutBeforeLastRow = false;
    bool ranOutInArithmeticScan = false;
    // What arithmetic-coded data that runs out inside a scan goes on with: zeros (libjpeg's own
    // filling after a marker), or bits of one, of which it must need no more than it is given.
    bool fillWithOnes = false;
    bool needsMoreOnes = false;
    // A second decoding made to compare: each row read into compareRow and compared with the
    // first decoding's.
    const RgbaImage* compareWith = nullptr;
    uint8_t* compareRow = nullptr;
    bool differs = false;
    int scans = 0;                   // the scans libjpeg has begun to read
    uint32_t componentsScanned = 0;  // bit i: component i was in a scan
    uint64_t blocksRead = 0;         // the blocks of the scans begun, each scan's counted
    uint64_t mostBlocksRead = 0;     // the bound on them
};

Session& sessionOf(j_common_ptr info) { return *static_cast<Session*>(info->client_data); }

[[noreturn]] void refuse(j_common_ptr info, Refusal why) {
    Session& s = sessionOf(info);
    s.refusal = why;
    if (why == Refusal::Damaged || why == Refusal::OtherCoding) (*info->err->format_message)(info, s.message);
    std::longjmp(s.back, 1);
}

// A fault of a file in a coding libjpeg does not decode (its samples of 12 or 16 bits, lossless or
// hierarchical coding) is told as such, not as damage.
[[noreturn]] void onError(j_common_ptr info) {
    const int code = info->err->msg_code;
    const bool other = code == JERR_BAD_PRECISION || code == JERR_SOF_UNSUPPORTED || code == JERR_NOT_COMPILED ||
                       code == JERR_ARITH_NOTIMPL;
    refuse(info, other ? Refusal::OtherCoding : Refusal::Damaged);
}

// The warnings that mean data is missing or wrong: codes that are bad or run out, restarts out of
// step, scans that refine what was not sent or was sent whole. After the others (bytes between
// segments, an unknown JFIF revision or Adobe transform, odd parameters of a sequential scan)
// libjpeg decodes the whole picture, as viewers show it.
bool meansDamage(int code) {
    return code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC ||
           code == JWRN_BOGUS_PROGRESSION || code == JWRN_JPEG_EOF;
}

void onMessage(j_common_ptr info, int level) {
    if (level < 0 && meansDamage(info->err->msg_code)) refuse(info, Refusal::Damaged);
}

void silent(j_common_ptr) {}

// Called as each row of blocks is read or made: counts the scans, and the components they hold.
void onProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    Session& s = sessionOf(common);
    if (info->input_scan_number > s.scans) {
        s.scans = info->input_scan_number;
        if (s.scans > kMaxJpegScans) refuse(common, Refusal::TooManyScans);
        for (int i = 0; i < info->comps_in_scan && i < MAX_COMPS_IN_SCAN; i++)
            if (const jpeg_component_info* c = info->cur_comp_info[i])
                s.blocksRead += uint64_t{c->width_in_blocks} * uint64_t{c->height_in_blocks};
        if (s.blocksRead > s.mostBlocksRead) refuse(common, Refusal::TooMuchWork);
    }
    for (int i = 0; i < info->comps_in_scan && i < MAX_COMPS_IN_SCAN; i++)
        if (info->cur_comp_info[i] != nullptr && info->cur_comp_info[i]->component_index < 32)
            s.componentsScanned |= uint32_t{1} << info->cur_comp_info[i]->component_index;
}

// The bytes in memory, then an end marker as often as more are asked for. Data that runs out in
// a scan shows so: Huffman-coded data by the warning that its codes hit a marker. Arithmetic-coded
// data reads on past its end as zeros (a whole file drops its last zero bytes, and its decoding
// reads a few bytes ahead; a flat picture's last zero bytes may reach back before its last row of
// blocks), so any bits may follow where it ran out: the picture is taken only when it is the same
// whatever follows, as told by the pictures decoded with zeros and with ones after the end (the
// least and the greatest code that can follow). A cut of the last few bytes can still decode
// alike both ways: it is then a whole file of another picture (as a decoder that reads zeros past the end
// shows it), and is shown.
const JOCTET END_MARKER[2] = {0xFF, JPEG_EOI};
// Bytes of all ones in arithmetic-coded data, each 0xFF followed by the zero that stuffs it.
const JOCTET ONES[] = {
    0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
    0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
    0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    Session& s = sessionOf(reinterpret_cast<j_common_ptr>(info));
    const bool inScan = info->arith_code && info->input_scan_number > 0 && info->input_iMCU_row < info->total_iMCU_rows;
    if (!s.ranOut && inScan && info->input_iMCU_row + 1 < info->total_iMCU_rows) s.ranOutBeforeLastRow = true;
    if (s.fillWithOnes && inScan) {
        if (s.ranOutInArithmeticScan) s.needsMoreOnes = true;
        s.ranOutInArithmeticScan = s.ranOut = true;
        if (!s.needsMoreOnes) {
            info->src->next_input_byte = ONES;
            info->src->bytes_in_buffer = sizeof ONES;
            return TRUE;
        }
    }
    if (!s.ranOut && inScan) s.ranOutInArithmeticScan = true;
    s.ranOut = true;
    info->src->next_input_byte = END_MARKER;
    info->src->bytes_in_buffer = sizeof END_MARKER;
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    while (count > static_cast<long>(info->src->bytes_in_buffer)) {
        count -= static_cast<long>(info->src->bytes_in_buffer);
        fillInput(info);
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= static_cast<size_t>(count);
}

uint64_t blocksOf(const jpeg_decompress_struct& info) {
    uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; i++)
        blocks += uint64_t{info.comp_info[i].width_in_blocks} * uint64_t{info.comp_info[i].height_in_blocks};
    return blocks;
}

// Whether the scans' data could hold the blocks the header claims: a sequential Huffman-coded block
// takes at least two bits (its first coefficient and the end of its others). Progressive and
// arithmetic-coded data can pack more.
bool dataHoldsBlocks(const jpeg_decompress_struct& info, size_t scanBytes) {
    return info.progressive_mode || info.arith_code || blocksOf(info) <= uint64_t{scanBytes} * 4;
}

// The bytes the coefficients of a file of more than one scan take until its last scan, whatever
// size it is decoded at: each component's blocks, rounded up to whole units of its sampling, as
// libjpeg holds them.
uint64_t heldCoefficientBytes(j_decompress_ptr info) {
    if (!jpeg_has_multiple_scans(info)) return 0;
    uint64_t blocks = 0;
    for (int i = 0; i < info->num_components; i++) {
        const jpeg_component_info& c = info->comp_info[i];
        const uint64_t h = static_cast<uint64_t>(c.h_samp_factor), v = static_cast<uint64_t>(c.v_samp_factor);
        blocks += (c.width_in_blocks + h - 1) / h * h * ((c.height_in_blocks + v - 1) / v * v);
    }
    return blocks * sizeof(JBLOCK);
}

// What a picture of the cap's pixels with the same components holds: 128 bytes a block, one block
// for 64 pixels (two bytes a pixel and component, half the cap's four), and a thirty-second more
// for the blocks that sides not a multiple of 8 or of the sampling round up.
uint64_t coefficientBound(const jpeg_decompress_struct& info, uint64_t maxDecodedBytes) {
    return uint64_t(info.num_components) * (maxDecodedBytes / 2) / 32 * 33;
}

// The most blocks the scans of a picture may go over, each scan counting the blocks of its
// components: kMaxJpegPasses times the picture's blocks, for a picture of at most kMaxJpegPasses
// times the blocks of a picture of the cap's pixels with the same components.
uint64_t blocksBound(const jpeg_decompress_struct& info) { return blocksOf(info) * kMaxJpegPasses; }
uint64_t mostBlocks(const jpeg_decompress_struct& info, uint64_t maxDecodedBytes) {
    return uint64_t(info.num_components) * (maxDecodedBytes / 4 / 64) * kMaxJpegPasses;
}

// Sets the largest output size of 8/8, 7/8 ... 1/8 of the picture's sides whose sides fit
// maxSide and whose texture (not only its pixels) fits the cap; false when none does.
bool scaleToFit(j_decompress_ptr info, int maxSide, uint64_t maxDecodedBytes) {
    for (unsigned eighths = 8; eighths >= 1; eighths--) {
        info->scale_num = eighths;
        info->scale_denom = 8;
        jpeg_calc_output_dimensions(info);
        if (info->output_width <= static_cast<JDIMENSION>(maxSide) && info->output_height <= static_cast<JDIMENSION>(maxSide) &&
            textureBytes(info->output_width, info->output_height) <= maxDecodedBytes)
            return true;
    }
    return false;
}

// Whether the scans read make the whole picture: every component in a scan and, in a progressive
// file, every bit of every coefficient sent. Only matters for a file whose data ran out before its
// end marker: a file cut between two scans decodes like a whole one of fewer.
bool scansMakeTheWholePicture(const jpeg_decompress_struct& info, const Session& s) {
    if (info.progressive_mode) {
        if (info.coef_bits == nullptr) return false;
        for (int c = 0; c < info.num_components; c++)
            for (int k = 0; k < DCTSIZE2; k++)
                if (info.coef_bits[c][k] != 0) return false;
        return true;
    }
    for (int c = 0; c < info.num_components; c++)
        if (c < 32 && (s.componentsScanned & (uint32_t{1} << c)) == 0) return false;
    return true;
}

// CMYK pixels, as libjpeg gives them for CMYK and YCCK files, made red, green, blue and opaque in
// place. A file with an Adobe segment holds its inks inverted (0 for full ink), as Adobe's
// programs write them.
void cmykToRgba(uint8_t* row, size_t width, bool inverted) {
    for (size_t x = 0; x < width; x++) {
        uint8_t* p = row + x * 4;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        p[0] = static_cast<uint8_t>((c * k + 127) / 255);
        p[1] = static_cast<uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<uint8_t>((y * k + 127) / 255);
        p[3] = 0xFF;
    }
}

struct Claim {
    JDIMENSION width = 0, height = 0;
    uint64_t coefficients = 0;
};

std::string sides(JDIMENSION width, JDIMENSION height) { return std::to_string(width) + " x " + std::to_string(height); }

// Decodes into `out`; false with the reason in `refusal`. What the jump back must find (the session,
// the pixels, the reason) lives in the caller's frame. No C++ object that must be destroyed is
// made between the setjmp and the end of the decoding but the reason's text, which the caller
// holds.
bool decodeInto(std::span<const uint8_t> bytes, const JpegScans& scans, int maxSide, uint64_t maxDecodedBytes,
                Session& s, RgbaImage& out, std::string& refusal) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = onError;
    s.errors.emit_message = onMessage;
    s.errors.output_message = silent;
    Claim claim;
    enum class Stop { None, Empty, DataTooShort, TooManyScans, TooManyBlocks, TooLarge, TooManyCoefficients } stop = Stop::None;
    if (setjmp(s.back) != 0) {
        jpeg_destroy_decompress(&info);
        if (s.refusal == Refusal::TooManyScans)
            refusal = "it has more than " + std::to_string(kMaxJpegScans) + " scans, more than an encoder writes";
        else if (s.refusal == Refusal::TooMuchWork)
            refusal = "its scans go over its blocks more than " + std::to_string(kMaxJpegPasses) +
                      " times, more than an encoder writes";
        else if (s.refusal == Refusal::OtherCoding)
            refusal = std::string("it is coded in a way this decoder does not take (") + s.message + ")";
        else
            refusal = std::string("its data is damaged (") + s.message + ")";
        return false;
    }
    jpeg_create_decompress(&info);
    info.client_data = &s;
    s.progress.progress_monitor = onProgress;
    info.progress = &s.progress;
    s.source.init_source = initSource;
    s.source.fill_input_buffer = fillInput;
    s.source.skip_input_data = skipInput;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = termSource;
    s.source.next_input_byte = bytes.data();
    s.source.bytes_in_buffer = bytes.size();
    info.src = &s.source;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0) {
        stop = Stop::Empty;
    } else {
        claim.width = info.image_width;
        claim.height = info.image_height;
        out.fileWidth = static_cast<int>(claim.width);
        out.fileHeight = static_cast<int>(claim.height);
        if (scans.count > static_cast<size_t>(kMaxJpegScans))
            stop = Stop::TooManyScans;
        else if (!dataHoldsBlocks(info, scans.bytes))
            stop = Stop::DataTooShort;
        else if (blocksOf(info) > mostBlocks(info, maxDecodedBytes))
            stop = Stop::TooManyBlocks;
    }
    if (stop == Stop::None) {
        const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
        claim.coefficients = heldCoefficientBytes(&info);
        if (claim.coefficients > coefficientBound(info, maxDecodedBytes))
            stop = Stop::TooManyCoefficients;
        else if (!scaleToFit(&info, maxSide, maxDecodedBytes))
            stop = Stop::TooLarge;
    }
    if (stop != Stop::None) {
        // The reason is told from libjpeg's state, before it is destroyed; nothing of libjpeg
        // that could jump back is called once the text is made.
        switch (stop) {
            case Stop::Empty: refusal = "it holds no picture"; break;
            case Stop::DataTooShort:
                refusal = "its " + std::to_string(scans.bytes) + " bytes of scan data cannot hold the " + sides(claim.width, claim.height) + " its header claims";
                break;
            case Stop::TooManyScans:
                refusal = "it has " + std::to_string(scans.count) + " scans, more than the " + std::to_string(kMaxJpegScans) + " an encoder writes";
                break;
            case Stop::TooManyBlocks:
                refusal = "its " + std::to_string(blocksOf(info)) + " blocks are more than the " +
                          std::to_string(mostBlocks(info, maxDecodedBytes)) + " a picture may take the time of, " +
                          std::to_string(kMaxJpegPasses) + " times those of a picture of " + mebibytes(maxDecodedBytes);
                break;
            case Stop::TooLarge:
                if (info.output_width > JDIMENSION(maxSide) || info.output_height > JDIMENSION(maxSide))
                    refusal = "even at an eighth of its sides it would be wider or taller than the " + std::to_string(maxSide) +
                              " pixels a side may be";
                else {
                    const auto [needed, most] = distinctPictureBytesTexts(textureBytes(info.output_width, info.output_height), maxDecodedBytes);
                    refusal = "even at an eighth of its sides its texture would take " + needed + ", more than the " + most +
                              " a picture may";
                }
                break;
            case Stop::TooManyCoefficients: {
                const auto [held, most] = distinctPictureBytesTexts(claim.coefficients, coefficientBound(info, maxDecodedBytes));
                refusal = "its scans would hold " + held + " of coefficients, more than the " + most + " a picture of " +
                          mebibytes(maxDecodedBytes) + " needs";
                break;
            }
            case Stop::None: break;
        }
        jpeg_destroy_decompress(&info);
        return false;
    }
    s.mostBlocksRead = blocksBound(info);
    // What libjpeg itself may take, its coefficients above all, is held to the bound too.
    info.mem->max_memory_to_use = static_cast<long>(coefficientBound(info, maxDecodedBytes) + 64 * MiB);
    jpeg_start_decompress(&info);
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.fileWidth = static_cast<int>(info.image_width);
    out.fileHeight = static_cast<int>(info.image_height);
    const bool comparing = s.compareWith != nullptr && s.compareRow != nullptr && s.compareWith->pixels.size() == stride * info.output_height;
    if (s.compareWith == nullptr) out.pixels.resize(stride * info.output_height);
    const bool cmyk = info.out_color_space == JCS_CMYK, inverted = info.saw_Adobe_marker != 0;
    while (info.output_scanline < info.output_height) {
        const size_t at = stride * info.output_scanline;
        JSAMPROW row = comparing ? s.compareRow : out.pixels.data() + at;
        if (s.compareWith != nullptr && !comparing) {
            s.differs = true;
            break;
        }
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) cmykToRgba(row, info.output_width, inverted);
        if (comparing && std::memcmp(row, s.compareWith->pixels.data() + at, stride) != 0) s.differs = true;
    }
    // A progressive file's input is all read once its first rows are made; what its scans sent is
    // asked before finishing, which frees it.
    const bool scansWhole = scansMakeTheWholePicture(info, s);
    if (info.output_scanline < info.output_height)
        jpeg_abort_decompress(&info);
    else
        jpeg_finish_decompress(&info);
    const bool whole = !s.ranOut || scansWhole;
    const int scansRead = s.scans;
    jpeg_destroy_decompress(&info);
    if (!whole) {
        refusal = "its data ends after " + std::to_string(scansRead) + (scansRead == 1 ? " scan" : " scans") +
                  ", before the picture is whole";
        return false;
    }
    return true;
}

}  // namespace

JpegScans jpegScans(std::span<const uint8_t> bytes) {
    // Each step moves on by at least a byte, a segment's length never taken past the end.
    JpegScans scans;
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
        scans.count++;
        const size_t end = entropyDataEnd(bytes, at);
        scans.bytes += end - at;
        at = end;
    }
    return scans;
}

std::optional<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSide, uint64_t maxDecodedBytes) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || maxSide <= 0) {
        logLine("A JPEG file of " + std::to_string(bytes.size()) + " bytes is refused: it holds no picture");
        return std::nullopt;
    }
    if (!withinPictureBytes(bytes.size())) return std::nullopt;
    Session session;
    RgbaImage out;
    std::string refusal;
    const JpegScans scans = jpegScans(bytes);
    bool decoded = decodeInto(bytes, scans, maxSide, maxDecodedBytes, session, out, refusal);
    if (decoded && session.ranOutInArithmeticScan) {
        // Its arithmetic-coded data ran out in its last scan: decoded again with ones after the
        // end, each row compared with the first decoding's.
        std::vector<uint8_t> row(size_t(out.width) * 4);
        Session again;
        again.fillWithOnes = true;
        again.compareWith = &out;
        again.compareRow = row.data();
        RgbaImage scratch;
        std::string ignored;
        const bool same = decodeInto(bytes, scans, maxSide, maxDecodedBytes, again, scratch, ignored) && !again.differs && !again.needsMoreOnes;
        if (!same) {
            decoded = false;
            refusal = session.ranOutBeforeLastRow ? "its data ends before its last row of blocks, before the picture is whole"
                                                  : "its data ends inside its last row of blocks, before the picture is whole";
        }
    }
    if (!decoded) {
        const std::string what = out.fileWidth > 0 ? "A JPEG picture of " + sides(JDIMENSION(out.fileWidth), JDIMENSION(out.fileHeight)) + " in "
                                                   : std::string("A JPEG file of ");
        logLine(what + std::to_string(bytes.size()) + " bytes is refused: " + refusal);
        return std::nullopt;
    }
    if (out.width != out.fileWidth || out.height != out.fileHeight) {
        const std::string why = whyPictureIsSmaller(uint64_t(out.fileWidth), uint64_t(out.fileHeight), maxSide, maxDecodedBytes);
        logLine("A JPEG picture of " + sides(JDIMENSION(out.fileWidth), JDIMENSION(out.fileHeight)) + " is decoded at " +
                sides(JDIMENSION(out.width), JDIMENSION(out.height)) + " and shown at its own size: " + why);
    }
    return out;
}

std::optional<RgbaImage> decodePicture(std::span<const uint8_t> bytes, int maxSide, uint64_t maxDecodedBytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return decodeJpeg(bytes, maxSide, maxDecodedBytes);
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1A\n", 8) == 0)
        return decodePng(bytes, maxSide, maxDecodedBytes);
    logLine("A picture file of " + std::to_string(bytes.size()) + " bytes is refused: it is neither a PNG nor a JPEG picture");
    return std::nullopt;
}

}  // namespace platform
