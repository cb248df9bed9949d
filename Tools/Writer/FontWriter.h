// Writes the font bank: the body of the application chunk 0x6667, a count and that many font
// records (108 bytes each with UTF-16 strings, 76 with 8-bit strings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gvdwriter {

struct FontRecord {
    int32_t handle = 0;
    int32_t height = -12;  // stored as given; the bank takes its absolute value
    int32_t width = 0, escapement = 0, orientation = 0;
    int32_t weight = 400;
    int italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    int outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    // Written into the 32-character field, cut to 32 characters; a name of 32 or more characters
    // has no 0 in the field.
    std::u16string faceName = u"Arial";
};

std::vector<uint8_t> fontBankBody(const std::vector<FontRecord>& records, bool unicode);
// The body with its count given as is (it may differ from the records written).
std::vector<uint8_t> fontBankBody(int32_t count, const std::vector<FontRecord>& records, bool unicode);

}  // namespace gvdwriter
