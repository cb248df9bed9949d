/*
 * Turns a font description into a platform font when createFont() is called: the face name is
 * looked up among the installed faces, and the system font stands in when none matches. The font
 * made last is kept with the name, height, weight and italic it was made for, so changing one of
 * these takes effect at the next call.
 */
#include "CFontInfo.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "PlatformFont.h"
#include "StringUtilities.h"

CFontInfo::~CFontInfo() = default;

// The cached font is not copied; createFont() compares its values with the new description and
// remakes it if they differ.
void CFontInfo::copy(const CFontInfo& other) {
    if (&other == this) return;
    lfHeight = other.lfHeight;
    lfWeight = other.lfWeight;
    lfItalic = other.lfItalic;
    lfUnderline = other.lfUnderline;
    lfStrikeOut = other.lfStrikeOut;
    lfFaceName = other.lfFaceName;
}

std::unique_ptr<CFontInfo> CFontInfo::fontInfoFromFontInfo(const CFontInfo& other) {
    auto f = std::make_unique<CFontInfo>();
    f->copy(other);
    return f;
}

// The object keeps ownership of the font; a later call with a changed description drops its hold
// on it.
platform::Font* CFontInfo::createFont() {
    if (font_ && madeName_ == lfFaceName && madeHeight_ == lfHeight && madeWeight_ == lfWeight &&
        madeItalic_ == lfItalic)
        return font_.get();
    float size = static_cast<float>(lfHeight);
    font_ = fonts::fontNamed(lfFaceName, size);
    if (!font_) font_ = platform::systemFont(size, isBold(), !isBold() && lfItalic != 0);
    madeName_ = lfFaceName;
    madeHeight_ = lfHeight, madeWeight_ = lfWeight, madeItalic_ = lfItalic;
    return font_.get();
}

namespace fonts {

std::shared_ptr<platform::Font> fontNamed(const std::u16string& name, float size) {
    if (name.empty()) return nullptr;
    // The names of every installed face, in the system's order, made once.
    static const std::vector<std::pair<std::u16string, const platform::FontFace*>> names = [] {
        std::vector<std::pair<std::u16string, const platform::FontFace*>> list;
        // The list keeps pointers to the faces, so it relies on installedFaces() leaving them in
        // place.
        for (const platform::FontFace& face : platform::installedFaces()) {
            if (!face.postscriptName.empty()) list.emplace_back(utf8ToText(face.postscriptName), &face);
            for (const std::string& full : face.fullNames) list.emplace_back(utf8ToText(full), &face);
        }
        return list;
    }();
    // Two faces of one name (two versions of a font installed side by side): the newer.
    const platform::FontFace* found = nullptr;
    for (const auto& [candidate, face] : names)
        if (equalsCaseInsensitive(candidate, name) && (found == nullptr || face->version > found->version)) found = face;
    return found != nullptr ? platform::openFont(*found, size) : nullptr;
}

}  // namespace fonts
