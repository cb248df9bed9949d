// The flocking object's conversions: single-precision constants, floats truncated into integers
// (saturated, NaN 0), into the 16-bit points of the obstacle probes, and doubles held as floats.
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>
#include <numbers>

#include "CValue.h"

namespace flockmath {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_TO_MINUS_31 = 1.0f / 2147483648.0f;

inline int32_t truncated(double v) { return doubleToIntSaturated(v); }
// A coordinate of a probe point: truncated, then its low 16 bits.
inline int16_t point16(float v) { return static_cast<int16_t>(doubleToIntSaturated(v)); }
// A double held as a float: past the float's range it is infinite.
inline float toFloat(double v) {
    if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

}  // namespace flockmath
