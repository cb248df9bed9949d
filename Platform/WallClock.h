// The date and the time of day, beside the monotonic clock of the tick: time since the epoch and the
// local time zone's fields. The engine reads the process's wall clock, the system's unless a test
// (or a deterministic run) put a manual one in its place.
#pragma once

#include <cstdint>

namespace platform {

// A moment in the local time zone.
struct LocalTime {
    int32_t year = 1970;
    int32_t month = 1;   // 1 to 12
    int32_t day = 1;     // 1 to 31
    int32_t hour = 0, minute = 0, second = 0;
    int32_t weekday = 4;  // 0 Sunday to 6 Saturday
    int32_t yearDay = 0;  // 0 to 365
    int32_t utcOffsetSeconds = 0;  // east of UTC
    bool daylightSaving = false;
};

class WallClock {
public:
    virtual ~WallClock() = default;
    // Microseconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t microsSinceEpoch() = 0;
    // The local fields of a second since the epoch; false (and out untouched) when the second is
    // beyond what the calendar holds.
    virtual bool localTime(int64_t seconds, LocalTime& out) = 0;

    // Whole seconds since the epoch, rounded down (a moment before the epoch is negative).
    int64_t secondsSinceEpoch();
    // The local fields of now; the epoch's when now cannot be converted.
    LocalTime localNow();
};

// The system's clock and time zone (the TZ variable, else the system's zone).
class SystemWallClock : public WallClock {
public:
    int64_t microsSinceEpoch() override;
    bool localTime(int64_t seconds, LocalTime& out) override;
};

// A clock that shows what it is set to, in a zone of a fixed offset without daylight saving.
class ManualWallClock : public WallClock {
public:
    explicit ManualWallClock(int64_t seconds = 0, int32_t utcOffsetSeconds = 0) : utcOffset(utcOffsetSeconds) {
        setSeconds(seconds);
    }
    int64_t microsSinceEpoch() override { return micros; }
    bool localTime(int64_t seconds, LocalTime& out) override;
    // Seconds beyond what microseconds hold stop at the limit.
    void setSeconds(int64_t seconds);

    int64_t micros = 0;
    int32_t utcOffset = 0;
};

// The wall clock the engine reads.
WallClock& wallClock();
// Puts a clock in place of the system's (null restores it); answers the one that was in place, null
// for the system's. The clock set stays its owner's and must outlive its use.
WallClock* setWallClock(WallClock* clock);

}  // namespace platform
