// Services of the system object's routines that other objects share.
#pragma once

#include <string_view>

class CValue;

// Reads a number from a text into the value: after leading spaces, "0x" and hexadecimal digits or
// "0b" and binary digits give an integer; otherwise a decimal number with an optional sign, point and
// exponent ("e", "E", "d" or "D") gives an integer when it has neither point nor exponent and lies
// within +-2147483646, else a double. A text that starts with anything else gives the integer 0.
void parseStringToValue(std::u16string_view text, CValue& value);
