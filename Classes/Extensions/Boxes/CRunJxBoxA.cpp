/*
 * Turns the application's mouse-down state into presses, clicks and releases, then settles where
 * the box stands. handleRunObject compares that state with oldKMouse and calls the handlers on a
 * change; they set look flags in rData.dwFlags, store the event count and push events, which
 * condition later checks against the stored counts. Highlighting, docking and following come
 * afterwards, so they work from the flags the handlers left. createRunObject seeds the mouse state
 * and the counts that this comparison starts from.
 */
#include "Boxes/CRunJxBoxA.h"

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CRunApp.h"
#include "CRunFrame.h"

using jxbox::wrapAdd;

bool CRunJxBoxA::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) {
    CRunJxBox::createRunObject(file, cob, version);
    rClickCount = rLeftClickCount = -1;
    // A touch begun before the box existed neither presses nor clicks it.
    oldKMouse = touchBeforeBox = mouseDown();
    return false;
}

bool CRunJxBoxA::mouseDown() const { return rh != nullptr && rh->rhApp != nullptr && rh->rhApp->bMouseDown; }

void CRunJxBoxA::askRedraw() {
    if (ho != nullptr) ho->redraw();
}

int32_t CRunJxBoxA::handleRunObject() {
    if (ho == nullptr || rh == nullptr) return 0;
    const bool down = mouseDown();
    // Only a change of state calls the handlers, so holding the pointer down presses the box once,
    // not on each pass.
    if (down != oldKMouse) {
        oldKMouse = down;
        if (down) {
            mousePressed();
        } else {
            if (!touchBeforeBox) mouseClicked();
            mouseReleased();
        }
        touchBeforeBox = false;
    }
    const int32_t x0 = ho->getX(), y0 = ho->getY();
    int32_t x = x0, y = y0, r = 0;
    JxBoxFrameData* list = frameData();
    const uint32_t flags = rData.dwFlags;
    if (list != nullptr && (flags & (FLAG_BUTTON | FLAG_HYPERLINK)) != 0 && isEnabled()) {
        r = 1;
        // Sets the highlight again in the same pass when mouseReleased has just cleared it and the
        // pointer is still over the box.
        setFlags(FLAG_OVER, pointerOver());
    }
    if ((dwRtFlags & DOCKED) != 0 && (flags & FLAG_FOLLOWS) == 0) {
        const CRunFrame* frame = rh->rhFrame;
        const CRunApp* app = rh->rhApp;
        const int32_t leX = frame != nullptr ? frame->leX : 0, leY = frame != nullptr ? frame->leY : 0;
        const int32_t cx = app != nullptr ? app->gaCxWin : 0, cy = app != nullptr ? app->gaCyWin : 0;
        // Right after left and bottom after top, so that they win.
        if ((dwRtFlags & DOCK_LEFT) != 0) x = leX;
        // With leX 100, a window 640 wide and a box 50 wide, x becomes 100 + 640 - 50 = 690.
        if ((dwRtFlags & DOCK_RIGHT) != 0) x = wrapAdd(wrapAdd(leX, cx), -ho->getWidth());
        if ((dwRtFlags & DOCK_TOP) != 0) y = leY;
        if ((dwRtFlags & DOCK_BOTTOM) != 0) y = wrapAdd(wrapAdd(leY, cy), -ho->getHeight());
    }
    // Docking is skipped for a following box, so x and y come from one source only. Without a
    // container followPlace leaves them untouched and the box stays put.
    if ((flags & FLAG_FOLLOWS) != 0 && list != nullptr) list->followPlace(this, x, y);
    if (x != x0 || y != y0) {
        ho->setX(x);
        ho->setY(y);
        r = 1;
    }
    return r;
}

void CRunJxBoxA::mousePressed() {
    if (!isEnabled() || !pointerOver()) return;
    if ((rData.dwFlags & FLAG_BUTTON) != 0) {
        setFlags(FLAG_PRESSED, true);
        if ((rData.dwFlags & FLAG_TOGGLE) != 0) setFlags(FLAG_CHECKED, (rData.dwFlags & FLAG_CHECKED) == 0);
    }
    if ((rData.dwFlags & FLAG_HYPERLINK) != 0) setFlags(FLAG_OVER, true);
    // Stored before the push, so that the condition holds while the event count is still this one.
    rLeftClickCount = ho->getEventCount();
    ho->pushEvent(CND_LEFTCLICK, ho->getEventParam());
    askRedraw();
}

void CRunJxBoxA::mouseClicked() {
    if (!isEnabled() || !pointerOver()) return;
    rClickCount = ho->getEventCount();
    ho->pushEvent(CND_ISCLICKED, ho->getEventParam());
}

void CRunJxBoxA::mouseReleased() {
    if (setFlags(FLAG_PRESSED | FLAG_OVER, false)) askRedraw();
}

bool CRunJxBoxA::condition(int32_t num, CCndExtension*) {
    if (ho == nullptr) return false;
    const bool raised = (ho->hoFlags & CObject::HOF_TRUEEVENT) != 0;
    switch (num) {
        // True when the event itself is being raised, or when tested later under the same event
        // count as the click; -1 means no click is remembered.
        case CND_ISCLICKED: return raised || (rClickCount != -1 && rClickCount == ho->getEventCount());
        case CND_ISENABLED: return isEnabled();
        case CND_ISCHECKED: return (rData.dwFlags & FLAG_CHECKED) != 0;
        case CND_LEFTCLICK: return raised || (rLeftClickCount != -1 && rLeftClickCount == ho->getEventCount());
        case CND_MOUSEOVER: return pointerOver();
        case CND_ISIMAGESHOWN: return (rData.dwFlags & FLAG_IMAGE_HIDDEN) == 0;
        case CND_ISDOCKED: return (dwRtFlags & DOCKED) != 0;
        default: return false;
    }
}

void CRunJxBoxA::action(int32_t num, CActExtension* act) {
    if (num == ACT_RESET_CLICK) {
        rClickCount = -1;
        return;
    }
    CRunJxBox::action(num, act);
}
