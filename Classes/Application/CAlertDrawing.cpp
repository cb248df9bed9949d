#include "CAlertDrawing.h"

#include "CRenderer.h"
#include "CServices.h"
#include "CTextSurface.h"

namespace {

// Fill colours as the renderer's solid fills read them: red in bits 0-7.
constexpr int32_t fillColour(uint32_t rrggbb) {
    return static_cast<int32_t>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}

void fill(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t alpha = 255) {
    r.renderSolidColor(fillColour(rrggbb), box.left, box.top, box.right - box.left, box.bottom - box.top,
                       BOP_EFFECTEX, static_cast<int32_t>(static_cast<uint32_t>(alpha) << 24));
}

void outline(CRenderer& r, const CRect& box, uint32_t rrggbb) {
    fill(r, {box.left, box.top, box.right, box.top + 1}, rrggbb);
    fill(r, {box.left, box.bottom - 1, box.right, box.bottom}, rrggbb);
    fill(r, {box.left, box.top, box.left + 1, box.bottom}, rrggbb);
    fill(r, {box.right - 1, box.top, box.right, box.bottom}, rrggbb);
}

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

void CAlertDrawing::forget() {
    for (auto& s : surfaces)
        if (s && renderer_ != nullptr) renderer_->removeTexture(s->textTexture.get(), false);
    surfaces.clear();
}

int32_t CAlertDrawing::textHeight(std::u16string_view text, int32_t width, bool title) {
    if (text.empty() || width <= 0) return 0;
    return CServices::drawText(nullptr, text, CServices::DT_CENTER, CRect{0, 0, width, 0x7FFF},
                               0, title ? &titleFont : &bodyFont, 0, 0);
}

CTextSurface* CAlertDrawing::surface(size_t element, int32_t width, int32_t height) {
    if (surfaces.size() <= element) surfaces.resize(element + 1);
    std::unique_ptr<CTextSurface>& s = surfaces[element];
    if (!s || s->width != width || s->height != height) {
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

void CAlertDrawing::draw(CRenderer& r, const CAlertView& alert, const CAlertPresenter::Layout& l,
                         int32_t focusedField, int32_t pressedButton, int32_t viewWidth, int32_t viewHeight) {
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
    for (size_t i = 0; i < l.fields.size() && i < alert.fields.size(); i++) {
        const CTextField& field = *alert.fields[i];
        bool focused = static_cast<int32_t>(i) == focusedField;
        fill(r, l.fields[i], 0xFFFFFF);
        outline(r, l.fields[i], focused ? 0x2060C0 : 0x909090);
        std::u16string shown = CAlertPresenter::shownText(field);
        bool placeholder = shown.empty() && !field.placeholder.empty();
        if (focused) shown += u'|';
        text(r, FIRST_FIELD + i, inset(l.fields[i], 4, 1), placeholder && !focused ? field.placeholder : shown,
             CServices::DT_VCENTER, placeholder && !focused ? 0x909090 : 0x101010, false);
    }
    for (size_t i = 0; i < l.buttons.size() && i < alert.buttons.size(); i++) {
        bool pressed = static_cast<int32_t>(i) == pressedButton;
        fill(r, l.buttons[i], pressed ? 0xA8C4EC : 0xDDE6F2);
        outline(r, l.buttons[i], 0x7088A8);
        text(r, FIRST_BUTTON + i, inset(l.buttons[i], 2, 1), alert.buttons[i], centred, 0x1A4A8A,
             static_cast<int32_t>(i) == alert.okButtonIndex);
    }
}
