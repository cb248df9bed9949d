#include "Widgets/CTextEditControl.h"

#include <algorithm>
#include <cmath>

#include "CFontInfo.h"
#include "CObject.h"
#include "CRenderer.h"
#include "CServices.h"

namespace texteditcontrol {

int32_t pointToPixel(double v) { return static_cast<int32_t>(std::clamp(std::floor(v), -1e9, 1e9)); }

constexpr uint32_t EDIT_BLUE = 0x007AFF;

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
    if (editingBegan) editingBegan();
    return true;
}

void CTextEditControl::finish() {
    editing_ = false;
    donePressed = false;
    model.compose(u"");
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

void CTextEditControl::controlTouchBegan(const CTouch& touch) {
    if (onDoneBar(touch.x, touch.y)) {
        donePressed = onDoneButton(touch.x, touch.y);
        return;
    }
    if (mayEdit()) beginEditing();
}

void CTextEditControl::controlTouchEnded(const CTouch& touch) {
    const bool done = donePressed && onDoneButton(touch.x, touch.y);
    donePressed = false;
    if (done) endEditing();
}

void CTextEditControl::focusText(std::u16string_view text) {
    if (editing_) model.insert(text);
}

void CTextEditControl::focusKey(platform::EditKey key, uint32_t modifiers) {
    if (!editing_) return;
    if (model.key(key, modifiers) != TextEditModel::KeyResult::None) endEditing();
}

void CTextEditControl::focusComposition(std::u16string_view text, int32_t, int32_t) {
    if (editing_) model.compose(text);
}

void CTextEditControl::drawControl(CRenderer& r) {
    if (beforeDraw) beforeDraw();
    if (!hidden) {
        const CRect box{texteditcontrol::pointToPixel(frame[0]), texteditcontrol::pointToPixel(frame[1]), texteditcontrol::pointToPixel(frame[0] + frame[2]),
                        texteditcontrol::pointToPixel(frame[1] + frame[3])};
        nativecontrol::fill(r, box, backColour);
        switch (border) {
            case LINE: nativecontrol::outline(r, box, 0x000000); break;
            case BEZEL: nativecontrol::outline(r, box, 0x808080, 2); break;
            case ROUNDED: nativecontrol::outline(r, box, 0xBDBDBD); break;
            default: break;
        }
        int16_t flags = alignment == 1 ? CServices::DT_CENTER : alignment == 2 ? CServices::DT_RIGHT : 0;
        if (!model.multiline) flags |= CServices::DT_VCENTER;
        const CRect inner = nativecontrol::inset(box, 4, model.multiline ? 4 : 1);
        const std::u16string shown = model.shown(editing_ ? u'|' : 0);
        if (model.text().empty() && model.composition().empty() && !editing_ && !placeholder.empty())
            texts.draw(r, 0, inner, placeholder, flags, 0xB3B3B3, font != nullptr ? font : doneFont.get());
        else
            texts.draw(r, 0, inner, shown, flags, textColour, font != nullptr ? font : doneFont.get(),
                       enabled ? 255 : 128);
    }
    if (doneBarShown()) {
        const int32_t w = texteditcontrol::pointToPixel(viewWidth), h = texteditcontrol::pointToPixel(viewHeight);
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
