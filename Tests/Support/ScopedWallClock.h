// Shows the engine a test's wall clock for the life of the object, then the one shown before.
#pragma once

#include "WallClock.h"

class ScopedWallClock {
public:
    explicit ScopedWallClock(platform::WallClock* clock) : previous(platform::setWallClock(clock)) {}
    ~ScopedWallClock() { platform::setWallClock(previous); }
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

private:
    platform::WallClock* previous;
};
