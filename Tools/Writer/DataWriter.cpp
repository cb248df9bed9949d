/*
 * Appends values to a byte vector, low byte first; most calls return the writer, so a structure is
 * written as one chain in field order. Strings all pass through text, where the unicode flag picks
 * the encoding, and string8, string16 and logFont16 switch that flag for one call. A chunk's size
 * may be unknown when it starts, so beginChunk leaves a zero that endChunk patches.
 */
#include "DataWriter.h"

#include <cmath>
#include <stdexcept>

#include "StringUtilities.h"

DataWriter& DataWriter::u8(int v) {
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
}

// Only the low 16 bits are kept, so signed and unsigned fields can share this: -2 and 65534 both
// give FE FF.
DataWriter& DataWriter::i16(int v) {
    uint16_t u = static_cast<uint16_t>(v);
    bytes.push_back(static_cast<uint8_t>(u));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
    return *this;
}

DataWriter& DataWriter::i32(int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
}

DataWriter& DataWriter::i64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; i++) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
}

// Red goes first, so i32 would not do: 0x00112233 gives 11 22 33 00.
DataWriter& DataWriter::color(uint32_t rgb) {
    u8((rgb >> 16) & 0xFF);
    u8((rgb >> 8) & 0xFF);
    u8(rgb & 0xFF);
    return u8(0);
}

// Rounded to the nearest step of 1/65536: 1.5 becomes 98304, bytes 00 80 01 00.
DataWriter& DataWriter::fixed(double v) { return i32(static_cast<int64_t>(std::llround(v * 65536.0))); }

DataWriter& DataWriter::dbl(double v) { return i64(static_cast<int64_t>(std::llround(v * 4294967296.0))); }

DataWriter& DataWriter::raw(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
}

DataWriter& DataWriter::zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
}

DataWriter& DataWriter::text(std::u16string_view s) {
    if (unicode) {
        for (char16_t c : s) i16(c);
    } else {
        // The whole text is encoded before any of it is appended, so a character without a
        // Windows-1252 form throws with none of this text written.
        auto encoded = encodeWindows1252(s);
        if (!encoded) throw std::invalid_argument("text has no Windows-1252 form");
        raw(encoded->data(), encoded->size());
    }
    return *this;
}

DataWriter& DataWriter::string(std::u16string_view s) {
    text(s);
    return unicode ? i16(0) : u8(0);
}

// Text longer than n is cut and then has no terminator. Shorter text is padded by characters: "ab"
// in a field of 4 takes 4 + 4 bytes when unicode.
DataWriter& DataWriter::fixedString(std::u16string_view s, size_t n) {
    std::u16string field(s.substr(0, n));
    text(field);
    size_t pad = n - field.size();
    return zeros(unicode ? pad * 2 : pad);
}

DataWriter& DataWriter::string8(std::u16string_view s) {
    bool was = unicode;
    unicode = false;
    string(s);
    unicode = was;
    return *this;
}

DataWriter& DataWriter::string16(std::u16string_view s) {
    bool was = unicode;
    unicode = true;
    string(s);
    unicode = was;
    return *this;
}

DataWriter& DataWriter::logFont(int height, int weight, int italic, int underline, int strikeOut,
                                std::u16string_view face) {
    i32(height);
    zeros(12);
    i32(weight);
    u8(italic).u8(underline).u8(strikeOut);
    zeros(5);
    return fixedString(face, 32);
}

DataWriter& DataWriter::logFont16(int height, int weight, int italic, int underline, int strikeOut,
                                  std::u16string_view face) {
    i16(height);
    zeros(6);
    i16(weight);
    u8(italic).u8(underline).u8(strikeOut);
    zeros(5);
    // The face name is 8-bit here whatever the writer's encoding, which keeps the record at 2 + 6
    // + 2 + 3 + 5 + 32 = 50 bytes.
    bool was = unicode;
    unicode = false;
    fixedString(face, 32);
    unicode = was;
    return *this;
}

size_t DataWriter::beginChunk(int id, int flags) {
    i16(id).i16(flags);
    // An offset rather than a pointer, since the vector may move its storage as the body grows.
    size_t mark = bytes.size();
    i32(0);
    return mark;
}

DataWriter& DataWriter::endChunk(size_t mark) {
    // The size leaves out the header: with mark 4 and 18 bytes written, the body is 18 - 8 = 10.
    patch32(mark, static_cast<int64_t>(bytes.size() - (mark + 4)));
    return *this;
}

DataWriter& DataWriter::chunk(int id, const std::vector<uint8_t>& body, int flags) {
    chunkHeader(id, static_cast<int32_t>(body.size()), flags);
    return raw(body);
}

DataWriter& DataWriter::chunkHeader(int id, int32_t size, int flags) { return i16(id).i16(flags).i32(size); }

void DataWriter::patch32(size_t offset, int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    // at() throws when the offset lies outside what has been written, so a patch cannot extend the
    // buffer.
    for (int i = 0; i < 4; i++) bytes.at(offset + i) = static_cast<uint8_t>(u >> (8 * i));
}

void DataWriter::patch16(size_t offset, int v) {
    uint16_t u = static_cast<uint16_t>(v);
    bytes.at(offset) = static_cast<uint8_t>(u);
    bytes.at(offset + 1) = static_cast<uint8_t>(u >> 8);
}
