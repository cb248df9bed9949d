// A font description exchanged by objects and extensions: height, weight, italic, underline,
// strike-out and face name; it makes its platform font on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IFont.h"

class CFontInfo : public IFont {
public:
    int32_t lfHeight = 8;
    int32_t lfWeight = 400;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    std::u16string lfFaceName = u"Arial";

    CFontInfo() = default;
    CFontInfo(const CFontInfo& other) : IFont() { copy(other); }
    CFontInfo& operator=(const CFontInfo& other) {
        copy(other);
        return *this;
    }
    ~CFontInfo() override;

    void copy(const CFontInfo& other);
    void setName(const std::u16string& name) { lfFaceName = name; }
    static std::unique_ptr<CFontInfo> fontInfoFromFontInfo(const CFontInfo& other);

    bool isBold() const { return lfWeight >= 600; }

    // The installed font whose PostScript or full name equals the face name without regard to case,
    // at lfHeight pixels (its name carries its weight and slant); else the system font, bold from
    // weight 600, else italic when lfItalic is set.
    platform::Font* createFont() override;

private:
    // The font made last and the description it was made for.
    std::shared_ptr<platform::Font> font_;
    std::u16string madeName_;
    int32_t madeHeight_ = 0, madeWeight_ = 0;
    uint8_t madeItalic_ = 0;
};

namespace fonts {
// The installed font of that PostScript or full name (compared without case), or null.
std::shared_ptr<platform::Font> fontNamed(const std::u16string& name, float size);
}  // namespace fonts
