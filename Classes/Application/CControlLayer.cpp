/*
 * Draws a list of controls over the game and shares out touches among them. The list and the table
 * of held touches sit in a State that handles reach through weak pointers. A beginning touch is
 * matched against the list from the top down and recorded with its taker; later phases look only
 * at that record, wherever the touch has moved. Callbacks may change both tables, so the code
 * compares or copies pointers around each call instead of relying on what it read before.
 */
#include "CControlLayer.h"

#include <algorithm>
#include <cmath>

#include "CRenderer.h"

namespace {

// A pixel edge of the renderer's target at or beyond the point (rounded down or up), kept to the
// range a scissor takes.
int64_t pixelEdge(double v, bool up) {
    const double e = up ? std::ceil(v) : std::floor(v);
    // An infinite or NaN edge becomes 0, and the clamp keeps the cast in range: 10.5 gives 10
    // rounded down and 11 rounded up.
    return static_cast<int64_t>(std::isfinite(e) ? std::clamp(e, -1e9, 1e9) : 0.0);
}

void scissor(CRenderer& renderer, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Left and top are clamped before the size is taken from them, so the part off the target is
    // lost rather than shifted: left -5 and right 20 give x 0, width 20. A right edge short of the
    // left gives width 0.
    left = std::clamp<int64_t>(left, 0, INT32_MAX);
    top = std::clamp<int64_t>(top, 0, INT32_MAX);
    renderer.setClipWithX(static_cast<int32_t>(left), static_cast<int32_t>(top),
                          static_cast<int32_t>(std::clamp<int64_t>(right - left, 0, INT32_MAX)),
                          static_cast<int32_t>(std::clamp<int64_t>(bottom - top, 0, INT32_MAX)));
}

}  // namespace

bool CControlView::inside(double x, double y) const {
    return x >= frame[0] && y >= frame[1] && x < frame[0] + frame[2] && y < frame[1] + frame[3] && uncut(x, y);
}

void CControlView::cutTo(CRenderer& renderer, int32_t x, int32_t y, int32_t width, int32_t height) const {
    // Summed in 64 bits so that large positions and sizes cannot overflow before scissor() clamps
    // them.
    int64_t left = int64_t{x} + renderer.originX, top = int64_t{y} + renderer.originY;
    int64_t right = left + width, bottom = top + height;
    if (clipped) {
        left = std::max(left, pixelEdge(clip[0], false) + renderer.originX);
        top = std::max(top, pixelEdge(clip[1], false) + renderer.originY);
        // The far edge is rounded from the sum, not from the width alone: a clip at 10.5, 20 wide,
        // spans pixels 10 to 31, so partly covered pixels stay in. If the rectangle misses the
        // clip, right falls below left and nothing is drawn.
        right = std::min(right, pixelEdge(clip[0] + clip[2], true) + renderer.originX);
        bottom = std::min(bottom, pixelEdge(clip[1] + clip[3], true) + renderer.originY);
    }
    scissor(renderer, left, top, right, bottom);
}

void CControlView::restoreCut(CRenderer& renderer) const {
    if (!clipped) {
        renderer.resetClip();
        return;
    }
    scissor(renderer, pixelEdge(clip[0], false) + renderer.originX, pixelEdge(clip[1], false) + renderer.originY,
            pixelEdge(clip[0] + clip[2], true) + renderer.originX, pixelEdge(clip[1] + clip[3], true) + renderer.originY);
}

CControlLayer::CControlLayer() : state(std::make_shared<State>()) {}

CControlLayer::~CControlLayer() = default;

void CControlLayer::addIn(State& s, CControlView* control) {
    // A control already listed keeps its place; adding it again does not raise it to the top.
    if (control == nullptr || std::find(s.controls.begin(), s.controls.end(), control) != s.controls.end()) return;
    s.controls.push_back(control);
}

void CControlLayer::removeIn(State& s, CControlView* control) {
    if (control == nullptr) return;
    if (s.drawing) {
        // Erasing here would shift later controls down one position and make the walk in draw()
        // skip one.
        std::replace(s.controls.begin(), s.controls.end(), control, static_cast<CControlView*>(nullptr));
        s.holes = true;
    } else {
        s.controls.erase(std::remove(s.controls.begin(), s.controls.end(), control), s.controls.end());
    }
    // Dropping the held touches keeps route() from calling a control that is gone; their later
    // phases are then returned as belonging to no control.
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
    // One walk by position: a control a callback takes off leaves a null behind, and one it adds
    // comes at the end and is drawn in this walk too. The layer may go with the walk: the state
    // is held until it ends.
    std::shared_ptr<State> s = state;
    // A draw() started from within a callback must not close the holes, since the outer walk still
    // counts by position; only the outermost call does.
    const bool outer = !s->drawing;
    s->drawing = true;
    for (size_t i = 0; i < s->controls.size(); i++) {
        CControlView* c = s->controls[i];
        if (c == nullptr || !c->controlShown()) continue;
        if (c->beforeDraw) c->beforeDraw();
        // Compares the pointer without following it, because beforeDraw may have destroyed the
        // control.
        if (s->controls[i] != c) continue;  // taken off as it was placed
        // A control of the root is not cut: its drawing leaves the clip alone.
        const bool cut = c->clipped;
        // Set after beforeDraw, which may have moved the control's clip.
        if (cut) c->restoreCut(renderer);
        c->drawControl(renderer);
        // Tests the copy taken before drawing, since drawControl may have removed the control and
        // c may no longer be valid.
        if (cut) renderer.resetClip();
        if (s->controls[i] == c) c->drawUncut(renderer);
    }
    if (!outer) return;
    s->drawing = false;
    if (s->holes) {
        s->controls.erase(std::remove(s->controls.begin(), s->controls.end(), nullptr), s->controls.end());
        s->holes = false;
    }
}

CTouchSet CControlLayer::touchesBegan(const CTouchSet& set) {
    CTouchSet rest;
    for (const CTouch& t : set) {
        CControlView* taker = nullptr;
        // Walked backwards because the last added control is drawn on top.
        for (auto it = state->controls.rbegin(); it != state->controls.rend(); ++it)
            if (*it != nullptr && (*it)->controlHit(t.x, t.y)) {
                taker = *it;
                break;
            }
        if (taker == nullptr) {
            rest.push_back(t);
            continue;
        }
        // Recorded before the callback, so a control that removes itself there also takes this
        // record away.
        state->held.emplace_back(t.identifier, taker);
        taker->controlTouchBegan(t);
    }
    return rest;
}

CTouchSet CControlLayer::route(const CTouchSet& set, void (CControlView::*phase)(const CTouch&), bool ends) {
    CTouchSet rest;
    for (const CTouch& t : set) {
        // Searched afresh for each touch, as the previous touch's callback may have changed the
        // table.
        auto it = std::find_if(state->held.begin(), state->held.end(), [&t](const auto& h) { return h.first == t.identifier; });
        if (it == state->held.end()) {
            rest.push_back(t);
            continue;
        }
        // Copied out first, because the erase below invalidates the iterator.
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
    // The locked pointer keeps the State alive for the whole call, even if the layer itself has
    // gone.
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
