// What the text, counter, score and lives objects share: their application's font and image banks,
// their sprite list and ink, the fonts they draw with, and the digit and text displays of counters,
// scores and lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class CDefCounters;
class CFont;
class CFontBank;
class CFontInfo;
class CImageBank;
class CObject;
class CRenderer;
class CSpriteGen;
class CTextSurface;
struct CRect;

namespace textobjects {

CFontBank* fontBankOf(const CObject* ho);
CImageBank* imageBankOf(const CObject* ho);
CSpriteGen* spriteGenOf(const CObject* ho);
int32_t inkEffectOf(const CObject* ho);
int32_t inkParamOf(const CObject* ho);
// The font of the handle; a handle without a font falls back to the default font. Null without
// a font bank.
CFont* fontOf(const CObject* ho, int16_t handle);
// The handle of the font bank for the description (added when new); -1 when it cannot be added.
int16_t addFont(const CObject* ho, const CFontInfo& info);
// Fills `out` with the description of the handle's font; false when there is none.
bool fontInfoOf(const CObject* ho, int16_t handle, CFontInfo& out);
// Whether the rectangle is not the empty one (all four 0).
bool isSet(const CRect* rect);

// Digit images: frames 0 to 9 for the digits, 10 "-", 11 "+", 12 ".", 13 "e" or "E"; image
// handle 0 for any other character and for a frame the definition does not have.
int16_t digitImage(const CDefCounters& def, char16_t c);
// Box of the text in digit images: their widths side by side, the tallest height, the hot spot at
// the bottom-right corner; 0 x 0 for an empty text.
void digitsBox(CObject* ho, const CDefCounters& def, std::u16string_view text);
void drawDigits(CObject* ho, CRenderer* renderer, const CDefCounters& def, std::u16string_view text);
// Box of a text display: the box, spots at its top-left; once the text measures, the hot spot at
// the bottom-right corner.
void textBox(CObject* ho, int32_t cx, int32_t cy, std::u16string_view text, int32_t color, CFont* font);
void drawTextDisplay(CObject* ho, CRenderer* renderer, CTextSurface* surface, std::u16string_view text, int32_t color,
                     CFont* font);
// The font of a text display (display type 5): the one set at run time, else the display's own.
CFont* displayFont(const CObject* ho, const CDefCounters* def, int16_t rsFont);
// Its description into `out` for the text display only; null for other displays.
CFontInfo* displayFontInfo(const CObject* ho, const CDefCounters* def, int16_t rsFont, CFontInfo& out);
// A new font for a text display, and the box of a rectangle other than the empty one (the text
// surface takes the new box); false, changing nothing, for other displays.
bool setDisplayFont(const CObject* ho, const CDefCounters* def, const CFontInfo* font, const CRect* rect,
                    int16_t& rsFont, int32_t& boxCx, int32_t& boxCy, std::unique_ptr<CTextSurface>& surface);
// A text surface for the box, or a new one when the box changed size.
void fitSurface(std::unique_ptr<CTextSurface>& surface, int32_t cx, int32_t cy);

}  // namespace textobjects
