// Data blocks of the data extensions (array, clock, string parser) and the array file, written
// field by field for fixtures, the packer and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

// ---- Array ("jxarray"): dimensions and flags (0x1 numbers, 0x2 texts, 0x4 one-based, 0x8 global).
inline void writeJxArrayBlock(DataWriter& w, int32_t x, int32_t y, int32_t z, int32_t flags) {
    w.i32(x).i32(y).i32(z).i32(flags);
}
inline std::vector<uint8_t> jxArrayBlock(int32_t x, int32_t y, int32_t z, int32_t flags) {
    DataWriter w;
    writeJxArrayBlock(w, x, y, z, flags);
    return w.bytes;
}

// The array file: a header of the version, dimensions and flags, then the cells x fastest. Numbers
// are 32-bit; texts are counted Windows-1252 bytes in version 2, 80-byte fields in version 1.
struct ArrayFile {
    int version = 2;
    int reserved = 0;
    std::string magic = "VRT ARRAY";
    int32_t x = 1, y = 1, z = 1, flags = 0x1;
    std::vector<int32_t> numbers;
    std::vector<std::string> texts;  // Windows-1252 bytes
};
inline std::vector<uint8_t> arrayFile(const ArrayFile& f) {
    DataWriter w;
    std::string magic = f.magic;
    magic.resize(9, '\0');
    w.ascii(magic).u8(0).u16(f.version).u16(f.reserved).i32(f.x).i32(f.y).i32(f.z).i32(f.flags);
    for (int32_t n : f.numbers) w.i32(n);
    for (const std::string& t : f.texts) {
        if (f.version == 1) {
            std::string field = t;
            field.resize(80, '\0');
            w.ascii(field);
        } else {
            w.i32(static_cast<int64_t>(t.size())).ascii(t);
        }
    }
    return w.bytes;
}

// ---- Clock ("jxclock").
struct ClockBlock {
    int16_t width = 100, height = 100;
    int16_t type = 0;  // 0 analog, 1 digital, 2 nothing, 3 calendar
    int16_t mode = 0;  // 0 time of day, 2 countdown, others stopwatch
    bool border = false, lines = true;
    int16_t markerType = 0;  // 0 numbers, 2 none, others roman
    int fontHeight = 12, fontWeight = 400;
    std::u16string fontFace = u"Arial";
    uint32_t fontColour = 0x000000;
    bool seconds = true, minutes = true, hours = true;
    uint32_t secondsColour = 0xFF0000, minutesColour = 0x000000, hoursColour = 0x000000;
    int16_t digitalType = 3, calendarType = 0, calendarFormat = 0;
    int16_t countdownHours = 0, countdownMinutes = 0, countdownSeconds = 0;
    int16_t minWidth = 0, minHeight = 0;
};
// The font record is 92 bytes when the writer's strings are UTF-16.
inline void writeClockBlock(DataWriter& w, const ClockBlock& c) {
    w.i16(c.width).i16(c.height).zeros(64);
    w.i16(c.type).i16(c.mode).i16(c.border ? 1 : 0).i16(c.lines ? 1 : 0).i16(c.markerType);
    w.logFont(c.fontHeight, c.fontWeight, 0, 0, 0, c.fontFace);
    w.color(c.fontColour).zeros(40);
    w.i16(c.seconds ? 1 : 0).color(c.secondsColour);
    w.i16(c.minutes ? 1 : 0).color(c.minutesColour);
    w.i16(c.hours ? 1 : 0).color(c.hoursColour);
    w.i16(c.digitalType).i16(c.calendarType).i16(c.calendarFormat).zeros(40);
    w.i16(c.countdownHours).i16(c.countdownMinutes).i16(c.countdownSeconds).i16(c.minWidth).i16(c.minHeight);
}
inline std::vector<uint8_t> clockBlock(const ClockBlock& c, bool unicode) {
    DataWriter w(unicode);
    writeClockBlock(w, c);
    return w.bytes;
}

// ---- String parser ("parser", "parse"): a 1025-character source field and the two switches.
inline void writeParserBlock(DataWriter& w, std::u16string_view source, bool caseSensitive, bool wildcards) {
    w.zeros(4).fixedString(source, 1025).i16(caseSensitive ? 1 : 0).i16(wildcards ? 1 : 0);
}
inline std::vector<uint8_t> parserBlock(std::u16string_view source, bool caseSensitive, bool wildcards, bool unicode) {
    DataWriter w(unicode);
    writeParserBlock(w, source, caseSensitive, wildcards);
    return w.bytes;
}

}  // namespace gvdwriter
