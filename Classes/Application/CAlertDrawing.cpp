/*
 * Paints one alert from a finished layout: a dim over the view, then the panel, its texts, fields
 * and buttons, later ones covering earlier ones. Boxes are solid fills, while each text has a
 * surface kept in `surfaces` under its element's number and reused between frames until its size
 * changes. draw remembers its renderer in renderer_, and forget and surface release textures
 * through it, so that renderer must outlive the kept surfaces or forget must run first. textHeight
 * needs no renderer, so a layout can be measured before anything is drawn.
 */
#include "CAlertDrawing.h"

#include <algorithm>

#include "CRenderer.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "Widgets/NativeControlDrawing.h"

namespace {

// Fill colours as the renderer's solid fills read them: red in bits 0-7.
constexpr int32_t fillColour(uint32_t rrggbb) {
    // Swaps red and blue: 0x2060C0 becomes 0xC06020. Text colours do not pass through here and
    // stay as written.
    return static_cast<int32_t>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}

// The box's right and bottom are exclusive. Alpha goes to bits 24-31, 110 giving 0x6E000000; the
// shift is done unsigned because 255 << 24 does not fit a signed 32-bit value.
void fill(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t alpha = 255) {
    r.renderSolidColor(fillColour(rrggbb), box.left, box.top, box.right - box.left, box.bottom - box.top,
                       BOP_EFFECTEX, static_cast<int32_t>(static_cast<uint32_t>(alpha) << 24));
}

// Four strips one pixel thick, all within the box, so an outlined box takes no more room than a
// filled one.
void outline(CRenderer& r, const CRect& box, uint32_t rrggbb) {
    fill(r, {box.left, box.top, box.right, box.top + 1}, rrggbb);
    fill(r, {box.left, box.bottom - 1, box.right, box.bottom}, rrggbb);
    fill(r, {box.left, box.top, box.left + 1, box.bottom}, rrggbb);
    fill(r, {box.right - 1, box.top, box.right, box.bottom}, rrggbb);
}

// Nothing stops a small box from turning inside out here; text skips a box without width or
// height.
CRect inset(const CRect& r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

// Elements of the alert, each with its own surface: title, message, then the fields, then the
// buttons.
constexpr size_t TITLE = 0, MESSAGE = 1, FIRST_FIELD = 2, FIRST_BUTTON = FIRST_FIELD + CAlertView::MAX_FIELDS;

}  // namespace

CAlertDrawing::CAlertDrawing() {
    titleFont.lfHeight = TITLE_SIZE;
    titleFont.lfWeight = 700;
    bodyFont.lfHeight = BODY_SIZE;
}

CAlertDrawing::~CAlertDrawing() { forget(); }

// renderer_ is kept, so the next draw with the same renderer simply makes its surfaces again.
// Slots can be null, since surface grows the list past elements that have not been drawn.
void CAlertDrawing::forget() {
    for (auto& s : surfaces)
        if (s && renderer_ != nullptr) renderer_->removeTexture(s->textTexture.get(), false);
    surfaces.clear();
}

// drawText gets no surface and is called for the height it returns. The bottom of 0x7FFF leaves
// the wrapped text room to grow.
int32_t CAlertDrawing::textHeight(std::u16string_view text, int32_t width, bool title) {
    if (text.empty() || width <= 0) return 0;
    return CServices::drawText(nullptr, text, CServices::DT_CENTER, CRect{0, 0, width, 0x7FFF},
                               0, title ? &titleFont : &bodyFont, 0, 0);
}

// The pointer holds until the element is asked for at another size or the surfaces are dropped.
// Growing the list moves the owners, not the surfaces themselves.
CTextSurface* CAlertDrawing::surface(size_t element, int32_t width, int32_t height) {
    if (surfaces.size() <= element) surfaces.resize(element + 1);
    std::unique_ptr<CTextSurface>& s = surfaces[element];
    if (!s || s->width != width || s->height != height) {
        // The old texture is released while its surface still exists, as the assignment below
        // destroys both.
        if (s && renderer_ != nullptr) renderer_->removeTexture(s->textTexture.get(), false);
        s = CTextSurface::initWidthWidth(width, height);
    }
    return s.get();
}

void CAlertDrawing::text(CRenderer& r, size_t element, const CRect& box, std::u16string_view shown, int16_t flags,
                         int32_t colour, bool title) {
    int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0) return;
    CTextSurface* s = surface(element, w, h);
    s->setText(shown, flags, colour, title ? &titleFont : &bodyFont);
    s->draw(&r, box.left, box.top, 0, 0);
}

int32_t CAlertDrawing::bodyWidth(std::u16string_view text) { return nativecontrol::textWidth(&bodyFont, text); }

// The order of painting matters: background, outline, selection, text, composition underline,
// caret. The selection would hide the text if it were filled later.
void CAlertDrawing::drawField(CRenderer& r, size_t index, const CRect& box, const CTextField& field,
                              const TextEditModel* model, bool focused) {
    fill(r, box, 0xFFFFFF);
    outline(r, box, focused ? 0x2060C0 : 0x909090);
    const CRect inner = inset(box, 4, 1);
    const std::u16string shown = model != nullptr ? model->shown() : CAlertPresenter::shownText(field);
    if (shown.empty() && !field.placeholder.empty() && !focused) {
        text(r, FIRST_FIELD + index, inner, field.placeholder, CServices::DT_VCENTER, 0x909090, false);
        return;
    }
    // Units of the shown text: the caret's, and the selection's (a secure field shows none).
    size_t caret = shown.size(), selFrom = 0, selTo = 0;
    if (model != nullptr && !model->secure) {
        const size_t composed = model->composition().size();
        // The composition is shown but is not yet in the text, so positions after the cursor shift
        // by its length. With the cursor at 1, the anchor at 3 and 2 units composed, the selection
        // 1-3 becomes 3-5 and the caret stands at 3. With nothing selected, selFrom moves past
        // selTo and no highlight is drawn.
        caret = model->cursor() + composed;
        selFrom = std::min(model->cursor(), model->anchor());
        selTo = std::max(model->cursor(), model->anchor());
        // The composition stands at the cursor: a selection after it moves along.
        if (selFrom >= model->cursor()) selFrom += composed;
        if (selTo > model->cursor()) selTo += composed;
    } else if (model != nullptr) {
        caret = std::min(shown.size(), model->shownCaret());
    }
    const int32_t width = inner.right - inner.left;
    // The first unit shown: the earliest from which the caret still fits.
    size_t first = 0;
    // Two pixels are held back for the caret's own width. A field without focus is shown from its
    // start.
    if (focused && bodyWidth(std::u16string_view(shown).substr(0, caret)) > width - 2) {
        // Binary search, relying on the text up to the caret getting narrower as units are dropped
        // from its front. At `hi` = caret nothing is left to measure. If the caret is at 20 and 12
        // units fit, the search ends at 8.
        size_t lo = 0, hi = caret;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (bodyWidth(std::u16string_view(shown).substr(mid, caret - mid)) > width - 2)
                lo = mid + 1;
            else
                hi = mid;
        }
        first = lo;
        // Never half a surrogate pair.
        if (first > 0 && first < shown.size() && shown[first] >= 0xDC00 && shown[first] <= 0xDFFF) first++;
    }
    const std::u16string_view from = std::u16string_view(shown).substr(first);
    // Measures from the first unit shown, so positions agree with the text drawn from there; units
    // slid out on the left give the left edge. The right side is not limited here, so callers
    // clamp it.
    auto xOf = [&](size_t unit) {
        return inner.left + (unit <= first ? 0 : bodyWidth(from.substr(0, unit - first)));
    };
    if (focused && selTo > selFrom && selTo > first) {
        const int32_t x1 = std::max(inner.left, xOf(selFrom)), x2 = std::min(inner.right, xOf(selTo));
        if (x2 > x1) fill(r, {x1, inner.top + 2, x2, inner.bottom - 2}, 0xB5D5FF);
    }
    text(r, FIRST_FIELD + index, inner, from, CServices::DT_VCENTER, 0x101010, false);
    if (model != nullptr && !model->composition().empty() && !model->secure) {
        // What is being composed is underlined.
        const int32_t x1 = std::max(inner.left, xOf(model->cursor())), x2 = std::min(inner.right, xOf(caret));
        if (x2 > x1) fill(r, {x1, inner.bottom - 3, x2, inner.bottom - 2}, 0x101010);
    }
    if (focused) {
        // The inner max keeps the upper bound from falling below the lower one in a very narrow
        // field, which std::clamp does not allow.
        const int32_t x = std::clamp(xOf(caret), inner.left, std::max(inner.left, inner.right - 2));
        fill(r, {x, inner.top + 3, x + 2, inner.bottom - 3}, 0x2060C0);
    }
}

void CAlertDrawing::draw(CRenderer& r, const CAlertView& alert, const CAlertPresenter::Layout& l,
                         const std::vector<const TextEditModel*>& edited, int32_t focusedField, int32_t pressedButton,
                         int32_t viewWidth, int32_t viewHeight) {
    // A surface's texture belongs to the renderer it was drawn with, so a change of renderer
    // starts with no surfaces.
    if (renderer_ != &r) {
        // Textures of another renderer are not this one's to free.
        surfaces.clear();
        renderer_ = &r;
    }
    const int16_t centred = CServices::DT_CENTER | CServices::DT_VCENTER;
    fill(r, {0, 0, viewWidth, viewHeight}, 0x000000, 110);
    fill(r, l.panel, 0xF2F2F2);
    outline(r, l.panel, 0x5A5A5A);
    text(r, TITLE, l.title, alert.title, centred, 0x101010, true);
    text(r, MESSAGE, l.message, alert.message, CServices::DT_CENTER, 0x303030, false);
    // The shorter list decides how many fields are drawn. A field without an entry in `edited` is
    // drawn from its own text, without selection or composition.
    for (size_t i = 0; i < l.fields.size() && i < alert.fields.size(); i++)
        drawField(r, i, l.fields[i], *alert.fields[i], i < edited.size() ? edited[i] : nullptr,
                  static_cast<int32_t>(i) == focusedField);
    for (size_t i = 0; i < l.buttons.size() && i < alert.buttons.size(); i++) {
        bool pressed = static_cast<int32_t>(i) == pressedButton;
        fill(r, l.buttons[i], pressed ? 0xA8C4EC : 0xDDE6F2);
        outline(r, l.buttons[i], 0x7088A8);
        // Button surfaces are numbered after the room for MAX_FIELDS, so their numbers do not
        // depend on how many fields the alert has. The last argument gives the OK button's label
        // the bold title font.
        text(r, FIRST_BUTTON + i, inset(l.buttons[i], 2, 1), alert.buttons[i], centred, 0x1A4A8A,
             static_cast<int32_t>(i) == alert.okButtonIndex);
    }
}
