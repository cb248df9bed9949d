// The device's position. A desktop has no location service: its provider reports the services
// disabled and its managers never deliver a position. Tests put a scripted provider in place.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

struct LocationFix {
    double latitude = 0, longitude = 0;  // degrees
    double altitude = 0;                 // metres
    double course = -1;                  // degrees; negative when not known
    double speed = -1;                   // metres per second; negative when not known
    int64_t timestampMicros = 0;         // when it was measured, on the wall clock
};

// Receives the positions of a manager it started, on the main thread between ticks.
class LocationReceiver {
public:
    virtual ~LocationReceiver() = default;
    virtual void didUpdateToLocation(const LocationFix& fix) = 0;
};

// One user's position updates.
class LocationManager {
public:
    virtual ~LocationManager() = default;
    virtual void setDesiredAccuracy(double metres) = 0;
    virtual void setDistanceFilter(double metres) = 0;
    // Positions go to the receiver from now until stopUpdating; the receiver must outlive it.
    virtual void startUpdating(LocationReceiver* receiver) = 0;
    virtual void stopUpdating() = 0;
};

class LocationProvider {
public:
    virtual ~LocationProvider() = default;
    virtual bool servicesEnabled() = 0;
    virtual std::unique_ptr<LocationManager> makeManager() = 0;
};

// A machine without a location service.
class NoLocationProvider : public LocationProvider {
public:
    bool servicesEnabled() override { return false; }
    std::unique_ptr<LocationManager> makeManager() override;
};

// The provider the engine uses.
LocationProvider& locationProvider();
// Puts a provider in place of the machine's (null restores it); answers the one in place before,
// null for the machine's. It stays its owner's and must outlive the managers it made.
LocationProvider* setLocationProvider(LocationProvider* provider);

}  // namespace platform
