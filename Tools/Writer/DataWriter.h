// Writes the little-endian structures of application data files in memory: primitives, fixed and
// double reals, colours, strings in both encodings, font records, chunks and chunk lists. Tests build
// their fixtures with it and the packer builds whole games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DataWriter {
public:
    std::vector<uint8_t> bytes;
    bool unicode = false;  // strings are UTF-16LE when set, Windows-1252 otherwise

    DataWriter() = default;
    explicit DataWriter(bool unicodeStrings) : unicode(unicodeStrings) {}

    size_t size() const { return bytes.size(); }

    DataWriter& u8(int v);
    DataWriter& i16(int v);
    DataWriter& u16(int v) { return i16(v); }
    DataWriter& i32(int64_t v);
    DataWriter& i64(int64_t v);
    // 0x00RRGGBB written as red, green, blue and an unused byte.
    DataWriter& color(uint32_t rgb);
    // 16.16 fixed point.
    DataWriter& fixed(double v);
    // The 64-bit value v × 2^32, low word first.
    DataWriter& dbl(double v);
    DataWriter& raw(const void* data, size_t n);
    DataWriter& raw(const std::vector<uint8_t>& data) { return raw(data.data(), data.size()); }
    DataWriter& zeros(size_t n);
    DataWriter& ascii(std::string_view s) { return raw(s.data(), s.size()); }

    // Strings in the writer's encoding.
    DataWriter& string(std::u16string_view s);                // text and a 0 terminator
    DataWriter& fixedString(std::u16string_view s, size_t n);  // a field of n characters, 0-padded
    DataWriter& text(std::u16string_view s);                  // the characters alone
    // Strings in a given encoding whatever the writer's.
    DataWriter& string8(std::u16string_view s);
    DataWriter& string16(std::u16string_view s);

    // A 60-byte (92 when unicode) font record, and the 50-byte 16-bit form.
    DataWriter& logFont(int height, int weight, int italic, int underline, int strikeOut, std::u16string_view face);
    DataWriter& logFont16(int height, int weight, int italic, int underline, int strikeOut, std::u16string_view face);

    // Chunks. beginChunk writes a header with a size to patch; endChunk patches it with the body's
    // length. Chunks nest.
    size_t beginChunk(int id, int flags = 0);
    DataWriter& endChunk(size_t mark);
    DataWriter& chunk(int id, const std::vector<uint8_t>& body, int flags = 0);
    DataWriter& chunk(int id, const DataWriter& body, int flags = 0) { return chunk(id, body.bytes, flags); }
    // A header whose size is given as is, followed by the body (the size may differ from the body).
    DataWriter& chunkHeader(int id, int32_t size, int flags = 0);
    DataWriter& emptyChunk(int id) { return chunkHeader(id, 0); }
    DataWriter& endList() { return chunkHeader(0x7F7F, 0); }

    // Overwrites a 32-bit value already written.
    void patch32(size_t offset, int64_t v);
    void patch16(size_t offset, int v);
};
