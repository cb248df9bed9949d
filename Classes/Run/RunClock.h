// The clock of the frame run: absolute milliseconds. The system clock reads the monotonic clock;
// the manual clock moves only when told to, for deterministic runs.
#pragma once

#include <chrono>

class RunClock {
public:
    virtual ~RunClock() = default;
    virtual double milliseconds() = 0;
};

class SystemRunClock : public RunClock {
public:
    double milliseconds() override {
        auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double, std::milli>(now).count();
    }
};

class ManualRunClock : public RunClock {
public:
    explicit ManualRunClock(double start = 0) : now(start) {}
    double milliseconds() override { return now; }
    void advance(double ms) { now += ms; }

    double now;
};
