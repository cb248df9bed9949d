/*
 * Keeps an alert's contents and its tie to the host showing it: host_ is set from show() until
 * dismiss(), so it serves as the visible flag and stops a second show() from queuing the alert
 * twice.
 */
#include "CAlertView.h"

bool CTextField::accepts(char32_t c) const {
    if (c < 0x20 || c == 0x7F) return false;
    return keyboard != Keyboard::NumberPad || (c >= U'0' && c <= U'9');
}

CAlertView::CAlertView(std::u16string t, std::u16string m, IAlertViewDelegate* d)
    : title(std::move(t)), message(std::move(m)), delegate(d) {}

CAlertView::~CAlertView() { dismiss(); }

int32_t CAlertView::addButtonWithTitle(std::u16string_view buttonTitle) {
    buttons.emplace_back(buttonTitle);
    return static_cast<int32_t>(buttons.size()) - 1;
}

CTextField* CAlertView::addTextField() {
    if (fields.size() >= MAX_FIELDS) return nullptr;
    fields.push_back(std::make_unique<CTextField>());
    return fields.back().get();
}

void CAlertView::show(IAlertHost* host) {
    if (host == nullptr || host_ != nullptr) return;
    host_ = host;
    host->showAlert(this);
}

void CAlertView::dismiss() {
    // host_ is cleared before the host is told, so a nested dismiss() finds null and stops.
    IAlertHost* host = host_;
    host_ = nullptr;
    if (host != nullptr) host->dismissAlert(this);
}

void CAlertView::clickButton(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(buttons.size())) return;
    dismiss();
    // Must stay the last statement, since the delegate may release this alert.
    if (delegate != nullptr) delegate->alertViewClickedButtonAtIndex(this, index);
}
