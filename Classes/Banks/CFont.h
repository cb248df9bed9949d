// One font of the application as the data file describes it (a logical-font record: height, width,
// escapement, orientation, weight, italic, underline, strike-out, character set, precisions,
// quality, pitch and family, face name), with the platform font made from it on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IFont.h"

class CFile;
class CFontInfo;

class CFont : public IFont {
public:
    // Bytes of a font record after its handle, and of the whole record, by string width.
    static constexpr int32_t RECORD_UNICODE = 108, RECORD_ANSI = 76;
    static constexpr int32_t FACE_NAME_CHARACTERS = 32;

    int16_t useCount = 0;
    int16_t handle = 0;
    int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
    uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0;
    uint8_t lfOutPrecision = 0, lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
    std::u16string lfFaceName;
    std::shared_ptr<platform::Font> font;

    CFont() = default;
    ~CFont() override;

    // The size of a record with the reader's string width.
    static int32_t recordSize(const CFile& file);
    // Reads the handle and passes over the rest of the record.
    void loadHandle(CFile& file);
    // Reads the record; the face name ends at its first 0 and at 32 characters, and the reader is
    // left right after the name field.
    void load(CFile& file);
    // 12 pixels, weight 400, face "Arial".
    static std::unique_ptr<CFont> createDefaultFont();
    std::unique_ptr<CFontInfo> getFontInfo() const;
    static std::unique_ptr<CFont> createFromFontInfo(const CFontInfo& info);

    // The platform font, made once: "Helvetica" is the system font; any other face is asked for
    // by its name with "-BoldItalic", "-Bold" or "-Italic" after it as the weight and slant want;
    // a face the system does not have gives the system font of that size and style.
    platform::Font* createFont() override;
};
