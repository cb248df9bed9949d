/*
 * Finds the banks, sprite generator, inks and fonts an object uses, and with them measures and
 * draws a value as digit images or as text. The lookups accept a null object or a missing link and
 * answer null, 0 or -1, but measuring and drawing dereference the object at once. Measuring leaves
 * the size and hot spot in the object. Drawing starts from hoRect, which must be up to date by
 * then.
 */
#include "TextObjectSupport.h"

#include <algorithm>

#include "CDefCounters.h"
#include "CFontBank.h"
#include "CFontInfo.h"
#include "CImageBank.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CServices.h"
#include "CSpriteGen.h"
#include "CTextSurface.h"

namespace textobjects {

namespace {
// Flags of the text display: measured right-aligned in one line centred in the box, drawn so.
constexpr int16_t MEASURE_FLAGS = 0x426, DRAW_FLAGS = 0x26;
}  // namespace

CFontBank* fontBankOf(const CObject* ho) {
    if (ho == nullptr || ho->hoAdRunHeader == nullptr || ho->hoAdRunHeader->rhApp == nullptr) return nullptr;
    return ho->hoAdRunHeader->rhApp->fontBank.get();
}

// The sprite generator's bank comes before the application's, so measuring uses the same images
// that the generator pastes.
CImageBank* imageBankOf(const CObject* ho) {
    CSpriteGen* gen = spriteGenOf(ho);
    if (gen != nullptr && gen->bank != nullptr) return gen->bank;
    if (ho == nullptr || ho->hoAdRunHeader == nullptr || ho->hoAdRunHeader->rhApp == nullptr) return nullptr;
    return ho->hoAdRunHeader->rhApp->imageBank.get();
}

// The generator held by the object's sprite part wins; the run's serves objects without one.
CSpriteGen* spriteGenOf(const CObject* ho) {
    if (ho == nullptr) return nullptr;
    if (ho->ros && ho->ros->spriteGen != nullptr) return ho->ros->spriteGen;
    return ho->hoAdRunHeader != nullptr ? ho->hoAdRunHeader->spriteGen : nullptr;
}

int32_t inkEffectOf(const CObject* ho) { return ho != nullptr && ho->ros ? ho->ros->rsEffect : 0; }
int32_t inkParamOf(const CObject* ho) { return ho != nullptr && ho->ros ? ho->ros->rsEffectParam : 0; }

CFont* fontOf(const CObject* ho, int16_t handle) {
    CFontBank* bank = fontBankOf(ho);
    return bank != nullptr ? bank->getFontOrDefault(handle) : nullptr;
}

// Without a font bank the answer is -1, which the callers' rsFont takes to mean that no font was
// set.
int16_t addFont(const CObject* ho, const CFontInfo& info) {
    CFontBank* bank = fontBankOf(ho);
    return bank != nullptr ? bank->addFont(info) : -1;
}

bool fontInfoOf(const CObject* ho, int16_t handle, CFontInfo& out) {
    CFont* font = fontOf(ho, handle);
    if (font == nullptr) return false;
    out.copy(*font->getFontInfo());
    return true;
}

bool isSet(const CRect* rect) {
    return rect != nullptr && (rect->left != 0 || rect->top != 0 || rect->right != 0 || rect->bottom != 0);
}

// Maps a character to its place in the definition's frames: '7' is frame 7, '-' is frame 10, and
// 'e' or 'E' is frame 13. Other characters answer handle 0.
int16_t digitImage(const CDefCounters& def, char16_t c) {
    int frame;
    if (c >= u'0' && c <= u'9')
        frame = c - u'0';
    else if (c == u'-')
        frame = 10;
    else if (c == u'+')
        frame = 11;
    else if (c == u'.')
        frame = 12;
    else if (c == u'e' || c == u'E')
        frame = 13;
    else
        return 0;
    // A definition may hold fewer than the 14 frames used here; one that is absent also answers 0.
    if (!def.frames || frame >= def.nFrames) return 0;
    return def.frames[static_cast<size_t>(frame)];
}

void digitsBox(CObject* ho, const CDefCounters& def, std::u16string_view text) {
    CImageBank* bank = imageBankOf(ho);
    int64_t width = 0;
    int32_t height = 0;
    for (char16_t c : text) {
        CImage* image = bank != nullptr ? bank->getImageFromHandle(digitImage(def, c)) : nullptr;
        if (image == nullptr) continue;
        width += image->width;
        height = std::max<int32_t>(height, image->height);
    }
    // The sum is kept in 64 bits and capped before narrowing, which leaves room for later 32-bit
    // arithmetic on positions.
    ho->hoImgWidth = static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX / 4));
    ho->hoImgHeight = height;
    // The hot spot is the lower right corner: three images 16 wide give a width and an x spot of
    // 48, so more digits extend the box to the left.
    ho->hoImgXSpot = ho->hoImgWidth;
    ho->hoImgYSpot = height;
}

void drawDigits(CObject* ho, CRenderer* renderer, const CDefCounters& def, std::u16string_view text) {
    CSpriteGen* gen = spriteGenOf(ho);
    CImageBank* bank = imageBankOf(ho);
    if (gen == nullptr || bank == nullptr || text.empty()) return;
    int64_t x = ho->hoRect.left;
    for (char16_t c : text) {
        int16_t handle = digitImage(def, c);
        CImage* image = bank->getImageFromHandle(handle);
        if (image == nullptr) continue;
        // A position outside the 32-bit range isn't pasted, but x still advances, so images
        // further along keep their places.
        if (x > INT32_MIN && x < INT32_MAX)
            gen->pasteSpriteEffect(renderer, handle, static_cast<int32_t>(x), ho->hoRect.top, 0, inkEffectOf(ho),
                                   inkParamOf(ho));
        x += image->width;
    }
}

void textBox(CObject* ho, int32_t cx, int32_t cy, std::u16string_view text, int32_t color, CFont* font) {
    int32_t w = static_cast<int16_t>(cx), h = static_cast<int16_t>(cy);
    ho->hoImgWidth = w;
    ho->hoImgHeight = h;
    ho->hoImgXSpot = ho->hoImgYSpot = 0;
    CRun* run = ho->hoAdRunHeader;
    int64_t left = int64_t{ho->hoX} - (run != nullptr ? run->rhWindowX : 0);
    int64_t top = int64_t{ho->hoY} - (run != nullptr ? run->rhWindowY : 0);
    // Holding each edge to half the 32-bit range means that even right minus left still fits in 32
    // bits.
    auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    CRect box{narrow(left), narrow(top), narrow(left + w), narrow(top + h)};
    int32_t bottom = CServices::drawText(nullptr, text, MEASURE_FLAGS, box, color, font, 0, 0);
    if (bottom != 0) {
        // The measured text reaches from the box's top to its bottom y.
        ho->hoImgXSpot = w;
        // The spot lies at the lower of the box's bottom and the text's. With top 100 and height
        // 20, a measured bottom of 135 gives 35, while 110 gives 20.
        ho->hoImgYSpot = static_cast<int32_t>(std::max<int64_t>(int64_t{bottom} - box.top, h));
    }
}

void drawTextDisplay(CObject* ho, CRenderer* renderer, CTextSurface* surface, std::u16string_view text, int32_t color,
                     CFont* font) {
    // A rectangle without height means there is nothing to show, so the surface isn't even set.
    if (surface == nullptr || ho->hoRect.bottom == ho->hoRect.top) return;
    surface->setText(text, DRAW_FLAGS, color, font);
    surface->draw(renderer, ho->hoRect.left, ho->hoRect.top, inkEffectOf(ho), inkParamOf(ho));
}

CFont* displayFont(const CObject* ho, const CDefCounters* def, int16_t rsFont) {
    return fontOf(ho, rsFont != -1 ? rsFont : (def != nullptr ? def->odFont : -1));
}

// Answers null for a display that isn't text. Otherwise the result points at the caller's own out,
// so it lasts only as long as that does.
CFontInfo* displayFontInfo(const CObject* ho, const CDefCounters* def, int16_t rsFont, CFontInfo& out) {
    if (def == nullptr || def->odDisplayType != CDefCounters::CTA_TEXT) return nullptr;
    return fontInfoOf(ho, rsFont != -1 ? rsFont : def->odFont, out) ? &out : nullptr;
}

// False means the display isn't text and nothing was touched. True doesn't prove a change: a null
// font and an unset rectangle leave everything as it was.
bool setDisplayFont(const CObject* ho, const CDefCounters* def, const CFontInfo* font, const CRect* rect,
                    int16_t& rsFont, int32_t& boxCx, int32_t& boxCy, std::unique_ptr<CTextSurface>& surface) {
    if (def == nullptr || def->odDisplayType != CDefCounters::CTA_TEXT) return false;
    if (font != nullptr) rsFont = addFont(ho, *font);
    if (isSet(rect)) {
        boxCx = static_cast<int32_t>(static_cast<int64_t>(rect->right) - rect->left);
        boxCy = static_cast<int32_t>(static_cast<int64_t>(rect->bottom) - rect->top);
        fitSurface(surface, boxCx, boxCy);
    }
    return true;
}

void fitSurface(std::unique_ptr<CTextSurface>& surface, int32_t cx, int32_t cy) {
    // The wanted size is clamped before comparing, so a request for 2000 by 0 matches an existing
    // surface of 1024 by 1 and keeps it rather than making another.
    if (surface && surface->width == std::clamp(cx, 1, 1024) && surface->height == std::clamp(cy, 1, 1024)) return;
    surface = CTextSurface::initWidthWidth(cx, cy);
}

}  // namespace textobjects
