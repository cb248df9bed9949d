// The location object ("Location"): the device's position from the platform's location service,
// with a distance filter and a desired accuracy from its data block, and an event for each new
// position. A desktop has no location service: the object then reports it disabled, stores what
// its actions set and starts nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "CRunExtension.h"
#include "LocationProvider.h"

class CRunLocation : public CRunExtension, public platform::LocationReceiver {
public:
    enum : int32_t { CND_ENABLED = 0, CND_NEWLOCATION = 1 };
    enum : int32_t { ACT_RESTART = 0, ACT_DISTANCE = 1, ACT_ACCURACY = 2 };

    int32_t getNumberOfConditions() override { return 2; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    void didUpdateToLocation(const platform::LocationFix& fix) override;

    int32_t newLocationCount = -1;
    int32_t distance = 0;
    int32_t accuracy = 0;
    double altitude = 0, latitude = 0, longitude = 0, course = 0, speed = 0;
    bool bEnabled = false;
    int32_t deltaTime = 0;
    std::unique_ptr<platform::LocationManager> locationManager;
};
