// The clock object ("jxclock"): the time of day, a stopwatch or a countdown on an analog dial or as
// digital text, or today's date as calendar text, with events when the second, minute or hour (or
// the day, month or year) changes. Times come from the wall clock (platform::wallClock()); the
// stopwatch and the countdown are held as moments of it, so they run on while the frame is paused.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CRunExtension.h"
#include "WallClock.h"

class CFont;
class CTextSurface;

class CRunjxclock : public CRunExtension {
public:
    enum : int16_t { TYPE_ANALOG = 0, TYPE_DIGITAL = 1, TYPE_NONE = 2, TYPE_CALENDAR = 3 };
    enum : int16_t { MODE_TIME = 0, MODE_COUNTDOWN = 2 };
    static constexpr int16_t MARKER_NUMBERS = 0, MARKER_NONE = 2;

    CRunjxclock();
    ~CRunjxclock() override;

    int32_t getNumberOfConditions() override { return 9; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;

    // Seconds since the epoch, now, from the wall clock.
    static double now();
    // The stopwatch's elapsed seconds; the countdown's remaining seconds (ending it when past).
    double chronoTimeInterval() const;
    double currentCountdown();
    // Actions 8 to 10 and 14 to 16.
    void resetChrono();
    void startChrono();
    void stopChrono();
    void setCountdown(int32_t milliseconds);
    void startCountdown();
    void stopCountdown();

    // The text the digital kind shows now (rebuilt only when a part changed).
    const std::u16string& digitalText();
    // The text the calendar kind shows now.
    const std::u16string& calendarText();
    // The date of the day in the calendar type's style or the fixed format; "" for a type or format
    // outside their ranges.
    static std::u16string formatDate(int32_t year, int32_t month, int32_t day, int16_t calendarType, int16_t calendarFormat);

    // From the data block.
    int16_t sType = TYPE_ANALOG, sClockMode = MODE_TIME;
    bool sClockBorder = false, sAnalogClockLines = false;
    int16_t sAnalogClockMarkerType = MARKER_NUMBERS;
    int32_t crFont = 0;
    bool sAnalogClockSeconds = false, sAnalogClockMinutes = false, sAnalogClockHours = false;
    int32_t crAnalogClockSeconds = 0, crAnalogClockMinutes = 0, crAnalogClockHours = 0;
    int16_t sDigitalClockType = 0, sCalendarType = 0, sCalendarFormat = 0;
    int16_t sMinWidth = 0, sMinHeight = 0;

    bool sVisible = true;
    bool sDisplay = true;
    std::optional<double> startTimer, stopTimer;  // seconds since the epoch
    double countdownStart = 0;
    int32_t sEventCount = 0;
    bool pushedAny = false;  // sEventCount holds a push
    int16_t sCenterX = 0, sCenterY = 0, sHourX = 0, sHourY = 0, sMinuteX = 0, sMinuteY = 0, sSecondX = 0, sSecondY = 0;
    std::unique_ptr<CTextSurface> textSurface;
    int32_t prevSecond = 0, prevMinute = 0, prevHour = 0, prevDay = 0, prevMonth = 0, prevYear = 0;
    std::u16string tmpString;
    int32_t tmpSecond = -1, tmpMinute = -1, tmpHour = -1, tmpDay = 0, tmpMonth = 0, tmpYear = 0;

private:
    struct Hms {
        int32_t hour = 0, minute = 0, second = 0;
    };
    // The hours, minutes and seconds shown: of the time of day (on 12 hours when asked) or of the
    // stopwatch or countdown.
    Hms shownTime(bool twelveHours);
    // The surface of the object's size, made anew when the object was resized.
    CTextSurface& surface();
    void push(int32_t event);
    void storePrevious(const platform::LocalTime& t);
    void drawAnalog(CRenderer* renderer, int32_t x, int32_t y);
    void drawText(CRenderer* renderer, std::u16string_view text, int32_t x, int32_t y);

    std::unique_ptr<CFont> hFont;
};
