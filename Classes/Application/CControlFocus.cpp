/*
 * Keeps one pointer to the focused control in a State that the focus object owns and the handles
 * watch through weak pointers. Both change it through the same two static functions, and a handle
 * that outlives the focus fails to lock the State and does nothing.
 */
#include "CControlFocus.h"

CControlFocus::CControlFocus() : state(std::make_shared<State>()) {}

CControlFocus::~CControlFocus() = default;

void CControlFocus::takeIn(State& s, IFocusControl* control) {
    IFocusControl* previous = s.current;
    if (previous == control) return;
    // Stored before the old control is told, so a focusLost() that gives the focus back no longer
    // matches and leaves the new holder in place.
    s.current = control;
    if (previous != nullptr) previous->focusLost();
}

void CControlFocus::giveBackIn(State& s, IFocusControl* control) {
    if (control != nullptr && s.current == control) s.current = nullptr;
}

void CControlFocus::take(IFocusControl* control) { takeIn(*state, control); }

void CControlFocus::giveBack(IFocusControl* control) { giveBackIn(*state, control); }

IFocusControl* CControlFocus::current() const { return state->current; }

CFocusHandle::CFocusHandle(CControlFocus* focus, IFocusControl* control) : control(control) {
    if (focus != nullptr) state = focus->state;
}

bool CFocusHandle::take() {
    std::shared_ptr<CControlFocus::State> s = state.lock();
    if (!s || control == nullptr) return false;
    CControlFocus::takeIn(*s, control);
    return true;
}

void CFocusHandle::giveBack() {
    if (std::shared_ptr<CControlFocus::State> s = state.lock()) CControlFocus::giveBackIn(*s, control);
}

bool CFocusHandle::hasFocus() const {
    std::shared_ptr<CControlFocus::State> s = state.lock();
    return s && control != nullptr && s->current == control;
}
