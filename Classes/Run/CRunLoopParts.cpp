#include "CRunLoopParts.h"

#include "CIAdViewController.h"
#include "CRun.h"
#include "CRunApp.h"

void CRunLoopParts::executeSysEvents(CRun& run) {
    if (run.rhApp != nullptr) run.rhApp->sysEvents.executeAll(&run);
}

void CRunLoopParts::setMultipleTouch(CRun& run, bool on) {
    if (run.rhApp != nullptr && run.rhApp->host != nullptr) run.rhApp->host->setMultiTouch(on);
}

void CRunLoopParts::setAdAuthorised(CRun& run, bool allowed) {
    if (run.rhApp != nullptr && run.rhApp->iAdViewController != nullptr)
        run.rhApp->iAdViewController->setAdAuthorised(allowed);
}
