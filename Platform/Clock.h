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

// A repeating timer on a clock: fires every interval from its start while it is scheduled. The
// interval is a fraction (micros / parts), so a rate that does not divide a second keeps its exact
// period over many ticks.
struct RepeatingTimer {
    int64_t start = 0;
    int64_t micros = 1, parts = 1;
    int64_t count = 0;  // intervals elapsed
    int64_t next = 0;
    void schedule(int64_t now, int64_t intervalMicros, int64_t intervalParts = 1) {
        start = now;
        micros = intervalMicros > 0 ? intervalMicros : 1;
        parts = intervalParts > 0 ? intervalParts : 1;
        count = 0;
        next = at(1);
    }
    // True once per elapsed interval; a late timer does not fire again to catch up.
    bool fire(int64_t now) {
        if (now < next) return false;
        int64_t elapsed = (now - start) * parts / micros;
        count = elapsed > count ? elapsed : count + 1;
        next = at(count + 1);
        return true;
    }

private:
    int64_t at(int64_t n) const { return start + n * micros / parts; }
};

}  // namespace platform
