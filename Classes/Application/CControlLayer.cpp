#include "CControlLayer.h"

#include <algorithm>

CControlLayer::CControlLayer() : state(std::make_shared<State>()) {}

CControlLayer::~CControlLayer() = default;

void CControlLayer::addIn(State& s, CControlView* control) {
    if (control == nullptr || std::find(s.controls.begin(), s.controls.end(), control) != s.controls.end()) return;
    s.controls.push_back(control);
}

void CControlLayer::removeIn(State& s, CControlView* control) {
    s.controls.erase(std::remove(s.controls.begin(), s.controls.end(), control), s.controls.end());
    s.held.erase(std::remove_if(s.held.begin(), s.held.end(), [control](const auto& h) { return h.second == control; }),
                 s.held.end());
}

void CControlLayer::add(CControlView* control) { addIn(*state, control); }

void CControlLayer::remove(CControlView* control) { removeIn(*state, control); }

bool CControlLayer::contains(const CControlView* control) const {
    return std::find(state->controls.begin(), state->controls.end(), control) != state->controls.end();
}

const std::vector<CControlView*>& CControlLayer::controls() const { return state->controls; }

void CControlLayer::draw(CRenderer& renderer) {
    // A copy: drawing never changes the set, but a control must not be able to break the walk.
    std::vector<CControlView*> order = state->controls;
    for (CControlView* c : order)
        if (contains(c) && c->controlShown()) c->drawControl(renderer);
}

CTouchSet CControlLayer::touchesBegan(const CTouchSet& set) {
    CTouchSet rest;
    for (const CTouch& t : set) {
        CControlView* taker = nullptr;
        for (auto it = state->controls.rbegin(); it != state->controls.rend(); ++it)
            if ((*it)->controlHit(t.x, t.y)) {
                taker = *it;
                break;
            }
        if (taker == nullptr) {
            rest.push_back(t);
            continue;
        }
        state->held.emplace_back(t.identifier, taker);
        taker->controlTouchBegan(t);
    }
    return rest;
}

CTouchSet CControlLayer::route(const CTouchSet& set, void (CControlView::*phase)(const CTouch&), bool ends) {
    CTouchSet rest;
    for (const CTouch& t : set) {
        auto it = std::find_if(state->held.begin(), state->held.end(), [&t](const auto& h) { return h.first == t.identifier; });
        if (it == state->held.end()) {
            rest.push_back(t);
            continue;
        }
        CControlView* control = it->second;
        // The touch is let go before the control hears of its end, so the callback may remove it.
        if (ends) state->held.erase(it);
        (control->*phase)(t);
    }
    return rest;
}

CTouchSet CControlLayer::touchesMoved(const CTouchSet& set) { return route(set, &CControlView::controlTouchMoved, false); }

CTouchSet CControlLayer::touchesEnded(const CTouchSet& set) { return route(set, &CControlView::controlTouchEnded, true); }

CTouchSet CControlLayer::touchesCancelled(const CTouchSet& set) {
    return route(set, &CControlView::controlTouchCancelled, true);
}

CControlHandle::CControlHandle(CControlLayer* layer, CControlView* control) : control(control) {
    if (layer != nullptr) state = layer->state;
}

bool CControlHandle::add() {
    std::shared_ptr<CControlLayer::State> s = state.lock();
    if (!s || control == nullptr) return false;
    CControlLayer::addIn(*s, control);
    return true;
}

void CControlHandle::remove() {
    if (std::shared_ptr<CControlLayer::State> s = state.lock()) CControlLayer::removeIn(*s, control);
}

bool CControlHandle::added() const {
    std::shared_ptr<CControlLayer::State> s = state.lock();
    return s && control != nullptr && std::find(s->controls.begin(), s->controls.end(), control) != s->controls.end();
}
