#include "CRunLoopParts.h"

#include "CRun.h"
#include "CRunApp.h"

void CRunLoopParts::executeSysEvents(CRun& run) {
    if (run.rhApp != nullptr) run.rhApp->sysEvents.executeAll(&run);
}
