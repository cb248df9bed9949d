// The wall clock: a manual clock's local fields for its fixed offset, the system's in the process's
// time zone, and the seam that shows the engine another clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "Support/ScopedWallClock.h"
#include "WallClock.h"

namespace {

using platform::LocalTime;

// Filled by position in the tables below, so the order of the fields matters. Month and day count
// from 1, weekday from 0 for Sunday (the epoch, a Thursday, is 4), and yearDay from 0, so 29
// February is 59.
struct Expected {
    int32_t year, month, day, hour, minute, second, weekday, yearDay;
};

// Uses EXPECT rather than ASSERT so that one wrong field doesn't hide the others. The offset and
// the daylight saving flag are left to the callers.
void expectFields(const LocalTime& t, const Expected& e) {
    EXPECT_EQ(t.year, e.year);
    EXPECT_EQ(t.month, e.month);
    EXPECT_EQ(t.day, e.day);
    EXPECT_EQ(t.hour, e.hour);
    EXPECT_EQ(t.minute, e.minute);
    EXPECT_EQ(t.second, e.second);
    EXPECT_EQ(t.weekday, e.weekday);
    EXPECT_EQ(t.yearDay, e.yearDay);
}

TEST(WallClock, AManualClocksFieldsFollowItsOffset) {
    struct Case {
        const char* name;
        int64_t seconds;
        int32_t offset;
        Expected fields;
    };
    // 1735689000 is 23:50 UTC on 31 December 2024. Adding 5:30 gives 05:20 on 1 January 2025;
    // taking off 8 hours gives 15:50 on the 31st, whose yearDay is 365 because 2024 is a leap
    // year.
    const Case cases[] = {
        {"the epoch", 0, 0, {1970, 1, 1, 0, 0, 0, 4, 0}},
        {"a leap day", 1709208000, 0, {2024, 2, 29, 12, 0, 0, 4, 59}},
        {"before the epoch", -1, 0, {1969, 12, 31, 23, 59, 59, 3, 364}},
        {"east across midnight", 1735689000, 5 * 3600 + 1800, {2025, 1, 1, 5, 20, 0, 3, 0}},
        {"west across the year", 1735689000, -8 * 3600, {2024, 12, 31, 15, 50, 0, 2, 365}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualWallClock clock(c.seconds, c.offset);
        EXPECT_EQ(clock.secondsSinceEpoch(), c.seconds);
        LocalTime t = clock.localNow();
        expectFields(t, c.fields);
        EXPECT_EQ(t.utcOffsetSeconds, c.offset);
        EXPECT_FALSE(t.daylightSaving);
    }
}

TEST(WallClock, MomentsBeyondTheCalendarAreRefused) {
    platform::ManualWallClock clock(0, 3600);
    LocalTime t;
    t.year = 77;
    // Adding the offset of 3600 would pass the top of int64_t, here and with only 10 seconds to
    // spare on the next line.
    EXPECT_FALSE(clock.localTime(std::numeric_limits<int64_t>::max(), t));
    EXPECT_FALSE(clock.localTime(std::numeric_limits<int64_t>::max() - 10, t));
    EXPECT_EQ(t.year, 77) << "left untouched";
    // Seconds beyond microseconds stop at the limit, and still round down.
    clock.setSeconds(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(clock.microsSinceEpoch(), std::numeric_limits<int64_t>::min());
    EXPECT_LT(clock.secondsSinceEpoch(), 0);
    // One microsecond before the epoch belongs to second -1; division that truncates would give 0.
    clock.micros = -1;
    EXPECT_EQ(clock.secondsSinceEpoch(), -1);
}

// Sets the process's time zone for the life of the object.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        // Copied into a string, since the setenv below may invalidate the pointer getenv returned.
        if (const char* tz = std::getenv("TZ")) previous = tz;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        // An unset TZ is put back as unset, because an empty one means UTC rather than the
        // system's default zone.
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous;
};

TEST(WallClock, TheSystemClockReadsTheEpochAndTheProcesssZone) {
    platform::SystemWallClock clock;
    // std::time reads a coarse clock that can trail the precise one by a tick, so the bounds are read from
    // the precise clock too.
    auto now = [] {
        using namespace std::chrono;
        return floor<seconds>(system_clock::now()).time_since_epoch().count();
    };
    // Readings on both sides bracket the clock's own, so the test holds even when a second ticks
    // over in between.
    int64_t before = now();
    int64_t seconds = clock.secondsSinceEpoch();
    int64_t after = now();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    {
        ScopedZone zone("UTC0");
        LocalTime t;
        ASSERT_TRUE(clock.localTime(1709208000, t));
        expectFields(t, {2024, 2, 29, 12, 0, 0, 4, 59});
        EXPECT_EQ(t.utcOffsetSeconds, 0);
    }
    {
        // POSIX zone strings count westward, so -5:30 means 5:30 east of UTC; the part in angle
        // brackets is only the zone's abbreviation.
        ScopedZone zone("<+0530>-5:30");
        LocalTime t;
        ASSERT_TRUE(clock.localTime(1735689000, t));
        expectFields(t, {2025, 1, 1, 5, 20, 0, 3, 0});
        EXPECT_EQ(t.utcOffsetSeconds, 5 * 3600 + 1800);
    }
}

TEST(WallClock, TheSeamShowsTheEngineAnotherClockUntilItIsRestored) {
    platform::WallClock* system = &platform::wallClock();
    // Declared outside the block so that it outlives the scope that shows it.
    platform::ManualWallClock manual(1234567890);
    {
        ScopedWallClock shown(&manual);
        EXPECT_EQ(&platform::wallClock(), &manual);
        EXPECT_EQ(platform::wallClock().secondsSinceEpoch(), 1234567890);
        // The seam hands out this same object, so a change made after it was installed is seen at
        // once.
        manual.setSeconds(42);
        EXPECT_EQ(platform::wallClock().secondsSinceEpoch(), 42);
    }
    EXPECT_EQ(&platform::wallClock(), system);
}

}  // namespace
