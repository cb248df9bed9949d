/*
 * Shows the time as a dial, as digital text or as a calendar date, and pushes events when the wall
 * clock's fields change. createRunObject reads the settings and records the current time;
 * handleRunObject then compares each pass with the one before and asks for a redraw, and
 * displayRunObject renders the kind chosen by sType. The stopwatch and the countdown share
 * stopTimer: for the first it is the moment of stopping, for the second the moment of running out.
 * drawAnalog also stores the centre and hand ends that the coordinate expressions report, so those
 * values date from the last drawing.
 */
#include "Data/CRunjxclock.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CCreateObjectInfo.h"
#include "CExtension.h"
#include "CFile.h"
#include "CFont.h"
#include "CFontInfo.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "CValue.h"
#include "Helpers.h"
#include "PlatformFont.h"
#include "StringUtilities.h"

namespace {

// Indexed by sCalendarFormat when the calendar type is 2. formatDate checks the index against a
// literal 7, so a longer or shorter table needs that check changed too.
const char16_t* const kCalendarFormats[7] = {u"dd/MM/yy", u"d MMMM yyyy", u"d MMMM, yyyy", u"MMMM d, yyyy",
                                             u"dd-MMM-yy", u"MMMM, yy", u"MMM-yy"};
const char16_t* const kRoman[12] = {u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX", u"X", u"XI", u"XII"};

// A double truncated toward zero into 32 bits, saturated.
int32_t truncated(double v) {
    // NaN is the one value that differs from itself. It is answered with 0 here because it would
    // pass both range tests below and reach a cast that is undefined for it.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

platform::LocalTime localAt(double seconds) {
    platform::LocalTime t;
    // Floor, unlike a plain cast, also takes a moment before the epoch to the second that contains
    // it: -0.5 becomes -1, not 0.
    platform::wallClock().localTime(static_cast<int64_t>(std::floor(seconds)), t);
    return t;
}

// Joins the parts with colons, each padded to at least two digits: {9, 5} gives "09:05". A part of
// three digits is kept whole.
std::u16string twoDigits(std::initializer_list<int32_t> parts) {
    std::string out;
    char buffer[16];
    for (int32_t p : parts) {
        std::snprintf(buffer, sizeof buffer, "%02d", p);
        if (!out.empty()) out += ':';
        out += buffer;
    }
    return asciiToText(out);
}

}  // namespace

CRunjxclock::CRunjxclock() = default;
CRunjxclock::~CRunjxclock() = default;

double CRunjxclock::now() { return static_cast<double>(platform::wallClock().microsSinceEpoch()) / 1e6; }

// The data block has no field names, so the order and width of the reads are its layout; adding,
// dropping or moving one shifts every later field. With a null file the members keep their
// defaults and the size and countdown are zero.
bool CRunjxclock::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    int32_t width = 0, height = 0, hours = 0, minutes = 0, seconds = 0;
    std::unique_ptr<CFontInfo> font;
    if (file != nullptr) {
        width = file->readAShort();
        height = file->readAShort();
        file->skipBytes(64);
        sType = file->readAShort();
        sClockMode = file->readAShort();
        sClockBorder = file->readAShort() != 0;
        sAnalogClockLines = file->readAShort() != 0;
        sAnalogClockMarkerType = file->readAShort();
        font = file->readLogFont();
        crFont = static_cast<int32_t>(file->readAColor());
        file->skipBytes(40);
        sAnalogClockSeconds = file->readAShort() != 0;
        crAnalogClockSeconds = static_cast<int32_t>(file->readAColor());
        sAnalogClockMinutes = file->readAShort() != 0;
        crAnalogClockMinutes = static_cast<int32_t>(file->readAColor());
        sAnalogClockHours = file->readAShort() != 0;
        crAnalogClockHours = static_cast<int32_t>(file->readAColor());
        sDigitalClockType = file->readAShort();
        sCalendarType = file->readAShort();
        sCalendarFormat = file->readAShort();
        file->skipBytes(40);
        hours = file->readAShort();
        minutes = file->readAShort();
        seconds = file->readAShort();
        sMinWidth = file->readAShort();
        sMinHeight = file->readAShort();
    }
    // Covers both a null file and a font read that gave nothing, since the lines below dereference
    // the pointer.
    if (!font) font = std::make_unique<CFontInfo>();
    // A face of height 8 other than SYSTEM, compared without regard to case, is replaced by height
    // 13 and weight 700. This must come before the CFont is made from the description.
    if (font->lfHeight == 8 && toUpperText(font->lfFaceName) != u"SYSTEM") {
        font->lfHeight = 13;
        font->lfWeight = 700;
    }
    hFont = CFont::createFromFontInfo(*font);
    if (ho != nullptr) {
        ho->placeAtCreation(cob);
        ho->hoImgXSpot = ho->hoImgYSpot = 0;
        ho->setWidth(width);
        ho->setHeight(height);
    }
    // The countdown's length in seconds: 1 hour, 2 minutes and 3 seconds give 3723. It stays at
    // that value until startCountdown sets an end moment.
    countdownStart = hours * 3600.0 + minutes * 60.0 + seconds;
    textSurface = CTextSurface::initWidthWidth(width, height);
    // Gives the first handleRunObject pass a real time to compare with. Against the zero defaults,
    // a calendar would push a new day at once, since no day of the month is 0.
    storePrevious(platform::wallClock().localNow());
    return true;
}

void CRunjxclock::storePrevious(const platform::LocalTime& t) {
    prevSecond = t.second;
    prevMinute = t.minute;
    prevHour = t.hour;
    prevDay = t.day;
    prevMonth = t.month;
    prevYear = t.year;
}

void CRunjxclock::destroyRunObject(bool) {
    textSurface.reset();
    hFont.reset();
    startTimer.reset();
    stopTimer.reset();
}

// ---- Stopwatch and countdown

double CRunjxclock::chronoTimeInterval() const {
    // A stopwatch that was never started, or was reset, reads 0. Once stopped, it measures to the
    // stop moment, so the value no longer grows.
    if (!startTimer) return 0;
    return (stopTimer ? *stopTimer : now()) - *startTimer;
}

double CRunjxclock::currentCountdown() {
    // No end moment means the countdown is not running, and countdownStart is then the time left.
    if (!stopTimer) return countdownStart;
    const double left = *stopTimer - now();
    if (left < 0) {
        // Running out clears the end moment and the stored length together, so later calls take
        // the first return and keep answering 0 instead of a growing negative time.
        stopTimer.reset();
        countdownStart = 0;
        return 0;
    }
    return left;
}

void CRunjxclock::resetChrono() {
    startTimer.reset();
    stopTimer.reset();
}

void CRunjxclock::startChrono() {
    // Moves the start so that the time already measured is kept and the pause is left out. Started
    // at 100, stopped at 130 and started again at 200, the start becomes 170 and the interval is
    // still 30. The interval must be read before stopTimer is cleared, or the pause would be
    // counted.
    startTimer = startTimer ? now() - chronoTimeInterval() : now();
    stopTimer.reset();
}

void CRunjxclock::stopChrono() {
    // Only the first stop counts; a second one does not lengthen the measured time.
    if (!stopTimer) stopTimer = now();
}

void CRunjxclock::setCountdown(int32_t milliseconds) {
    // Must come first: stopCountdown writes the time left into countdownStart, which would
    // overwrite the new length. Afterwards the countdown stands still at that length until
    // startCountdown is called.
    stopCountdown();
    countdownStart = milliseconds / 1000.0;
}

void CRunjxclock::startCountdown() {
    // Starting a countdown that is already running keeps its end moment instead of granting the
    // full length again.
    if (!stopTimer) stopTimer = now() + countdownStart;
}

void CRunjxclock::stopCountdown() {
    // Saves the time left as the new length, so a later start resumes from there. It has to
    // precede the reset, because without an end moment currentCountdown returns the old
    // countdownStart.
    countdownStart = currentCountdown();
    stopTimer.reset();
}

CRunjxclock::Hms CRunjxclock::shownTime(bool twelveHours) {
    if (sClockMode == MODE_TIME) {
        const platform::LocalTime t = platform::wallClock().localNow();
        // On twelve hours, noon and midnight both give hour 0, and 13 gives 1. twelveHours matters
        // only in this mode.
        return {twelveHours && t.hour >= 12 ? t.hour - 12 : t.hour, t.minute, t.second};
    }
    // A mode that is neither time nor countdown is read as the stopwatch.
    const double T = sClockMode == MODE_COUNTDOWN ? currentCountdown() : chronoTimeInterval();
    // Each part is taken from what the larger ones leave: 3725 seconds give 1 hour, then 125 / 60
    // = 2 minutes, then 5 seconds.
    const int32_t H = truncated(T / 3600);
    const int32_t minutes = truncated((T - 3600.0 * H) / 60);
    const int32_t seconds = truncated(T - 3600.0 * H - 60.0 * minutes);
    return {H >= 12 ? H - 12 : H, minutes, seconds};
}

// ---- Events

void CRunjxclock::push(int32_t event) {
    if (ho == nullptr || rh == nullptr) return;
    // Remembers the event count at the push, which condition later hands to eventHoldsNow to tell
    // whether the pushed event still applies.
    sEventCount = rh->rh4EventCount;
    pushedAny = true;
    ho->pushEvent(event, ho->getEventParam());
}

// Answers REFLAG_DISPLAY when the picture must be redrawn, otherwise 0. The first pass after
// creation asks for it through sDisplay, whatever the time.
int32_t CRunjxclock::handleRunObject() {
    int32_t answer = 0;
    if (sDisplay) {
        sDisplay = false;
        answer = REFLAG_DISPLAY;
    }
    // Read once, so that all comparisons and the stored previous values belong to the same moment;
    // a second reading could fall in the next second and lose a change.
    const platform::LocalTime t = platform::wallClock().localNow();
    if (sType == TYPE_CALENDAR) {
        // The tests are nested: the month is compared only on a new day, and the year only in a
        // new month. The analog and digital kinds treat second, minute and hour the same way.
        if (t.day != prevDay) {
            push(4);
            if (t.month != prevMonth) {
                push(5);
                if (t.year != prevYear) push(6);
            }
            answer = REFLAG_DISPLAY;
        }
    } else if (sType == TYPE_ANALOG || sType == TYPE_DIGITAL || sType == TYPE_NONE) {
        if (t.second != prevSecond) {
            push(1);
            if (t.minute != prevMinute) {
                push(2);
                if (t.hour != prevHour) push(3);
            }
            answer = REFLAG_DISPLAY;
        }
    }
    storePrevious(t);
    return answer;
}

bool CRunjxclock::condition(int32_t num, CCndExtension* cnd) {
    switch (num) {
        // Compared in milliseconds. The saturating conversion holds the value at 2147483647,
        // reached after about 24.8 days, where a plain cast would be undefined.
        case 0: return cnd != nullptr && cnd->compareTime(rh, 0, truncated(chronoTimeInterval() * 1000));
        case 1: case 2: case 3: case 4: case 5: case 6:
            // The six share one test: a pushed new minute holds when only a new second was pushed.
            return ho != nullptr &&
                   ((ho->hoFlags & CObject::HOF_TRUEEVENT) != 0 || (pushedAny && ho->eventHoldsNow(sEventCount)));
        case 7: return cnd != nullptr && cnd->compareTime(rh, 0, truncated(currentCountdown() * 1000));
        case 8: return sVisible;
        default: return false;
    }
}

void CRunjxclock::action(int32_t num, CActExtension* act) {
    if (act == nullptr || ho == nullptr) return;
    // Evaluates the parameter only when called, so actions without a number do not ask for one.
    auto number = [&] { return act->getParamExpression(rh, 0); };
    auto inRange = [&](int32_t lo, int32_t hi) {
        const int32_t v = number();
        // The shown time is always the wall clock's: a value in range only asks for a redraw.
        if (v >= lo && v <= hi) ho->redraw();
    };
    switch (num) {
        case 0: inRange(0, 99); break;
        case 1: inRange(0, 59); break;
        case 2: inRange(0, 59); break;
        case 3: inRange(0, 23); break;
        case 4: inRange(0, 6); break;
        case 5: inRange(1, 31); break;
        case 6: inRange(1, 12); break;
        case 7: inRange(1980, 2099); break;
        case 8: resetChrono(); break;
        case 9: startChrono(); break;
        case 10: stopChrono(); break;
        case 11:
            // The redraw is requested only when visibility really changes; showing a visible clock
            // does nothing.
            if (!sVisible) sVisible = true, ho->redraw();
            break;
        case 12:
            if (sVisible) sVisible = false, ho->redraw();
            break;
        case 13: {
            bool placed = false;
            // The position arrives in one 32-bit value, x in the low half and y in the high half:
            // 0x00640032 means x 50 and y 100. The flag placed tells whether there is a position
            // at all.
            const uint32_t packed = act->getParamPosition(rh, 0, &placed);
            if (!placed) break;
            ho->setPosition(static_cast<int32_t>(packed & 0xFFFF), static_cast<int32_t>(packed >> 16));
            ho->redraw();
            break;
        }
        case 14:
            setCountdown(act->getParamTime(rh, 0));
            ho->redraw();
            break;
        case 15: startCountdown(); break;
        case 16: stopCountdown(); break;
        case 17: ho->setX(number()), ho->redraw(); break;
        case 18: ho->setY(number()), ho->redraw(); break;
        case 19: ho->setWidth(number()), ho->redraw(); break;
        case 20: ho->setHeight(number()), ho->redraw(); break;
        default: break;
    }
}

CValue* CRunjxclock::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr || num < 0 || num > 21) return nullptr;
    const bool analog = sType == TYPE_ANALOG;
    const platform::LocalTime t = platform::wallClock().localNow();
    int32_t v = 0;
    switch (num) {
        case 0: {
            const double s = now();
            // Hundredths of the running second, from 0 to 99, found from what is left until the
            // next whole second: at 10.25 there are 75 hundredths left, and 99 - 75 gives 24.
            v = 99 - truncated((std::ceil(s) - s) * 100);
            break;
        }
        case 1: v = t.second; break;
        case 2: v = t.minute; break;
        case 3: v = t.hour; break;
        case 4: v = t.weekday; break;  // 0 Sunday: the calendar's weekday less one
        case 5: v = t.day; break;
        case 6: v = t.month; break;
        case 7: {
            const double n = now();
            v = startTimer ? localAt(n + (n - *startTimer)).year : t.year;
            break;
        }
        case 8: v = truncated(chronoTimeInterval() * 100); break;
        // The stored points are relative to the window, so its offset is added back. They are
        // written by drawAnalog alone, and a hand that is switched off keeps its earlier point.
        case 9: v = analog ? sCenterX + rh->rhWindowX : 0; break;
        case 10: v = analog ? sCenterY + rh->rhWindowY : 0; break;
        case 11: v = analog ? sHourX + rh->rhWindowX : 0; break;
        case 12: v = analog ? sHourY + rh->rhWindowY : 0; break;
        case 13: v = analog ? sMinuteX + rh->rhWindowX : 0; break;
        case 14: v = analog ? sMinuteY + rh->rhWindowY : 0; break;
        case 15: v = analog ? sSecondX + rh->rhWindowX : 0; break;
        case 16: v = analog ? sSecondY + rh->rhWindowY : 0; break;
        case 17: v = truncated(currentCountdown() * 100); break;
        case 18: v = ho->getX(); break;
        case 19: v = ho->getY(); break;
        case 20: v = ho->getWidth(); break;
        case 21: v = ho->getHeight(); break;
        default: break;
    }
    return rh->getTempValue(v);
}

// ---- Texts

const std::u16string& CRunjxclock::digitalText() {
    // Types 0 and 1 use twelve hours; types 0 and 2 leave out the seconds. The cached parts start
    // at -1, which no clock reading has, so the first call builds the text.
    const bool twelve = sDigitalClockType == 0 || sDigitalClockType == 1;
    const Hms hms = shownTime(twelve);
    if (hms.hour != tmpHour || hms.minute != tmpMinute || hms.second != tmpSecond) {
        tmpHour = hms.hour;
        tmpMinute = hms.minute;
        tmpSecond = hms.second;
        switch (sDigitalClockType) {
            case 0: case 2: tmpString = twoDigits({hms.hour, hms.minute}); break;
            case 1: case 3: tmpString = twoDigits({hms.hour, hms.minute, hms.second}); break;
            default: tmpString.clear(); break;
        }
    }
    return tmpString;
}

// Types 0 and 1 take the short and long style of the default locale, and type 2 takes a pattern
// from kCalendarFormats. With other types or format numbers no formatter is made, and the result
// is empty.
std::u16string CRunjxclock::formatDate(int32_t year, int32_t month, int32_t day, int16_t calendarType, int16_t calendarFormat) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format;
    if (calendarType == 0)
        format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale::getDefault()));
    else if (calendarType == 1)
        format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, icu::Locale::getDefault()));
    else if (calendarType == 2 && calendarFormat >= 0 && calendarFormat < 7)
        format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(kCalendarFormats[calendarFormat]), status);
    if (!format || U_FAILURE(status)) return {};
    // The day is the wall clock's local one: formatted at its noon in a zone of its own, so that no
    // zone of the formatter moves it.
    icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), status);
    // A new calendar holds the current moment; clearing it keeps leftover fields such as
    // milliseconds out of the date.
    calendar.clear();
    // ICU counts months from 0, so March, 3 on the wall clock, is passed as 2.
    calendar.set(year, month - 1, day, 12, 0, 0);
    const UDate date = calendar.getTime(status);
    if (U_FAILURE(status)) return {};
    format->setTimeZone(*icu::TimeZone::getGMT());
    icu::UnicodeString out;
    format->format(date, out);
    // Built from pointer and length, because ICU does not promise a terminating zero behind
    // getBuffer.
    return std::u16string(out.getBuffer(), static_cast<size_t>(out.length()));
}

const std::u16string& CRunjxclock::calendarText() {
    const platform::LocalTime t = platform::wallClock().localNow();
    // The date is formatted again only when the day, month or year differs from the cached one.
    // The cached day starts at 0, which forces the first build.
    if (t.day != tmpDay || t.month != tmpMonth || t.year != tmpYear) {
        tmpDay = t.day;
        tmpMonth = t.month;
        tmpYear = t.year;
        tmpString = formatDate(t.year, t.month, t.day, sCalendarType, sCalendarFormat);
    }
    return tmpString;
}

// ---- Drawing

CTextSurface& CRunjxclock::surface() {
    const int32_t w = ho != nullptr ? ho->hoImgWidth : 1, h = ho != nullptr ? ho->hoImgHeight : 1;
    // Sizes are brought into 1 to MAX_SIZE before the comparison, so an object of zero width is
    // compared as one pixel wide.
    const int32_t cw = clampInt(w, 1, CBitmap::MAX_SIZE), ch = clampInt(h, 1, CBitmap::MAX_SIZE);
    // A resized object gets a surface of its size, its text set anew and centred in it.
    if (!textSurface || textSurface->width != cw || textSurface->height != ch) textSurface = CTextSurface::initWidthWidth(w, h);
    return *textSurface;
}

void CRunjxclock::drawText(CRenderer* renderer, std::u16string_view text, int32_t x, int32_t y) {
    CTextSurface& s = surface();
    s.setText(text, CServices::DT_CENTER | CServices::DT_VCENTER, crFont, hFont.get());
    s.draw(renderer, x, y, 0, 0);
}

void CRunjxclock::displayRunObject(CRenderer* renderer) {
    if (renderer == nullptr || ho == nullptr || rh == nullptr || !sVisible) return;
    // Both coordinates are relative to the window from here on, and the drawing methods expect
    // them so.
    const int32_t x = windowRelative(ho->hoX, rh->rhWindowX), y = windowRelative(ho->hoY, rh->rhWindowY);
    switch (sType) {
        case TYPE_ANALOG: drawAnalog(renderer, x, y); break;
        case TYPE_DIGITAL: drawText(renderer, digitalText(), x, y); break;
        case TYPE_CALENDAR: drawText(renderer, calendarText(), x, y); break;
        default: break;
    }
}

void CRunjxclock::drawAnalog(CRenderer* renderer, int32_t x, int32_t y) {
    // The dial asks for twelve hours, so 15:00 puts the hour hand where 3:00 does.
    const Hms hms = shownTime(true);
    int32_t left = x, top = y, right = x + ho->hoImgWidth, bottom = y + ho->hoImgHeight;
    // Leaves half a label's room on each side. An object of 200 by 100 with minimum sizes 20 and
    // 10 keeps an area of 180 by 90, which gives a radius of 90 / 2 - 1 = 44.
    if (sAnalogClockMarkerType != MARKER_NONE) {
        left += sMinWidth / 2;
        right -= sMinWidth / 2;
        top += sMinHeight / 2;
        bottom -= sMinHeight / 2;
    }
    const int32_t cx = left + (right - left) / 2, cy = top + (bottom - top) / 2;
    const int32_t r = std::min(right - left, bottom - top) / 2 - 1;
    sCenterX = static_cast<int16_t>(cx);
    sCenterY = static_cast<int16_t>(cy);
    CTextSurface& s = surface();
    // The surface carries only the labels and must be emptied before they are drawn; hands and
    // hour lines go straight to the renderer.
    s.manualClear(crFont);
    auto hand = [&](double angle, double length, int32_t thickness, int32_t color, int16_t& ex, int16_t& ey) {
        const int32_t hx = cx + truncated(std::cos(angle) * length), hy = cy + truncated(std::sin(angle) * length);
        ex = static_cast<int16_t>(hx);
        ey = static_cast<int16_t>(hy);
        renderer->renderLineWithXA(cx, cy, hx, hy, color, thickness);
    };
    // Angles are in radians: 0.523 is about a twelfth of a turn, and subtracting 1.57 makes 0
    // point up, as y grows downward. The minutes move the hand between hours: 3:30 gives 3.5 *
    // 0.523 - 1.57, about 0.26, a little below the horizontal.
    if (sAnalogClockHours) hand((hms.hour + hms.minute / 60.0) * 0.523 - 1.57, r / 1.5, 2, crAnalogClockHours, sHourX, sHourY);
    // One minute is about a sixtieth of a turn, 0.104, so minute 15 gives -0.01 and points almost
    // exactly right.
    if (sAnalogClockMinutes) hand(hms.minute * 0.104 - 1.57, r, 2, crAnalogClockMinutes, sMinuteX, sMinuteY);
    if (sAnalogClockSeconds) hand(hms.second * 0.104 - 1.57, r, 1, crAnalogClockSeconds, sSecondX, sSecondY);
    if (sAnalogClockLines)
        for (int k = 1; k <= 12; k++) {
            // Each hour line covers the outer tenth of the radius.
            const double a = k * 0.523 - 1.57;
            renderer->renderLineWithXA(cx + truncated(std::cos(a) * r * 0.9), cy + truncated(std::sin(a) * r * 0.9),
                                       cx + truncated(std::cos(a) * r), cy + truncated(std::sin(a) * r), crFont, 2);
        }
    if (sAnalogClockMarkerType == MARKER_NONE) return;
    platform::Font* font = hFont ? hFont->createFont() : nullptr;
    for (int k = 1; k <= 12; k++) {
        // A marker type other than numbers or none gives Roman numerals; k runs from 1, the table
        // from 0.
        const std::u16string label = sAnalogClockMarkerType == MARKER_NUMBERS ? CServices::intToString(k, 0) : std::u16string(kRoman[k - 1]);
        int32_t w = 0, h = 0;
        if (font != nullptr) {
            TextLayout layout;
            CServices::layoutText(label, *font, 4096, 4096, layout);
            w = layout.lines.empty() ? 0 : static_cast<int32_t>(std::ceil(layout.lines[0].width));
            h = static_cast<int32_t>(std::ceil(layout.height()));
        }
        const double a = k * 0.523 - 1.57;
        // Subtracting x and y turns window coordinates into surface coordinates, since the surface
        // itself is drawn at x, y below.
        const int32_t px = cx + truncated(std::cos(a) * r) - x, py = cy + truncated(std::sin(a) * r) - y;
        int32_t lx = px, ly = py;
        // Shifts each label by its own size so that it lies outside the circle: right-hand labels
        // start at the point, left-hand ones end there, and 12 and 6 are centred above and below
        // it.
        switch (k) {
            case 1: case 2: lx = px, ly = py - h; break;
            case 3: lx = px + 2, ly = py - h / 2; break;
            case 4: case 5: lx = px, ly = py; break;
            case 6: lx = px - w / 2, ly = py + 1; break;
            case 7: case 8: lx = px - w, ly = py; break;
            case 9: lx = px - 2 - w, ly = py - h / 2; break;
            case 10: case 11: lx = px - w, ly = py - h; break;
            default: lx = px - w / 2, ly = py - 1 - h; break;
        }
        s.manualDrawText(label, 0, CRect{lx, ly, lx + w + 1, ly + h + 1}, crFont, hFont.get());
    }
    // The labels must all be drawn before the upload, and the upload must precede the draw that
    // shows them.
    s.manualUploadTexture();
    s.draw(renderer, x, y, 0, 0);
}
