#include "Widgets/CTextEditControl.h"

#include <algorithm>
#include <cmath>

#include "CFontInfo.h"
#include "CObject.h"
#include "CRenderer.h"
#include "CServices.h"
#include "IFont.h"
#include "PlatformFont.h"

namespace texteditcontrol {

constexpr uint32_t EDIT_BLUE = CTextEditControl::CARET_COLOUR;

}  // namespace texteditcontrol


CTextEditControl::CTextEditControl() : doneFont(std::make_unique<CFontInfo>()) {
    doneFont->lfHeight = 15;
    doneFont->lfWeight = 700;
    doneFont->lfFaceName.clear();
}

CTextEditControl::~CTextEditControl() = default;

void CTextEditControl::attach(CControlLayer* layer, CControlFocus* focus) {
    place_ = std::make_unique<CControlHandle>(layer, this);
    place_->add();
    focus_ = std::make_unique<CFocusHandle>(focus, this);
}

void CTextEditControl::detach() {
    // The focus goes back untold: a control that goes does not end its editing.
    editing_ = false;
    focus_.reset();
    place_.reset();
}

bool CTextEditControl::beginEditing() {
    if (editing_) return true;
    if (!focus_ || !focus_->take()) return false;
    editing_ = true;
    showCaret_ = true;
    if (editingBegan) editingBegan();
    return true;
}

void CTextEditControl::commitComposition() {
    // What was being composed stays in this box, and the input method forgets it, so that it
    // never lands in another.
    if (model.commitComposition()) {
        showCaret_ = true;
        platform::resetTextInput();
    }
}

void CTextEditControl::finish() {
    commitComposition();
    editing_ = false;
    donePressed = false;
    if (editingEnded) editingEnded();
}

void CTextEditControl::endEditing() {
    if (!editing_) return;
    if (focus_) focus_->giveBack();
    finish();
}

void CTextEditControl::focusLost() {
    if (editing_) finish();
}

bool CTextEditControl::onDoneBar(double x, double y) const {
    return doneBarShown() && x >= 0 && x < viewWidth && y >= viewHeight - DONE_BAR_HEIGHT && y < viewHeight;
}

bool CTextEditControl::onDoneButton(double x, double y) const {
    return onDoneBar(x, y) && x >= viewWidth - DONE_BUTTON_WIDTH;
}

bool CTextEditControl::controlHit(double x, double y) const {
    return onDoneBar(x, y) || (!hidden && inside(x, y));
}

CRect CTextEditControl::box() const {
    return {nativecontrol::toPixel(frame[0]), nativecontrol::toPixel(frame[1]),
            nativecontrol::toPixel(frame[0] + frame[2]), nativecontrol::toPixel(frame[1] + frame[3])};
}

IFont* CTextEditControl::drawingFont() const { return font != nullptr ? font : doneFont.get(); }

bool CTextEditControl::clearButtonShown() const {
    if (model.multiline || hidden || (model.text().empty() && model.composition().empty())) return false;
    const CRect b = clearButtonBox();
    if (b.right <= b.left) return false;
    switch (clearMode) {
        case CLEAR_WHILE_EDITING: return editing_;
        case CLEAR_UNLESS_EDITING: return !editing_;
        case CLEAR_ALWAYS: return true;
        default: return false;
    }
}

CRect CTextEditControl::clearButtonBox() const {
    const CRect b = box();
    const int64_t height = int64_t{b.bottom} - b.top;
    const int32_t size = static_cast<int32_t>(std::min<int64_t>(CLEAR_BUTTON_SIZE, height - 6));
    if (size < 8 || int64_t{b.right} - b.left < 3 * int64_t{size}) return {};
    const int32_t right = b.right - 6, top = b.top + static_cast<int32_t>((height - size) / 2);
    return {right - size, top, right, top + size};
}

bool CTextEditControl::onClearButton(double x, double y) const {
    if (!clearButtonShown() || !enabled) return false;
    // The button takes the taps around its disc, to the field's right end.
    const CRect b = clearButtonBox();
    return inside(x, y) && x >= b.left - 4;
}

CRect CTextEditControl::textBox() const {
    CRect inner = nativecontrol::inset(box(), 4, model.multiline ? 4 : 1);
    if (clearButtonShown()) inner.right = std::max(inner.left, clearButtonBox().left - 4);
    return inner;
}

void CTextEditControl::layOut(bool showCaret) {
    IFont* f = drawingFont();
    platform::Font* pf = f != nullptr ? f->createFont() : nullptr;
    const CRect tb = textBox();
    // Laid out again only when something it depends on changed, or the caret is to be shown.
    const LaidKey key{model.revision(), tb, pf, alignment, firstLine_, model.multiline, model.secure};
    if (!showCaret && laidKey_ && *laidKey_ == key) return;
    shownText_ = model.shown();
    shownVersion_++;
    const int32_t w = std::max(0, tb.right - tb.left), h = std::max(0, tb.bottom - tb.top);
    const int16_t align = alignment == 1 ? CServices::DT_CENTER : alignment == 2 ? CServices::DT_RIGHT : 0;
    const size_t caret = model.shownCaret();
    // A box lower than a line of its font still shows its line, cut by the frame: the line is laid
    // out at its own height, centred on a field's box, from the top of a view's.
    const int32_t line = pf != nullptr ? static_cast<int32_t>(std::ceil(std::clamp<double>(pf->lineHeight(), 0, 1e6))) : 0;
    const int32_t laidTop = !model.multiline && line > h ? (h - line) / 2 : 0;
    const int32_t laidBottom = laidTop + std::max(h, line);
    if (!model.multiline) {
        laidFlags_ = static_cast<int16_t>(align | CServices::DT_VCENTER);
        const double full = pf != nullptr ? TextEditLayout::lineWidth(*pf, shownText_) : 0;
        if (full + CARET_WIDTH <= w) {
            scrollX_ = 0;
            laid_ = {0, laidTop, w, laidBottom};
        } else {
            // Too wide: one line from the left, slid to keep the caret in the box.
            laidFlags_ = CServices::DT_VCENTER;
            const int32_t width = static_cast<int32_t>(std::ceil(full)) + 1;
            if (showCaret) {
                layout_.layOut(pf, shownText_, {0, laidTop, width, laidBottom}, laidFlags_);
                const int32_t x = layout_.caret(caret).x;
                if (x - scrollX_ < CARET_WIDTH)
                    scrollX_ = x - CARET_WIDTH;
                else if (x - scrollX_ > w - CARET_WIDTH)
                    scrollX_ = x - (w - CARET_WIDTH);
            }
            scrollX_ = std::clamp(scrollX_, 0, std::max(0, width + CARET_WIDTH - w));
            laid_ = {-scrollX_, laidTop, width - scrollX_, laidBottom};
        }
    } else {
        laidFlags_ = align;
        layout_.layOut(pf, shownText_, {0, 0, w, laidBottom}, laidFlags_);
        const double lh = layout_.lineHeight();
        shownLines_ = lh > 0 ? static_cast<size_t>(std::clamp(std::floor(h / lh), 1.0, 1e6)) : 1;
        const size_t lines = layout_.lineCount();
        if (showCaret) {
            const size_t line = layout_.lineOf(caret);
            if (line < firstLine_)
                firstLine_ = line;
            else if (line >= firstLine_ + shownLines_)
                firstLine_ = line + 1 - shownLines_;
        }
        firstLine_ = std::min(firstLine_, lines > shownLines_ ? lines - shownLines_ : 0);
        laid_ = {0, 0, w, laidBottom};
    }
    // A view shows its text from its first shown line: drawn from there, as if the lines before it
    // were not.
    layout_.layOut(pf, shownText_, laid_, laidFlags_, model.multiline ? firstLine_ : 0);
    drawnFrom_ = model.multiline ? std::min(layout_.unitsBefore(layout_.lineStart(firstLine_)), shownText_.size()) : 0;
    laidKey_ = LaidKey{model.revision(), tb, pf, alignment, firstLine_, model.multiline, model.secure};
}

size_t CTextEditControl::shownPositionAt(double x, double y) {
    // The text as it was drawn under the touch.
    layOut(false);
    const CRect tb = textBox();
    return layout_.positionAt(x - tb.left, y - tb.top);
}

void CTextEditControl::controlTouchBegan(const CTouch& touch) {
    clearPressed_ = false;
    if (onDoneBar(touch.x, touch.y)) {
        donePressed = onDoneButton(touch.x, touch.y);
        return;
    }
    if (onClearButton(touch.x, touch.y)) {
        clearPressed_ = true;
        return;
    }
    if (mayEdit()) {
        const size_t at = shownPositionAt(touch.x, touch.y);
        if (!beginEditing()) return;
        // The shown text stays as it is when the composition is committed: the place tapped in it
        // is read in the text once the composition is part of it.
        commitComposition();
        model.placeCursor(model.fromShown(at));
        showCaret_ = true;
    } else if (model.multiline && scrolls && focus_) {
        // A read-only view takes the focus for the wheel alone.
        focus_->take();
    }
}

void CTextEditControl::controlTouchEnded(const CTouch& touch) {
    const bool done = donePressed && onDoneButton(touch.x, touch.y);
    const bool clear = clearPressed_ && onClearButton(touch.x, touch.y);
    donePressed = clearPressed_ = false;
    if (done) endEditing();
    if (clear) {
        model.setText(u"");
        showCaret_ = true;
        beginEditing();
    }
}

void CTextEditControl::focusText(std::u16string_view text) {
    if (!takesText()) return;
    model.insert(text);
    showCaret_ = true;
}

void CTextEditControl::focusKey(platform::EditKey key, uint32_t modifiers) {
    if (!editing_) return;
    if (!mayEdit()) {
        // Disabled or made read-only while edited: the keys change nothing, but still end the edit.
        if (key == platform::EditKey::Escape || (key == platform::EditKey::Enter && !model.multiline)) endEditing();
        return;
    }
    showCaret_ = true;
    if (model.key(key, modifiers) != TextEditModel::KeyResult::None) endEditing();
}

void CTextEditControl::focusComposition(std::u16string_view text, int32_t, int32_t) {
    if (!takesText()) return;
    model.compose(text);
    showCaret_ = true;
}

void CTextEditControl::focusDeleteSelection() {
    if (!takesText()) return;
    model.deleteSelection();
    showCaret_ = true;
}

void CTextEditControl::focusWheel(int32_t, int32_t y) {
    if (!model.multiline || !scrolls) return;
    // Turned away from the user, the wheel brings the first lines back.
    const size_t lines = layout_.lineCount();
    const int64_t last = static_cast<int64_t>(lines > shownLines_ ? lines - shownLines_ : 0);
    const int64_t first = static_cast<int64_t>(firstLine_) - int64_t{y} * SCROLL_STEP_LINES;
    firstLine_ = static_cast<size_t>(std::clamp(first, int64_t{0}, last));
    showCaret_ = false;
}

void CTextEditControl::drawText(CRenderer& r) {
    layOut(showCaret_ && editing_);
    showCaret_ = false;
    const CRect tb = textBox();
    IFont* f = drawingFont();
    if (model.text().empty() && model.composition().empty() && !editing_ && !placeholder.empty()) {
        // At the text's height, as the text would be.
        texts.drawIn(r, 0, tb, {0, laid_.top, tb.right - tb.left, laid_.bottom}, placeholder, laidFlags_, 0xB3B3B3, f);
        return;
    }
    texts.drawIn(r, 0, tb, laid_, std::u16string_view(shownText_).substr(drawnFrom_), laidFlags_, textColour, f,
                 enabled ? 255 : 128, shownVersion_ * 0x100000000ull + drawnFrom_ + 1);
    if (!editing_) return;
    // The caret, between two characters, cut to the text's box.
    const TextEditLayout::Caret c = layout_.caret(model.shownCaret());
    const int32_t x = std::clamp(tb.left + c.x - CARET_WIDTH / 2, tb.left, std::max(tb.left, tb.right - CARET_WIDTH));
    const int32_t top = std::max(tb.top, tb.top + c.top), bottom = std::min(tb.bottom, tb.top + c.bottom);
    if (bottom > top) nativecontrol::fill(r, {x, top, x + CARET_WIDTH, bottom}, CARET_COLOUR);
}

void CTextEditControl::drawClearButton(CRenderer& r) {
    const CRect b = clearButtonBox();
    nativecontrol::disc(r, b, CLEAR_BUTTON_COLOUR, enabled ? 255 : 128);
    // A white cross over the disc.
    const int32_t size = b.right - b.left, margin = size / 4;
    for (int32_t i = margin; i < size - margin; i++) {
        nativecontrol::fill(r, {b.left + i, b.top + i, b.left + i + 1, b.top + i + 1}, 0xFFFFFF);
        nativecontrol::fill(r, {b.right - 1 - i, b.top + i, b.right - i, b.top + i + 1}, 0xFFFFFF);
    }
}

void CTextEditControl::drawControl(CRenderer& r) {
    if (!hidden) {
        const CRect frameBox = box();
        nativecontrol::fill(r, frameBox, backColour);
        switch (border) {
            case LINE: nativecontrol::outline(r, frameBox, 0x000000); break;
            case BEZEL: nativecontrol::outline(r, frameBox, 0x808080, 2); break;
            case ROUNDED: nativecontrol::outline(r, frameBox, 0xBDBDBD); break;
            default: break;
        }
        drawText(r);
        if (clearButtonShown()) drawClearButton(r);
        const size_t lines = layout_.lineCount();
        if (model.multiline && scrolls && lines > shownLines_) {
            // The scroll indicator: the shown lines' share of the text, along the right edge.
            const int32_t trackTop = frameBox.top + 2, track = frameBox.bottom - 2 - trackTop;
            const double share = static_cast<double>(shownLines_) / static_cast<double>(lines);
            const int32_t bar = std::min(track, std::max(8, static_cast<int32_t>(track * share)));
            const double along = static_cast<double>(firstLine_) / static_cast<double>(lines - shownLines_);
            const int32_t top = trackTop + static_cast<int32_t>((track - bar) * along);
            nativecontrol::fill(r, {frameBox.right - 5, top, frameBox.right - 2, top + bar}, INDICATOR_COLOUR);
        }
    }
}

void CTextEditControl::drawUncut(CRenderer& r) {
    if (doneBarShown()) {
        const int32_t w = nativecontrol::toPixel(viewWidth), h = nativecontrol::toPixel(viewHeight);
        const CRect bar{0, h - DONE_BAR_HEIGHT, w, h};
        nativecontrol::fill(r, bar, 0xD1D4D9);
        nativecontrol::fill(r, {0, bar.top, w, bar.top + 1}, 0xA7A9AD);
        texts.draw(r, 1, {w - DONE_BUTTON_WIDTH, bar.top + 1, w, h}, u"Done", CServices::DT_CENTER | CServices::DT_VCENTER,
                   texteditcontrol::EDIT_BLUE, doneFont.get(), donePressed ? 110 : 255);
    }
}

void setEditControlFont(CTextEditControl& control, std::unique_ptr<CFontInfo>& font, const CFontInfo* given,
                        CObject* ho, const CRect* rect) {
    if (given != nullptr) font = CFontInfo::fontInfoFromFontInfo(*given);
    if (!font) font = std::make_unique<CFontInfo>();
    control.font = font.get();
    if (ho == nullptr) return;
    if (rect != nullptr && (rect->left != 0 || rect->top != 0 || rect->right != 0 || rect->bottom != 0)) {
        ho->setWidth(rect->right);
        ho->setHeight(rect->bottom);
    }
    ho->redraw();
}
