// Time for the tick: a monotonic clock, or a manual one that each tick advances exactly (deterministic
// runs). Times are microseconds.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMicros() = 0;
    // Returns at the time given or later (the manual clock jumps there).
    virtual void waitUntil(int64_t micros) = 0;
};

class MonotonicClock : public Clock {
public:
    int64_t nowMicros() override;
    void waitUntil(int64_t micros) override;
};

class ManualClock : public Clock {
public:
    int64_t nowMicros() override { return now; }
    void waitUntil(int64_t micros) override {
        if (micros > now) now = micros;
    }
    int64_t now = 0;
};

// A repeating timer on a clock: fires every interval from its start while it is scheduled.
struct RepeatingTimer {
    int64_t interval = 0;
    int64_t next = 0;
    void schedule(int64_t now, int64_t every) {
        interval = every > 0 ? every : 1;
        next = now + interval;
    }
    // True once per elapsed interval; a late timer does not fire twice to catch up.
    bool fire(int64_t now) {
        if (now < next) return false;
        next += interval;
        if (next <= now) next = now + interval;
        return true;
    }
};

}  // namespace platform
