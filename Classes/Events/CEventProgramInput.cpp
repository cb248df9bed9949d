#include "CEventProgram.h"
#include "CRun.h"

void CEventProgram::onMouseButton(int32_t tapCount) {
    if (rhPtr == nullptr || rhPtr->rh2PauseCompteur != 0 || !bReady) return;
    rhPtr->rh4TimeOut = 0;
    rh2CurrentClick = tapCount == 2 ? 256 : 0;
    // The click conditions of the keyboard-and-mouse object and of the objects under the mouse are
    // evaluated here once the event engine evaluates conditions.
}
