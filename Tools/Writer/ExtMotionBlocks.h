// The data blocks of the motion family's extension kinds, as their readers take them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gvdwriter {

// The direction and distance object ("AdvDir"): 8 bytes, then a 32-byte field of 8-bit text, the
// number of directions in decimal up to its first NUL. The text is written as given (spaces, a
// sign, letters), cut to 32 bytes and padded with NULs; one of 32 bytes has no NUL.
inline std::vector<uint8_t> advDirBlock(std::string_view text) {
    std::vector<uint8_t> block(40, 0);
    for (size_t i = 0; i < text.size() && i < 32; i++) block[8 + i] = static_cast<uint8_t>(text[i]);
    return block;
}
inline std::vector<uint8_t> advDirBlock(int32_t directions) { return advDirBlock(std::to_string(directions)); }

}  // namespace gvdwriter
