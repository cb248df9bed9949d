/*
 * Holds one process-wide provider pointer, where null stands for a built-in provider whose
 * managers ignore what they are told. Callers so get a usable object without testing for null.
 * Nothing locks the pointer, so swaps and reads belong on one thread.
 */
#include "LocationProvider.h"

namespace platform {

namespace {

class IdleManager : public LocationManager {
public:
    void setDesiredAccuracy(double) override {}
    void setDistanceFilter(double) override {}
    void startUpdating(LocationReceiver*) override {}
    void stopUpdating() override {}
};

LocationProvider* installedProvider = nullptr;

}  // namespace

std::unique_ptr<LocationManager> NoLocationProvider::makeManager() { return std::make_unique<IdleManager>(); }

LocationProvider& locationProvider() {
    // Made at the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static NoLocationProvider none;
    return installedProvider != nullptr ? *installedProvider : none;
}

LocationProvider* setLocationProvider(LocationProvider* provider) {
    LocationProvider* previous = installedProvider;
    installedProvider = provider;
    return previous;
}

}  // namespace platform
