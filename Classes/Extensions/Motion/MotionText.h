// The number in a text field of a motion kind's data block: leading spaces (spaces only), an
// optional sign, then decimal digits up to the first other character; held at the ends of the
// 32-bit range; 0 when no digit follows.
#pragma once

#include <cstdint>
#include <string_view>

namespace motiontext {

inline int32_t readNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    constexpr int64_t HELD = int64_t{INT32_MAX} + 1;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
        v = v * 10 + (text[i] - '0');
        if (v > HELD) v = HELD;  // beyond 32 bits: held
    }
    if (negative) return static_cast<int32_t>(-v);  // -2^31 at most
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

}  // namespace motiontext
