/*
 * Reads the steady clock, which wall-clock changes do not move, and sleeps away what remains until
 * a deadline; a past deadline returns at once.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace platform {

int64_t MonotonicClock::nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MonotonicClock::waitUntil(int64_t micros) {
    int64_t now = nowMicros();
    if (micros > now) std::this_thread::sleep_for(std::chrono::microseconds(micros - now));
}

}  // namespace platform
