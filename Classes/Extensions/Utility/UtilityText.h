// Small text helpers the utility extension kinds share: decimal numbers read from a file's values.
#pragma once

#include <cstdint>
#include <string_view>

namespace utilitytext {

// The integer a value's text begins with: spaces, a sign and decimal digits, saturated to 32 bits;
// 0 when no digit follows.
int32_t decimalInteger(std::u16string_view text);

}  // namespace utilitytext
