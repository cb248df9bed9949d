/*
 * Turns a count of microseconds since the epoch into whole seconds and calendar fields, for the
 * system's clock and for one set by hand. The shared conversions in WallClock rest on two virtual
 * calls, microsSinceEpoch() and localTime(), and both clocks fill their result through fieldsOf().
 * Callers reach the current clock through wallClock(), which setWallClock() can redirect.
 */
#include "WallClock.h"

#include <chrono>
#include <ctime>
#include <limits>

namespace platform {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

WallClock* gInstalled = nullptr;

// Writes to out only after the year check, so a failed conversion leaves it untouched. A negative
// tm_isdst, meaning unknown, counts as no daylight saving.
bool fieldsOf(const std::tm& tm, int32_t offset, LocalTime& out) {
    // tm_year counts from 1900 and stays well inside 32 bits for any time_t gmtime accepts here.
    if (tm.tm_year > std::numeric_limits<int32_t>::max() - 1900) return false;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.weekday = tm.tm_wday;
    out.yearDay = tm.tm_yday;
    out.utcOffsetSeconds = offset;
    out.daylightSaving = tm.tm_isdst > 0;
    return true;
}

}  // namespace

int64_t WallClock::secondsSinceEpoch() {
    int64_t micros = microsSinceEpoch();
    int64_t seconds = micros / kMicrosPerSecond;
    // Division truncates toward zero, so a negative remainder needs one step down: -1500000 gives
    // -1 with remainder -500000, hence -2.
    if (micros % kMicrosPerSecond < 0) seconds--;
    return seconds;
}

LocalTime WallClock::localNow() {
    LocalTime out;
    if (!localTime(secondsSinceEpoch(), out)) return LocalTime{};
    return out;
}

int64_t SystemWallClock::microsSinceEpoch() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool SystemWallClock::localTime(int64_t seconds, LocalTime& out) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return false;
    long offset = tm.tm_gmtoff;
    if (offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max()) offset = 0;
    return fieldsOf(tm, static_cast<int32_t>(offset), out);
}

void ManualWallClock::setSeconds(int64_t seconds) {
    // On overflow the builtin stores the wrapped product, which is replaced by the limit on the
    // side of the sign.
    if (__builtin_mul_overflow(seconds, kMicrosPerSecond, &micros))
        micros = seconds < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

bool ManualWallClock::localTime(int64_t seconds, LocalTime& out) {
    int64_t local = 0;
    // The offset is added first and the sum read as if it were UTC: second 0 with an offset of
    // 3600 gives 01:00 on 1 January 1970.
    if (__builtin_add_overflow(seconds, static_cast<int64_t>(utcOffset), &local)) return false;
    std::time_t t = static_cast<std::time_t>(local);
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) return false;
    tm.tm_isdst = 0;
    return fieldsOf(tm, utcOffset, out);
}

WallClock& wallClock() {
    static SystemWallClock system;
    return gInstalled != nullptr ? *gInstalled : system;
}

WallClock* setWallClock(WallClock* clock) {
    // Handing the returned pointer back in a later call restores the earlier clock, so
    // replacements can be nested.
    WallClock* previous = gInstalled;
    gInstalled = clock;
    return previous;
}

}  // namespace platform
