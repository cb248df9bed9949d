// The device's accelerometer. A desktop is a device lying still, face up: at the asked interval it
// reports (0, 0, -1) g, so nothing tilts. Readings go to one receiver, on the main thread, when the
// run view's timers are fired.
#pragma once

#include <cstdint>
#include <functional>

#include "Clock.h"

namespace platform {

// One reading in g: x to the right, y up, z out of the screen.
using AccelerometerReceiver = std::function<void(double x, double y, double z)>;

class Accelerometer {
public:
    virtual ~Accelerometer() = default;
    // Seconds between readings.
    virtual void setUpdateInterval(double seconds) = 0;
    virtual double updateInterval() const = 0;
    // The one receiver of readings; an empty function stops the delivery.
    virtual void setReceiver(AccelerometerReceiver receiver) = 0;
    virtual bool hasReceiver() const = 0;
    // Delivers the readings due at the time.
    virtual void fire(int64_t nowMicros) {}

    // The accelerometer of this machine, shared by every application of the process.
    static Accelerometer& device();
};

// A device lying still: every reading is (0, 0, -1), one per interval from the first call of fire
// after the receiver or the interval was set.
class StillAccelerometer : public Accelerometer {
public:
    void setUpdateInterval(double seconds) override;
    double updateInterval() const override { return interval; }
    void setReceiver(AccelerometerReceiver r) override;
    bool hasReceiver() const override { return static_cast<bool>(receiver); }
    void fire(int64_t nowMicros) override;

private:
    double interval = 1.0;
    AccelerometerReceiver receiver;
    RepeatingTimer timer;
    bool scheduled = false;
};

}  // namespace platform
