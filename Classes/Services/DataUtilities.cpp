/*
 * Wraps zlib's streaming calls in functions that take and return whole buffers, and encodes bytes
 * as base64 text. The public inflate and deflate functions differ only in the window bits and size
 * limits they hand to two shared helpers. Inflating reports failure as an empty optional, whereas
 * deflating returns an empty vector both on failure and for empty input.
 */
#include "DataUtilities.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// A deflate stream gives at most 1032 bytes per byte it holds (a 258-byte match in 2 bits).
constexpr size_t MAX_INFLATE_RATIO = 1032;

std::optional<std::vector<uint8_t>> inflateStream(std::span<const uint8_t> input, int windowBits, size_t expected,
                                                  size_t maxLength) {
    if (input.empty()) return std::vector<uint8_t>();
    // zlib counts input in a uInt, so a longer buffer would be cut short by the cast below.
    if (input.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) return std::nullopt;
    zs.next_in = const_cast<Bytef*>(input.data());
    zs.avail_in = static_cast<uInt>(input.size());

    // No stream outgrows what its bytes can give: a size announced beyond that (a damaged record)
    // is neither allocated nor zero-filled before the stream has shown what it holds.
    maxLength = std::min(maxLength, (input.size() + 1) * MAX_INFLATE_RATIO);
    // With no expected size the first guess is one and a half times the input: 100 bytes give 150.
    // The next line raises small guesses to 64 and then applies the limit, so 10 input bytes allow
    // at most 11 * 1032 = 11352, whatever size was announced.
    size_t capacity = expected > 0 ? expected : input.size() + input.size() / 2;
    capacity = std::min(std::max<size_t>(capacity, 64), maxLength);
    std::vector<uint8_t> out(capacity);
    size_t produced = 0;
    int status = Z_OK;
    while (true) {
        if (produced == out.size()) {
            // At the limit the loop leaves with status still Z_OK, which counts as failure below.
            if (out.size() >= maxLength) break;
            // A stream that outgrows its estimate doubles its buffer: linear cost overall.
            size_t grown = std::min(maxLength, std::max(out.size() * 2, out.size() + input.size() / 2 + 1));
            out.resize(grown);
        }
        size_t room = std::min<size_t>(out.size() - produced, std::numeric_limits<uInt>::max());
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(room);
        status = inflate(&zs, Z_SYNC_FLUSH);
        // room less what zlib left unused is what this call wrote.
        produced += room - zs.avail_out;
        if (status != Z_OK) break;
        if (zs.avail_out != 0 && zs.avail_in == 0) break;  // input used up before the stream's end
    }
    // Only Z_STREAM_END means the whole stream was decoded. Data errors, truncated input and
    // output over the limit all end here with another status, and inflateEnd runs before either
    // return.
    bool clean = status == Z_STREAM_END;
    inflateEnd(&zs);
    if (!clean) return std::nullopt;
    out.resize(produced);
    return out;
}

std::vector<uint8_t> deflateStream(std::span<const uint8_t> input, int windowBits) {
    if (input.empty()) return std::vector<uint8_t>();
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<uint8_t> out;
    size_t offset = 0;
    int status = Z_OK;
    do {
        size_t chunk = std::min<size_t>(input.size() - offset, std::numeric_limits<uInt>::max());
        zs.next_in = const_cast<Bytef*>(input.data() + offset);
        zs.avail_in = static_cast<uInt>(chunk);
        offset += chunk;
        // Z_FINISH is given only with the last chunk, since it tells zlib to close the stream.
        int flush = offset == input.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            size_t before = out.size();
            out.resize(before + 16384);
            zs.next_out = out.data() + before;
            zs.avail_out = 16384;
            status = deflate(&zs, flush);
            // Trims the block to what was written: 6384 bytes left unused keep 10000. A completely
            // filled block means more output may be waiting, so the inner loop calls deflate
            // again.
            out.resize(before + 16384 - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (offset < input.size());
    deflateEnd(&zs);
    if (status != Z_STREAM_END) return {};
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> zlibInflate(std::span<const uint8_t> input, size_t expectedLength,
                                                size_t maxLength) {
    return inflateStream(input, 15, expectedLength, maxLength);
}

std::optional<std::vector<uint8_t>> gzipInflate(std::span<const uint8_t> input, size_t maxLength) {
    // Window bits 47 are 15 plus 32, which makes zlib detect a gzip or zlib header; the 31 in
    // gzipDeflate is 15 plus 16, which writes a gzip header.
    return inflateStream(input, 47, 0, maxLength);
}

std::vector<uint8_t> zlibDeflate(std::span<const uint8_t> input) { return deflateStream(input, 15); }
std::vector<uint8_t> gzipDeflate(std::span<const uint8_t> input) { return deflateStream(input, 31); }

std::u16string base64encode(std::span<const uint8_t> input) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::u16string out;
    out.reserve((input.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < input.size(); i += 3) {
        uint32_t v = (uint32_t(input[i]) << 16) | (uint32_t(input[i + 1]) << 8) | input[i + 2];
        for (int k = 3; k >= 0; k--) out.push_back(static_cast<char16_t>(alphabet[(v >> (6 * k)) & 63]));
    }
    // One or two bytes may remain. The missing bits are zero and padding completes the group of
    // four: the byte 0x4D becomes "TQ==".
    size_t rest = input.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(input[i]) << 16;
        if (rest == 2) v |= uint32_t(input[i + 1]) << 8;
        out.push_back(static_cast<char16_t>(alphabet[(v >> 18) & 63]));
        out.push_back(static_cast<char16_t>(alphabet[(v >> 12) & 63]));
        out.push_back(rest == 2 ? static_cast<char16_t>(alphabet[(v >> 6) & 63]) : u'=');
        out.push_back(u'=');
    }
    return out;
}
