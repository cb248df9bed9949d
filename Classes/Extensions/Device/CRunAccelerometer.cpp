/*
 * Starts the application's acceleration readings when the object is created and ends them when it
 * is destroyed; expressions read the values straight from the application. The orientation is
 * polled in handleRunObject(), which pushes an event when it differs from the last one seen.
 */
#include "Device/CRunAccelerometer.h"

#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DeviceInfo.h"
#include "DumpSink.h"

bool CRunAccelerometer::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app != nullptr) app->startAccelerometer();
    orientationCount = -1;
    // The starting orientation is the baseline, so it raises no event itself.
    oldOrientation = platform::deviceOrientation();
    return true;
}

int32_t CRunAccelerometer::handleRunObject() {
    const int32_t now = platform::deviceOrientation();
    if (now != oldOrientation) {
        oldOrientation = now;
        if (ho != nullptr) {
            // Stored before the push, so condition() already has the count of this change to hand
            // to eventHoldsNow().
            orientationCount = ho->getEventCount();
            ho->pushEvent(CND_ORIENTATIONCHANGED, 0);
        }
    }
    return 0;
}

void CRunAccelerometer::destroyRunObject(bool) {
    if (app != nullptr) app->endAccelerometer();
    // Cleared so that a second call does not end the readings twice.
    app = nullptr;
}

bool CRunAccelerometer::condition(int32_t num, CCndExtension*) {
    return num == CND_ORIENTATIONCHANGED && ho != nullptr && ho->eventHoldsNow(orientationCount);
}

CValue* CRunAccelerometer::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    CRunApp* a = ho != nullptr ? ho->getApplication() : nullptr;
    if (num == 9) return rh->getTempValue(platform::deviceOrientation());
    // Guards the index into the nine values below: 4 gives filteredAccY, while 10 or -1 gives 0.0.
    if (a == nullptr || num < 0 || num > 8) return rh->getTempDouble(0.0);
    const double values[] = {a->accX,         a->accY,         a->accZ,         a->filteredAccX, a->filteredAccY,
                             a->filteredAccZ, a->instantAccX,  a->instantAccY,  a->instantAccZ};
    return rh->getTempDouble(values[num]);
}

void CRunAccelerometer::dumpFields(DumpSink& sink) {
    sink.integer("orientation", oldOrientation);
    sink.integer("orientationCount", orientationCount);
}
