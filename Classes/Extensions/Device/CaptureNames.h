// The numbered file names of the screen capture object: a name is split into its base, its trailing
// number (value and count of digits) and its extension, and built again from them, so that each
// capture can take the next number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CaptureName {
    std::u16string name;       // without the trailing number and the extension
    std::u16string extension;  // without the dot; empty for none
    int32_t number = 0;
    int32_t digits = 0;  // the width of the number; 0: no number is written
};

// The extension is the part after the last dot of the last path part (a part that starts with its
// only dot, or ends with a dot, has none). The rest, its path standardized, loses the run of ASCII
// digits it ends with, which gives the number (saturated to 32 bits) and its width.
CaptureName splitCaptureName(std::u16string_view filename);

// The base, the number written with `digits` characters (zeros in front; a number too long keeps
// only its last digit), then "." and the extension when there is one.
std::u16string buildCaptureName(const CaptureName& name);

// A path with its repeated slashes, its "." parts and its trailing slash removed.
std::u16string standardizedPath(std::u16string_view path);
