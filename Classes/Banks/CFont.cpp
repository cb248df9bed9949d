/*
 * Turns a font record into fields and, on demand, into a platform font that is kept for later
 * calls. loadHandle and load consume the same number of bytes, so a bank can first index the
 * records and later read one in full. The conversions to and from CFontInfo carry just the six
 * properties by which the bank tells fonts apart.
 */
#include "CFont.h"

#include <climits>

#include "CFile.h"
#include "CFontInfo.h"
#include "PlatformFont.h"
#include "StringUtilities.h"

CFont::~CFont() = default;

// The sizes include the 4-byte handle: 4 + 12 skipped + 20 for five integers + 8 single bytes + 32
// characters gives 76, or 108 with two-byte characters.
int32_t CFont::recordSize(const CFile& file) { return file.bUnicode ? RECORD_UNICODE : RECORD_ANSI; }

void CFont::loadHandle(CFile& file) {
    handle = static_cast<int16_t>(file.readAInt());
    file.skipBytes(recordSize(file) - 4);
}

void CFont::load(CFile& file) {
    handle = static_cast<int16_t>(file.readAInt());
    file.skipBytes(12);
    int32_t height = file.readAInt();
    // Stored as its absolute value; the most negative height has none in 32 bits.
    lfHeight = height == INT32_MIN ? INT32_MAX : (height < 0 ? -height : height);
    lfWidth = file.readAInt();
    lfEscapement = file.readAInt();
    lfOrientation = file.readAInt();
    lfWeight = file.readAInt();
    lfItalic = file.readAByte();
    lfUnderline = file.readAByte();
    lfStrikeOut = file.readAByte();
    lfCharSet = file.readAByte();
    lfOutPrecision = file.readAByte();
    lfClipPrecision = file.readAByte();
    lfQuality = file.readAByte();
    lfPitchAndFamily = file.readAByte();
    lfFaceName = file.readAStringWithSize(FACE_NAME_CHARACTERS);
    // A platform font made from the earlier fields would no longer match, so it is dropped and
    // createFont builds a new one.
    font.reset();
}

std::unique_ptr<CFont> CFont::createDefaultFont() {
    auto f = std::make_unique<CFont>();
    f->lfHeight = 12;
    f->lfWeight = 400;
    f->lfFaceName = u"Arial";
    return f;
}

std::unique_ptr<CFontInfo> CFont::getFontInfo() const {
    auto info = std::make_unique<CFontInfo>();
    info->lfHeight = lfHeight;
    info->lfWeight = lfWeight;
    info->lfItalic = lfItalic;
    info->lfUnderline = lfUnderline;
    info->lfStrikeOut = lfStrikeOut;
    info->lfFaceName = lfFaceName;
    return info;
}

// The handle stays 0 until the bank assigns one.
std::unique_ptr<CFont> CFont::createFromFontInfo(const CFontInfo& info) {
    auto f = std::make_unique<CFont>();
    f->lfHeight = info.lfHeight;
    f->lfWeight = info.lfWeight;
    f->lfItalic = info.lfItalic;
    f->lfUnderline = info.lfUnderline;
    f->lfStrikeOut = info.lfStrikeOut;
    f->lfFaceName = info.lfFaceName;
    return f;
}

namespace {

// "Face-Bold" and its kin: the face of that name, else the family with that weight and slant (or
// a metric alias of it).
std::shared_ptr<platform::Font> styledFont(const std::u16string& face, bool bold, bool italic, float size) {
    // A bold italic "Arial" is asked for as "Arial-BoldItalic", and a plain one as "Arial".
    const char16_t* suffix = bold && italic ? u"-BoldItalic" : bold ? u"-Bold" : italic ? u"-Italic" : u"";
    if (auto named = fonts::fontNamed(face + suffix, size)) return named;
    return platform::fontOfFamily(textToUtf8(face), bold, italic, size);
}

}  // namespace

// The pointer belongs to this object. Changing the fields afterwards has no effect on a font
// already made.
platform::Font* CFont::createFont() {
    if (font) return font.get();
    float size = static_cast<float>(lfHeight);
    // A weight of 700 counts as bold, 400 does not.
    bool bold = lfWeight >= 600, italic = lfItalic != 0;
    if (lfFaceName != u"Helvetica") font = styledFont(lfFaceName, bold, italic, size);
    // The system font gets one style at most: bold wins over italic.
    if (!font) font = platform::systemFont(size, bold, !bold && italic);
    return font.get();
}
