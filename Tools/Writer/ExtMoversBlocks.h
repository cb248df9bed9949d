// Data blocks of the kinds that move objects by events: the object mover's (its rectangle's size
// and whether carrying is on) and the platform object's (eight bytes, nine numbers as 16-byte text
// fields, two flags). Move-it and move-safely read no block.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

// i32 width, i32 height, i16 enabled; `length` keeps only the first bytes (a short block).
inline std::vector<uint8_t> objectMoverBlock(int32_t width, int32_t height, int16_t enabled,
                                             std::optional<size_t> length = std::nullopt) {
    DataWriter w;
    w.i32(width).i32(height).i16(enabled);
    if (length && *length < w.bytes.size()) w.bytes.resize(*length);
    return w.bytes;
}

struct PlatformBlock {
    // Max x and y velocities, x acceleration and deceleration, gravity, jump strength, jump hold
    // height, step up, slope correction.
    std::array<int32_t, 9> numbers = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A field's text given as it stands, in place of its number: its bytes fill the field's 16,
    // the rest NUL (16 bytes or more leave no NUL).
    std::array<std::optional<std::string>, 9> texts{};
    bool jumpThroughColTop = false;
    bool enableJumpThrough = false;

    std::vector<uint8_t> bytes() const {
        DataWriter w;
        w.zeros(8);
        for (size_t i = 0; i < numbers.size(); i++) {
            const std::string t = texts[i] ? *texts[i] : std::to_string(numbers[i]);
            for (size_t k = 0; k < 16; k++) w.u8(k < t.size() ? static_cast<uint8_t>(t[k]) : 0);
        }
        w.u8(jumpThroughColTop ? 1 : 0).u8(enableJumpThrough ? 1 : 0);
        return w.bytes;
    }
};

}  // namespace gvdwriter
