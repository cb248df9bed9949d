/*
 * Runs the platform's location service for one object and keeps the latest fix for the game to
 * read. Creation takes a distance filter and an accuracy from the data block, hands them to a new
 * manager and starts updates. Each fix arrives through didUpdateToLocation, which stores it and
 * pushes the new-location event; conditions and expressions then read the stored fields. bEnabled
 * is set once updates have been asked for, and the actions and the destruction use the manager
 * only while it is set.
 */
#include "Device/CRunLocation.h"

#include <cmath>

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "WallClock.h"

namespace {

// A field of the block; 0 when the block ends before it.
int32_t blockInt(CFile* file) {
    if (file == nullptr || !file->has(4)) return 0;
    return file->readAInt();
}

}  // namespace

bool CRunLocation::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // The block holds the distance first, then the accuracy, so the two reads must keep this
    // order.
    distance = blockInt(file);
    accuracy = blockInt(file);
    platform::LocationProvider& provider = platform::locationProvider();
    locationManager = provider.makeManager();
    if (locationManager != nullptr && provider.servicesEnabled()) {
        bEnabled = true;
        // Both settings go in before updates start, so they already apply to the first fix.
        locationManager->setDesiredAccuracy(static_cast<double>(accuracy));
        locationManager->setDistanceFilter(static_cast<double>(distance));
        locationManager->startUpdating(this);
    }
    return true;
}

void CRunLocation::destroyRunObject(bool) {
    // The manager holds this object as its receiver, so updates stop before it is released.
    if (bEnabled && locationManager != nullptr) locationManager->stopUpdating();
    locationManager.reset();
    bEnabled = false;
}

void CRunLocation::didUpdateToLocation(const platform::LocationFix& fix) {
    altitude = fix.altitude;
    latitude = fix.latitude;
    longitude = fix.longitude;
    course = fix.course;
    speed = fix.speed;
    if (ho != nullptr) {
        // The count is saved before the push, as condition 1 compares it with the current one.
        newLocationCount = ho->getEventCount();
        ho->pushEvent(CND_NEWLOCATION, 0);
    }
    // The age in whole seconds (toward zero), as milliseconds: 0 or negative.
    const double seconds = static_cast<double>(fix.timestampMicros - platform::wallClock().microsSinceEpoch()) / 1e6;
    // A fix taken 2.7 seconds ago gives -2.7, cut to -2, so -2000; one under a second old gives 0.
    deltaTime = doubleToIntSaturated(std::trunc(seconds) * 1000.0);
}

bool CRunLocation::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_ENABLED: return bEnabled;
        case CND_NEWLOCATION: return ho != nullptr && ho->eventHoldsNow(newLocationCount);
        default: return false;
    }
}

void CRunLocation::action(int32_t num, CActExtension* act) {
    if (act == nullptr) return;
    const bool live = bEnabled && locationManager != nullptr;
    switch (num) {
        case ACT_RESTART:
            // Without services at creation there is nothing to restart: this action does not ask
            // for them again.
            if (live) {
                locationManager->stopUpdating();
                locationManager->startUpdating(this);
            }
            break;
        case ACT_DISTANCE: {
            distance = act->getParamExpression(rh, 0);
            // Zero or a negative distance is stored, and expression 6 returns it, but the manager
            // keeps the filter it had.
            if (distance > 0 && live) locationManager->setDistanceFilter(static_cast<double>(distance));
            break;
        }
        case ACT_ACCURACY: {
            const int32_t a = act->getParamExpression(rh, 0);
            // A value outside 0 to 4 changes neither the field nor the manager.
            if (a < 0 || a > 4) break;
            accuracy = a;
            if (live) locationManager->setDesiredAccuracy(static_cast<double>(accuracy));
            break;
        }
        default: break;
    }
}

CValue* CRunLocation::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        case 0: return rh->getTempDouble(latitude);
        case 1: return rh->getTempDouble(longitude);
        case 2: return rh->getTempDouble(altitude);
        case 3: return rh->getTempDouble(course);
        case 4: return rh->getTempDouble(speed);
        case 5: return rh->getTempValue(deltaTime);
        case 6: return rh->getTempValue(distance);
        case 7: return rh->getTempValue(accuracy);
        default: return nullptr;
    }
}

void CRunLocation::dumpFields(DumpSink& sink) {
    sink.boolean("enabled", bEnabled);
    sink.real("latitude", latitude);
    sink.real("longitude", longitude);
    sink.integer("distance", distance);
    sink.integer("accuracy", accuracy);
}
