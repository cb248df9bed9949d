/*
 * Turns the application's touch calls into ten numbered slots that a game can test and read. A
 * touch takes a slot when it begins, is found again by its identifier when it moves or ends, and
 * frees the slot at the end while its positions stay readable. Each step updates the slot, saves
 * the current event count, then generates the events, because the conditions compare that saved
 * count. Slots hold positions relative to the view; the position expressions add the window's
 * scroll and take off the parent's offset. handleRunObject runs down the counters that mark a slot
 * as just begun or just ended.
 */
#include "Device/CRunMultipleTouch.h"

#include <cmath>
#include <numbers>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DumpSink.h"

namespace {

// Cuts toward zero: 12.9 gives 12 and -0.5 gives 0.
int32_t viewInt(double v) { return doubleToIntSaturated(std::trunc(v)); }

bool inRange(int32_t slot) { return slot >= 0 && slot < CRunMultipleTouch::SLOTS; }

// a + b - c in 32 bits, wrapping as the engine's arithmetic does.
int32_t wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

bool CRunMultipleTouch::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    touches.fill(std::nullopt);
    // -1 marks a slot that has had no touch since creation; origins and drags start at 0 instead.
    touchesX.fill(-1);
    touchesY.fill(-1);
    startX.fill(0);
    startY.fill(0);
    dragX.fill(0);
    dragY.fill(0);
    touchesNew.fill(0);
    touchesEnd.fill(0);
    newTouchCount = endTouchCount = movedTouchCount = -1;
    lastTouch = lastNewTouch = lastEndTouch = -1;
    app = ho != nullptr ? ho->getApplication() : nullptr;
    // The application has one receiver, so the object created last takes the place of an earlier
    // one.
    if (app != nullptr) app->touches = this;
    return true;
}

void CRunMultipleTouch::destroyRunObject(bool) {
    // Another object of the kind may have registered since: its registration stays.
    if (app != nullptr && app->touches == this) app->touches = nullptr;
    app = nullptr;
}

int32_t CRunMultipleTouch::handleRunObject() {
    for (int32_t i = 0; i < SLOTS; i++) {
        // Both counters are set to 2 by a touch event, so a slot passes the test in condition
        // until this method has run twice: 2, then 1, then 0.
        if (touchesNew[i] > 0) touchesNew[i]--;
        if (touchesEnd[i] > 0) touchesEnd[i]--;
    }
    return 0;
}

int32_t CRunMultipleTouch::eventCount() const { return ho != nullptr ? ho->getEventCount() : 0; }

int32_t CRunMultipleTouch::slotOf(int64_t identifier) const {
    // A free slot is an empty optional, which equals no identifier, so it cannot be found by
    // mistake.
    for (int32_t i = 0; i < SLOTS; i++)
        if (touches[i] == identifier) return i;
    return -1;
}

int32_t CRunMultipleTouch::touchCount() const {
    int32_t n = 0;
    for (const auto& t : touches) n += t.has_value() ? 1 : 0;
    return n;
}

// Picks the lowest slot that is free or already holds this identifier. The result is true even
// when nothing is recorded.
bool CRunMultipleTouch::touchBegan(const CTouch& touch) {
    int32_t slot = -1;
    for (int32_t i = 0; i < SLOTS && slot < 0; i++)
        if (!touches[i] || touches[i] == touch.identifier) slot = i;
    // Either all ten slots are taken, or the chosen slot already holds this touch; in both cases
    // no event is raised and the origin stays.
    if (slot < 0 || touches[slot]) return true;
    touches[slot] = touch.identifier;
    const int32_t x = viewInt(touch.x), y = viewInt(touch.y);
    // Position, origin and drag start at the same point, so the drag of a new touch is 0 until it
    // moves.
    touchesX[slot] = startX[slot] = dragX[slot] = x;
    touchesY[slot] = startY[slot] = dragY[slot] = y;
    touchesNew[slot] = 2;
    lastTouch = lastNewTouch = slot;
    newTouchCount = eventCount();
    if (ho != nullptr) {
        ho->generateEvent(CND_NEWTOUCH, 0);
        ho->generateEvent(CND_ANYNEW, 0);
    }
    return true;
}

void CRunMultipleTouch::touchMoved(const CTouch& touch) {
    const int32_t slot = slotOf(touch.identifier);
    // A touch that got no slot, such as an eleventh one, is ignored here and in touchEnded.
    if (slot < 0) return;
    // The origin is left alone, so the drag expressions measure from where the touch began or from
    // where an action put the origin.
    touchesX[slot] = dragX[slot] = viewInt(touch.x);
    touchesY[slot] = dragY[slot] = viewInt(touch.y);
    lastTouch = slot;
    movedTouchCount = eventCount();
    if (ho != nullptr) ho->generateEvent(CND_MOVED, 0);
}

// Shared by touchEnded and resetTouches. The slot is freed before the events go out, so during
// them CND_ACTIVE is false for it and touchCount leaves it out.
void CRunMultipleTouch::endSlot(int32_t slot) {
    touches[slot].reset();
    touchesEnd[slot] = 2;
    lastTouch = lastEndTouch = slot;
    endTouchCount = eventCount();
    if (ho != nullptr) {
        ho->generateEvent(CND_ENDTOUCH, 0);
        ho->generateEvent(CND_ANYEND, 0);
    }
}

void CRunMultipleTouch::touchEnded(const CTouch& touch) {
    const int32_t slot = slotOf(touch.identifier);
    if (slot < 0) return;
    // The last position is stored first, so that the events raised by endSlot already see it.
    touchesX[slot] = dragX[slot] = viewInt(touch.x);
    touchesY[slot] = dragY[slot] = viewInt(touch.y);
    endSlot(slot);
}

// Each held touch ends at its last known position and raises its own pair of end events.
void CRunMultipleTouch::resetTouches() {
    for (int32_t i = 0; i < SLOTS; i++)
        if (touches[i]) endSlot(i);
}

bool CRunMultipleTouch::condition(int32_t num, CCndExtension* cnd) {
    if (ho == nullptr) return false;
    // A condition called without its parameters tests slot 0.
    auto slotParam = [&] { return cnd != nullptr ? cnd->getParamExpression(rh, 0) : 0; };
    switch (num) {
        case CND_NEWTOUCH:
        case CND_ENDTOUCH: {
            const int32_t slot = slotParam();
            if (slot >= SLOTS) return false;
            const auto& countdown = num == CND_NEWTOUCH ? touchesNew : touchesEnd;
            // A negative slot stands for any slot and skips the counter. For a given slot, the
            // counter tells whether it was the one that changed, since the event count is shared
            // by all slots.
            if (slot >= 0 && countdown[slot] == 0) return false;
            return ho->eventHoldsNow(num == CND_NEWTOUCH ? newTouchCount : endTouchCount);
        }
        case CND_ANYNEW: return ho->eventHoldsNow(newTouchCount);
        case CND_ANYEND: return ho->eventHoldsNow(endTouchCount);
        case CND_MOVED: {
            const int32_t slot = slotParam();
            // One move count serves all slots, so lastTouch tells which slot the move belongs to.
            if (slot >= 0 && slot != lastTouch) return false;
            return ho->eventHoldsNow(movedTouchCount);
        }
        case CND_ACTIVE: {
            const int32_t slot = slotParam();
            return inRange(slot) && touches[slot].has_value();
        }
        default: return false;
    }
}

void CRunMultipleTouch::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr || (num != ACT_SETORIGINX && num != ACT_SETORIGINY)) return;
    const int32_t slot = act->getParamExpression(rh, 0);
    const int32_t v = act->getParamExpression(rh, 1);
    if (!inRange(slot)) return;
    // The value is a position in the scrolled frame, stored relative to the view: 500 with the
    // window at 120 becomes 380. Expression 6 adds the window position back.
    if (num == ACT_SETORIGINX)
        startX[slot] = wrapped(static_cast<int64_t>(v) - rh->rhWindowX);
    else
        startY[slot] = wrapped(static_cast<int64_t>(v) - rh->rhWindowY);
}

// The difference of two 32-bit values may need 33 bits, so it is taken in 64 and narrowed only by
// the caller.
int64_t CRunMultipleTouch::dragDX(int32_t slot) const { return static_cast<int64_t>(dragX[slot]) - startX[slot]; }
int64_t CRunMultipleTouch::dragDY(int32_t slot) const { return static_cast<int64_t>(dragY[slot]) - startY[slot]; }

int32_t CRunMultipleTouch::dragAngle(int32_t slot) const {
    // The vertical drag is negated because y grows downward, so angles run counterclockwise from
    // the right. A drag straight up by 50 gives 90; straight down gives -90, which becomes 270
    // below. No drag at all gives 0.
    double degrees = std::atan2(static_cast<double>(-dragDY(slot)), static_cast<double>(dragDX(slot))) * 180.0 /
                     std::numbers::pi;
    if (degrees < 0) degrees += 360.0;
    return doubleToIntSaturated(std::trunc(degrees));
}

int32_t CRunMultipleTouch::dragDistance(int32_t slot) const {
    // Doubles keep the squares from overflowing. A drag of 10 by 10 has length 14.14 and returns
    // 14.
    const double dx = static_cast<double>(dragDX(slot)), dy = static_cast<double>(dragDY(slot));
    return doubleToIntSaturated(std::trunc(std::sqrt(dx * dx + dy * dy)));
}

CValue* CRunMultipleTouch::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        // Expressions 0, 1, 4 and 5 take no slot, so they are answered before the parameter is
        // read.
        case 0: return rh->getTempValue(touchCount());
        case 1: return rh->getTempValue(lastTouch);
        case 4: return rh->getTempValue(lastNewTouch);
        case 5: return rh->getTempValue(lastEndTouch);
        default: break;
    }
    if (num < 2 || num > 11) return nullptr;
    CValue* p = ho != nullptr ? ho->getExpParam() : nullptr;
    const int32_t slot = p != nullptr ? p->getInt() : -1;
    // A missing parameter or a slot outside 0 to 9 gives -1, which for the position and drag
    // expressions can also be a real value.
    if (!inRange(slot)) return rh->getTempValue(-1);
    const int64_t parentX = app != nullptr ? app->parentX : 0, parentY = app != nullptr ? app->parentY : 0;
    switch (num) {
        // View to frame: a touch at 50 with the window at 200 and a parent offset of 10 gives 240.
        case 2: return rh->getTempValue(wrapped(static_cast<int64_t>(touchesX[slot]) + rh->rhWindowX - parentX));
        case 3: return rh->getTempValue(wrapped(static_cast<int64_t>(touchesY[slot]) + rh->rhWindowY - parentY));
        case 6: return rh->getTempValue(wrapped(static_cast<int64_t>(startX[slot]) + rh->rhWindowX - parentX));
        case 7: return rh->getTempValue(wrapped(static_cast<int64_t>(startY[slot]) + rh->rhWindowY - parentY));
        case 8: return rh->getTempValue(wrapped(dragDX(slot)));
        case 9: return rh->getTempValue(wrapped(dragDY(slot)));
        case 10: return rh->getTempValue(dragAngle(slot));
        default: return rh->getTempValue(dragDistance(slot));
    }
}

void CRunMultipleTouch::dumpFields(DumpSink& sink) {
    sink.integer("touches", touchCount());
    sink.integer("lastTouch", lastTouch);
    sink.openList("slots");
    // Free slots are written too, with their last position, so the place in the list is the slot
    // number.
    for (int32_t i = 0; i < SLOTS; i++) {
        sink.openObject("");
        sink.boolean("down", touches[i].has_value());
        sink.integer("x", touchesX[i]);
        sink.integer("y", touchesY[i]);
        sink.close();
    }
    sink.close();
}
