/*
 * Eases a position from a start point to an end point along a quarter sine. begin and end only
 * record the two points and reset the angle; step, called once per tick, advances the angle and
 * writes the position until the move lands. A return reuses the plusPosition set by begin, so it
 * takes as many ticks as the way out.
 */
#include "Widgets/ControlSlide.h"

#include <cmath>
#include <numbers>

#include "CValue.h"

namespace controlslide {

int32_t wrapped32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The step of a clamped speed: a quarter turn over 100 - speed ticks.
double slideStep(int32_t speed) { return (std::numbers::pi / 2) / static_cast<double>(100 - speed); }

}  // namespace controlslide


void ControlSlide::begin(int32_t x, int32_t y, int32_t width, int32_t height, int32_t windowWidth, int32_t windowHeight) {
    if (!(running && returning)) {
        savedX = x;
        savedY = y;
    }
    // A control 100 wide in a window 640 wide goes to 320 - 50 = 270.
    endX = gotoX != AUTOMATIC ? gotoX : controlslide::wrapped32(static_cast<int64_t>(windowWidth / 2) - width / 2);
    endY = gotoY != AUTOMATIC ? gotoY : controlslide::wrapped32(static_cast<int64_t>(windowHeight / 4) - height / 2);
    if (gotoSpeed <= 0) gotoSpeed = 1;
    // 100 would make slideStep divide by zero. At 99 the step is a whole quarter turn: the first
    // tick reaches the end point, and the second passes the angle and stops the move.
    if (gotoSpeed >= 100) gotoSpeed = 99;
    plusPosition = controlslide::slideStep(gotoSpeed);
    startX = x;
    startY = y;
    position = 0;
    running = true;
    returning = false;
}

void ControlSlide::end(int32_t x, int32_t y) {
    endX = savedX;
    endY = savedY;
    startX = x;
    startY = y;
    position = 0;
    // An end without a beginning uses the speed as a beginning would have clamped it.
    if (plusPosition <= 0) plusPosition = controlslide::slideStep(gotoSpeed <= 0 ? 1 : gotoSpeed >= 100 ? 99 : gotoSpeed);
    running = true;
    returning = true;
}

bool ControlSlide::step(int32_t& x, int32_t& y) {
    if (!running) return false;
    position += plusPosition;
    if (position > std::numbers::pi / 2) {
        x = endX;
        y = endY;
        running = false;
        returning = false;
        return true;
    }
    const double s = std::sin(position);
    x = doubleToIntSaturated(std::trunc(startX + (static_cast<double>(endX) - startX) * s));
    y = doubleToIntSaturated(std::trunc(startY + (static_cast<double>(endY) - startY) * s));
    return true;
}
