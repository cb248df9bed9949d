#include "Accelerometer.h"

#include <cmath>

namespace platform {

Accelerometer& Accelerometer::device() {
    static StillAccelerometer still;
    return still;
}

void StillAccelerometer::setUpdateInterval(double seconds) {
    // Bounded to a reading per millisecond at most and one a day at least.
    if (!(seconds >= 0.001)) seconds = 0.001;
    if (seconds > 86400.0) seconds = 86400.0;
    interval = seconds;
    scheduled = false;
}

void StillAccelerometer::setReceiver(AccelerometerReceiver r) {
    receiver = std::move(r);
    scheduled = false;
}

void StillAccelerometer::fire(int64_t nowMicros) {
    if (!receiver) return;
    if (!scheduled) {
        timer.schedule(nowMicros, static_cast<int64_t>(std::llround(interval * 1000000.0)));
        scheduled = true;
        return;
    }
    if (timer.fire(nowMicros)) {
        // The receiver may change the accelerometer: call a copy.
        AccelerometerReceiver r = receiver;
        r(0.0, 0.0, -1.0);
    }
}

}  // namespace platform
