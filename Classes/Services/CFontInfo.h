// A font description exchanged by objects and extensions: height, weight, italic, underline,
// strike-out and face name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CFontInfo {
public:
    int32_t lfHeight = 8;
    int32_t lfWeight = 400;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    std::u16string lfFaceName = u"Arial";

    CFontInfo() = default;

    void copy(const CFontInfo& other);
    void setName(const std::u16string& name) { lfFaceName = name; }
    static std::unique_ptr<CFontInfo> fontInfoFromFontInfo(const CFontInfo& other);

    bool isBold() const { return lfWeight >= 600; }
};
