/*
 * Default steps that pass the run's input, view and ad requests on to the application. Those that
 * go through an optional pointer test it first, so a run without that part turns the call into
 * nothing.
 */
#include "CRunLoopParts.h"

#include "CIAdViewController.h"
#include "CJoystick.h"
#include "CJoystickAcc.h"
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

// Returns false and leaves value untouched when there is no joystick; otherwise only the low eight
// bits of its state are kept.
bool CRunLoopParts::getJoystick(CRunApp& root, uint8_t& value) {
    if (!root.touchJoystick) return false;
    value = static_cast<uint8_t>(root.touchJoystick->getJoystick());
    return true;
}

bool CRunLoopParts::getJoystickAcc(CRunApp& root, uint8_t& value) {
    if (!root.joystickAcc) return false;
    value = static_cast<uint8_t>(root.joystickAcc->getJoystick());
    return true;
}

void CRunLoopParts::createJoystick(CRunApp& root, bool create, int32_t flags) { root.createJoystick(create, flags); }

void CRunLoopParts::createJoystickAcc(CRunApp& root, bool create) { root.createJoystickAcc(create); }
