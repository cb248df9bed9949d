/*
 * Keeps the switch's state apart from its knob's position, so a toggle counts at once while the
 * knob catches up. A tap flips the state, each later step moves the knob a fraction nearer to it,
 * and drawing looks at the position alone.
 */
#include "Widgets/CSwitchControl.h"

#include <algorithm>
#include <cmath>

#include "Widgets/NativeControlDrawing.h"

void CSwitchControl::setOn(bool value, bool animated) {
    on = value;
    if (!animated) position = on ? 1.0 : 0.0;
}

void CSwitchControl::step() {
    if (!sliding()) return;
    // With 12 steps each moves the knob 1/12 of the way; a toggle in mid-slide turns it back from
    // where it stands.
    const double delta = 1.0 / stepsPerSlide;
    position = on ? std::min(1.0, position + delta) : std::max(0.0, position - delta);
    // Steps of a fraction that does not add up exactly still land on the end.
    if (std::fabs(position - (on ? 1.0 : 0.0)) < 1e-9) position = on ? 1.0 : 0.0;
}

void CSwitchControl::drawControl(CRenderer& r) {
    if (hidden) return;
    const int32_t x = nativecontrol::toPixel(frame[0]), y = nativecontrol::toPixel(frame[1]);
    // The track's colour follows the knob: it turns once the knob is past the middle.
    const uint32_t track = position >= 0.5 ? ON_COLOUR : OFF_COLOUR;
    const int32_t radius = HEIGHT / 2;
    nativecontrol::disc(r, CRect{x, y, x + HEIGHT, y + HEIGHT}, track);
    nativecontrol::disc(r, CRect{x + WIDTH - HEIGHT, y, x + WIDTH, y + HEIGHT}, track);
    nativecontrol::fill(r, CRect{x + radius, y, x + WIDTH - radius, y + HEIGHT}, track);
    // 52 - 28 - 4 = 20 pixels: half way the knob starts at x + 12, fully on at x + 22.
    const int32_t travel = WIDTH - KNOB - 4;
    const int32_t kx = x + 2 + static_cast<int32_t>(std::lround(position * travel));
    nativecontrol::disc(r, CRect{kx, y + 2, kx + KNOB, y + 2 + KNOB}, KNOB_COLOUR);
}

void CSwitchControl::controlTouchBegan(const CTouch&) { tracking = !hidden; }

void CSwitchControl::controlTouchEnded(const CTouch& touch) {
    const bool tap = tracking && !hidden && inside(touch.x, touch.y);
    tracking = false;
    if (!tap) return;
    setOn(!on, true);
    // Called last, so the handler already reads the new state.
    if (clicked) clicked();
}

void CSwitchControl::controlTouchCancelled(const CTouch&) { tracking = false; }
