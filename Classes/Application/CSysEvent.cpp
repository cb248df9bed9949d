#include "CSysEvent.h"

#include "CEventProgram.h"
#include "CRun.h"
#include "CRunApp.h"

void CSysEventClick::execute(CRun* rhPtr) {
    if (rhPtr != nullptr && rhPtr->rhApp != nullptr && rhPtr->rhApp->events != nullptr)
        rhPtr->rhApp->events->onMouseButton(clicks);
}

void CSysEventQueue::executeAll(CRun* rhPtr) {
    // An event may queue another while it runs: those run in the same pass.
    for (int32_t i = 0; i < list.size(); i++)
        if (CSysEvent* e = list.get(i)) e->execute(rhPtr);
    list.clearRelease();
}
