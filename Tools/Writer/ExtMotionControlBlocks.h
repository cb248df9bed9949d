// The data blocks and event parameters of the movement controllers and the easing object: the easing
// object's block (default overshoot, amplitude and period, three little-endian IEEE floats) and the
// extension-data parameters of its move action (the easing settings and the time settings).
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "EventWriter.h"

namespace gvdwriter {

// The code the packer gives extension-data parameters.
constexpr int EXTENSION_DATA_PARAM = 55;

// The easing block; `length` keeps only its first bytes (a short block).
inline std::vector<uint8_t> easingBlock(float overshoot, float amplitude, float period,
                                        std::optional<size_t> length = std::nullopt) {
    std::vector<uint8_t> out;
    for (float f : {overshoot, amplitude, period}) {
        const auto bits = std::bit_cast<uint32_t>(f);
        for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    if (length && *length < out.size()) out.resize(*length);
    return out;
}

namespace easingparam {
// Mode 0 in, 1 out, 2 in-out, 3 out-in; curves 0 to 10. `storedLength` as in eventparam::extensionData.
inline EventParam settings(int mode, int curveA, int curveB, std::optional<int> storedLength = std::nullopt) {
    return eventparam::extensionData(EXTENSION_DATA_PARAM,
                                     {0, static_cast<uint8_t>(mode), static_cast<uint8_t>(curveA),
                                      static_cast<uint8_t>(curveB)},
                                     storedLength);
}
// Time mode 0: the span is milliseconds; otherwise ticks.
inline EventParam time(int timeMode, std::optional<int> storedLength = std::nullopt) {
    return eventparam::extensionData(EXTENSION_DATA_PARAM, {static_cast<uint8_t>(timeMode)}, storedLength);
}
}  // namespace easingparam

}  // namespace gvdwriter
