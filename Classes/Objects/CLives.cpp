/*
 * Shows a player's life count as digits, text or a row of repeated images, according to the
 * definition's display type. getZoneInfos computes the object's size and draw paints it; both
 * switch on the same type and read the same rsValue, so a change to one case usually needs its
 * counterpart changed. The image display wraps into rows when the lives don't fit the box's width.
 */
#include "CLives.h"

#include <algorithm>
#include <cstdio>

#include "CDefCounters.h"
#include "CImageBank.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSpriteGen.h"
#include "StringUtilities.h"
#include "TextObjectSupport.h"

// Null without a run header or application; otherwise the application's own array, not a copy.
const int32_t* CLives::entries() const {
    if (hoAdRunHeader == nullptr || hoAdRunHeader->rhApp == nullptr) return nullptr;
    return hoAdRunHeader->rhApp->getLives();
}

void CLives::initObject(CObjectCommon* oc, CCreateObjectInfo* cob) {
    // The base class goes first, as the size depends on inherited fields such as rsValue.
    CPlayerValueObject::initObject(oc, cob);
    getZoneInfos();
}

std::u16string CLives::livesText() const {
    // Enough for any 32-bit integer: the longest, -2147483648, takes 11 characters and the ending
    // zero.
    char text[16];
    int n = std::snprintf(text, sizeof text, "%i", rsValue->getInt());
    return asciiToText(std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0));
}

namespace {
// The image of one life: the display's first frame.
CImage* lifeImage(const CObject* ho, const CDefCounters& def) {
    // Guards the read of frames[0]; both callers take null as nothing to show.
    if (def.nFrames == 0 || !def.frames) return nullptr;
    CImageBank* bank = textobjects::imageBankOf(ho);
    return bank != nullptr ? bank->getImageFromHandle(def.frames[0]) : nullptr;
}
}  // namespace

void CLives::getZoneInfos() {
    CDefCounters* def = display_();
    if (def == nullptr) {
        hoImgWidth = hoImgHeight = 1;
        return;
    }
    switch (def->odDisplayType) {
        case CDefCounters::CTA_DIGITS: textobjects::digitsBox(this, *def, livesText()); break;
        case CDefCounters::CTA_TEXT: textobjects::textBox(this, rsBoxCx, rsBoxCy, livesText(), rsColor1, textFont()); break;
        case CDefCounters::CTA_ANIM: {
            // 64 bits keep the products below from overflowing with a huge life count.
            int64_t n = rsValue->getInt();
            CImage* image = lifeImage(this, *def);
            // With nothing to show the size falls back to 1x1; the width test also protects the
            // division below.
            if (n <= 0 || image == nullptr || image->width <= 0) {
                hoImgWidth = hoImgHeight = 1;
                break;
            }
            int64_t w = image->width, h = image->height;
            if (n * w <= rsBoxCx) {
                hoImgWidth = static_cast<int32_t>(n * w);
                hoImgHeight = static_cast<int32_t>(h);
            } else {
                // Wrapped in rows of as many as the box's width holds, at least one.
                int64_t perRow = std::max<int64_t>(rsBoxCx / w, 1);
                hoImgWidth = rsBoxCx;
                // Rows are rounded up: 10 lives of width 32 in a box 100 wide give 3 per row and 4
                // rows. The cap keeps the height within 32 bits.
                hoImgHeight = static_cast<int32_t>(std::min<int64_t>((n + perRow - 1) / perRow * h, INT32_MAX / 4));
            }
            break;
        }
        default: hoImgWidth = hoImgHeight = 1; break;
    }
}

void CLives::draw(CRenderer* renderer) {
    CDefCounters* def = display_();
    if (def == nullptr) return;
    switch (def->odDisplayType) {
        case CDefCounters::CTA_DIGITS: textobjects::drawDigits(this, renderer, *def, livesText()); break;
        case CDefCounters::CTA_TEXT:
            textobjects::drawTextDisplay(this, renderer, textSurface.get(), livesText(), rsColor1, textFont());
            break;
        case CDefCounters::CTA_ANIM: {
            int64_t n = rsValue->getInt();
            CImage* image = lifeImage(this, *def);
            CSpriteGen* gen = textobjects::spriteGenOf(this);
            if (n <= 0 || image == nullptr || gen == nullptr || image->width <= 0) break;
            // A height of at least 1 makes y advance on every row, so the loop ends.
            int64_t w = image->width, h = std::max<int64_t>(image->height, 1);
            int64_t x = hoRect.left, y = hoRect.top;
            int64_t drawn = 0;
            // Rows below the drawing target are not drawn.
            int64_t limit = renderer != nullptr ? std::min<int64_t>(hoRect.bottom, renderer->currentHeight) : hoRect.bottom;
            // Stops at the last life or at the limit, so a huge count costs no more than the
            // visible rows. drawn runs on across rows, while inRow starts over.
            while (drawn < n && y < limit) {
                // Each row holds at least one image.
                int64_t inRow = 0;
                for (x = hoRect.left; drawn < n && (inRow == 0 || x < hoRect.right); x += w, inRow++, drawn++)
                    gen->pasteSpriteEffect(renderer, def->frames[0], static_cast<int32_t>(x), static_cast<int32_t>(y), 0,
                                           textobjects::inkEffectOf(this), textobjects::inkParamOf(this));
                y += h;
            }
            break;
        }
        default: break;
    }
}
