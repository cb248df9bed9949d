// The clock object on a manual wall clock in UTC, en_US: the time events at a new second, day and
// year, digital texts by type and mode, the stopwatch and the countdown, the calendar's styles and
// patterns, the dial's hand ends and a resized clock drawn on the headless back end.
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include "CEventProgram.h"
#include "CTextSurface.h"
#include "CValue.h"
#include "Data/CRunjxclock.h"
#include "Display/RendererTestSupport.h"
#include "EventRecords.h"
#include "Extensions/Data/DataFrame.h"
#include "PixelReadback.h"
#include "Support/ScopedWallClock.h"
#include "Support/DrawingContext.h"

namespace datatest {
namespace {

constexpr int CLOCK_KIND = 32;
constexpr int64_t NEW_YEAR_2026 = 1767225600;  // 2026-01-01 00:00:00 UTC
constexpr int64_t DAY = 86400;

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : previous(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~ScopedLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous, status);
    }

private:
    icu::Locale previous;
};

class Clock : public ::testing::Test {
protected:
    platform::ManualWallClock wall{NEW_YEAR_2026, 0};
    ScopedWallClock shown{&wall};
    ScopedLocale locale{"en_US"};

    void at(int64_t seconds, int64_t micros = 0) { wall.micros = seconds * 1000000 + micros; }
    void later(double seconds) { wall.micros += static_cast<int64_t>(seconds * 1e6); }
};

struct ClockFrame : DataFrame {
    explicit ClockFrame(const gvdwriter::ClockBlock& c, const EventProgramWriter& events = program(), bool unicode = false)
        : DataFrame({u"jxclock"}, {{1, 0, u"Clock", gvdwriter::clockBlock(c, unicode)}}, {{{10, 1, 30, 40, 0, 0, 0}}}, events,
                    unicode) {}
    CRunjxclock* clock() const { return ext<CRunjxclock>(0); }
    int32_t value(int32_t expression) const {
        CValue* v = clock()->expression(expression);
        return v != nullptr ? v->getInt() : 0;
    }
    // The conditions the object's handling pushes, in order.
    std::vector<int32_t> pushed() {
        run->rhEvtProg->clearPushedEvents();
        clock()->handleRunObject();
        std::vector<int32_t> out;
        for (const auto& e : run->rhEvtProg->rh2PushedEvents)
            for (int n = 0; n < 9; n++)
                if (e.code == evrec::makeCode(CLOCK_KIND, -(81 + n))) out.push_back(n);
        return out;
    }
};

gvdwriter::ClockBlock digital(int16_t type, int16_t mode) {
    gvdwriter::ClockBlock c;
    c.type = 1;
    c.digitalType = type;
    c.mode = mode;
    return c;
}

TEST_F(Clock, TheBlockInBothEncodingsPlacesAndSizesTheObject) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        gvdwriter::ClockBlock c = digital(3, 2);
        c.width = 90;
        c.height = 30;
        c.countdownHours = 1;
        c.countdownMinutes = 2;
        c.countdownSeconds = 3;
        c.calendarFormat = 4;
        c.minHeight = 7;
        c.fontColour = 0x123456;
        ClockFrame f(c, program(), unicode);
        ASSERT_NE(f.clock(), nullptr);
        EXPECT_EQ(f.value(18), 30);
        EXPECT_EQ(f.value(19), 40);
        EXPECT_EQ(f.value(20), 90);
        EXPECT_EQ(f.value(21), 30);
        EXPECT_EQ(f.clock()->sClockMode, 2);
        EXPECT_EQ(f.clock()->sCalendarFormat, 4);
        EXPECT_EQ(f.clock()->sMinHeight, 7);
        EXPECT_EQ(f.clock()->crFont, 0x123456);
        EXPECT_EQ(f.value(17), 372300);  // 1 h 2 min 3 s in hundredths
    }
}

TEST_F(Clock, ANewSecondMinuteAndHourAtMidnightArePushedInOrder) {
    at(NEW_YEAR_2026 - 1);  // 23:59:59 on 31 December
    ClockFrame f(digital(3, 0));
    ASSERT_NE(f.clock(), nullptr);
    at(NEW_YEAR_2026);
    EXPECT_EQ(f.pushed(), (std::vector<int32_t>{1, 2, 3}));
    later(1);
    EXPECT_EQ(f.pushed(), (std::vector<int32_t>{1}));
    // The six conditions share one test: a new minute holds in the loop of a new second.
    EXPECT_TRUE(f.clock()->condition(2, nullptr));
    EXPECT_TRUE(f.clock()->condition(6, nullptr));
    EXPECT_EQ(f.pushed(), std::vector<int32_t>{});  // the same second
    // A hidden clock pushes still; its events hold in a later loop no more.
    f.clock()->sVisible = false;
    later(1);
    EXPECT_EQ(f.pushed(), std::vector<int32_t>{1});
    f.run->rh4EventCount++;
    EXPECT_FALSE(f.clock()->condition(1, nullptr));
    EXPECT_FALSE(f.clock()->condition(8, nullptr));
}

TEST_F(Clock, ACalendarPushesANewDayMonthAndYear) {
    gvdwriter::ClockBlock c;
    c.type = 3;
    at(NEW_YEAR_2026 - 1);
    ClockFrame f(c);
    ASSERT_NE(f.clock(), nullptr);
    later(1);
    EXPECT_EQ(f.pushed(), (std::vector<int32_t>{4, 5, 6}));
    later(DAY);
    EXPECT_EQ(f.pushed(), (std::vector<int32_t>{4}));
    later(30 * DAY);
    EXPECT_EQ(f.pushed(), (std::vector<int32_t>{4, 5}));
    later(60);
    EXPECT_EQ(f.pushed(), std::vector<int32_t>{});
}

TEST_F(Clock, PushedEventsRunTheirEventsThroughTheProgram) {
    EventProgramWriter w = program();
    for (int n = 1; n <= 3; n++)
        w.event({condition(CLOCK_KIND, -(81 + n), 1)},
                {action(-1, 5, -1, {eventparam::shortValue(50, n), integerParam(1)})});  // add 1 to global n
    at(NEW_YEAR_2026 - 1);
    ClockFrame f(digital(3, 0), w);
    ASSERT_NE(f.clock(), nullptr);
    at(NEW_YEAR_2026);
    ASSERT_TRUE(f.tick());
    EXPECT_EQ(f.global(1), 1);
    EXPECT_EQ(f.global(2), 1);
    EXPECT_EQ(f.global(3), 1);
}

TEST_F(Clock, AnEveryTickEventOnANewSecondRunsInTheLoopOfEachSecondTestedAndRaised) {
    // Pushed at each new second and true when tested in the same loop: the every-tick walk runs
    // it, and the pushed event runs it again, once each a second.
    EventProgramWriter w = program();
    w.event({everyTick(condition(CLOCK_KIND, -(81 + 1), 1))},
            {action(-1, 5, -1, {eventparam::shortValue(50, 1), integerParam(1)})});
    at(NEW_YEAR_2026);
    ClockFrame f(digital(3, 0), w);
    ASSERT_NE(f.clock(), nullptr);
    for (int t = 0; t < 300; t++) {
        wall.micros += 16667;  // 300 frames at 60 a second: a little over 5 s
        ASSERT_TRUE(f.tick());
    }
    EXPECT_EQ(f.global(1), 10);
}

TEST_F(Clock, DigitalTextsByTypeAndMode) {
    struct Case {
        int16_t type, mode;
        std::u16string text;
    };
    // 13:05:07 of the day; a stopwatch of 13 h 5 min 7 s; a countdown of 0 h 1 min 30 s not started.
    const Case cases[] = {
        {0, 0, u"01:05"},    {1, 0, u"01:05:07"}, {2, 0, u"13:05"}, {3, 0, u"13:05:07"}, {4, 0, u""},
        {3, 1, u"01:05:07"}, {2, 1, u"01:05"},    {0, 5, u"01:05"},  // stopwatch hours lose 12 on every type
        {3, 2, u"00:01:30"}, {0, 2, u"00:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.mode);
        at(NEW_YEAR_2026 + 13 * 3600 + 5 * 60 + 7);
        gvdwriter::ClockBlock block = digital(c.type, c.mode);
        block.countdownMinutes = 1;
        block.countdownSeconds = 30;
        ClockFrame f(block);
        ASSERT_NE(f.clock(), nullptr);
        if (c.mode != 0 && c.mode != 2) {
            f.clock()->startChrono();
            later(13 * 3600 + 5 * 60 + 7);
        }
        EXPECT_EQ(f.clock()->digitalText(), c.text);
        if (c.mode == 2) {
            EXPECT_EQ(f.value(17), 9000);
        }
    }
}

TEST_F(Clock, StopwatchAndCountdown) {
    ClockFrame f(digital(3, 1));
    CRunjxclock* c = f.clock();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(f.value(8), 0);
    c->startChrono();
    later(2);
    c->stopChrono();
    later(5);
    EXPECT_EQ(f.value(8), 200);
    c->startChrono();  // continues from 2 s
    later(1.5);
    EXPECT_EQ(f.value(8), 350);
    c->stopChrono();
    c->stopChrono();  // stopped already: keeps its stop
    later(1);
    EXPECT_EQ(f.value(8), 350);
    c->resetChrono();
    EXPECT_EQ(f.value(8), 0);

    c->setCountdown(10000);
    EXPECT_EQ(f.value(17), 1000);
    c->startCountdown();
    later(3);
    c->startCountdown();  // keeps the first end
    EXPECT_EQ(f.value(17), 700);
    c->stopCountdown();
    later(5);
    EXPECT_EQ(f.value(17), 700);
    c->startCountdown();  // resumes from what was left
    later(2);
    EXPECT_EQ(f.value(17), 500);
    later(10);
    EXPECT_EQ(f.value(17), 0);  // ended, and stays at 0
    later(1);
    EXPECT_EQ(f.value(17), 0);
    EXPECT_FALSE(c->stopTimer.has_value());
}

TEST_F(Clock, TimeExpressions) {
    // Thursday 5 March 2026, 14:30:09.25.
    at(NEW_YEAR_2026 + 63 * DAY + 14 * 3600 + 30 * 60 + 9, 250000);
    ClockFrame f(digital(3, 1));
    ASSERT_NE(f.clock(), nullptr);
    EXPECT_EQ(f.value(0), 24);
    EXPECT_EQ((std::vector<int32_t>{f.value(1), f.value(2), f.value(3), f.value(4), f.value(5), f.value(6), f.value(7)}),
              (std::vector<int32_t>{9, 30, 14, 4, 5, 3, 2026}));
    at(NEW_YEAR_2026);
    EXPECT_EQ(f.value(0), 99);  // a whole second
    // The year of the date as far after now as now is after the stopwatch's start.
    f.clock()->startChrono();
    later(200 * DAY);
    EXPECT_EQ(f.value(7), 2027);
    EXPECT_EQ(f.value(6), 7);
    // The dial's points answer 0 on another type.
    EXPECT_EQ(f.value(9), 0);
    EXPECT_EQ(f.value(15), 0);
    EXPECT_EQ(f.clock()->expression(22), nullptr);
}

TEST_F(Clock, CalendarStylesAndPatterns) {
    struct Case {
        int16_t type, format;
        std::u16string text;
    };
    const Case cases[] = {
        {0, 0, u"3/5/26"},         {1, 0, u"March 5, 2026"},   {2, 0, u"05/03/26"},      {2, 1, u"5 March 2026"},
        {2, 2, u"5 March, 2026"},  {2, 3, u"March 5, 2026"},   {2, 4, u"05-Mar-26"},     {2, 5, u"March, 26"},
        {2, 6, u"Mar-26"},         {2, 7, u""},                {2, -1, u""},             {3, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.format);
        EXPECT_EQ(CRunjxclock::formatDate(2026, 3, 5, c.type, c.format), c.text);
    }
    // The object shows the wall clock's day, rebuilt when the day changes.
    gvdwriter::ClockBlock block;
    block.type = 3;
    block.calendarType = 2;
    block.calendarFormat = 4;
    at(NEW_YEAR_2026 - 1);
    ClockFrame f(block);
    ASSERT_NE(f.clock(), nullptr);
    EXPECT_EQ(f.clock()->calendarText(), u"31-Dec-25");
    later(1);
    EXPECT_EQ(f.clock()->calendarText(), u"01-Jan-26");
}

// The position of action 13 is unpacked as two unsigned 16-bit halves.
TEST_F(Clock, APackedPositionIsUnpackedUnsigned) {
    EventProgramWriter w = program();
    EventPosition pos;
    pos.x = -5;
    pos.y = 7;
    w.event({always()}, {action(CLOCK_KIND, 80 + 13, 1, {eventparam::position(pos)})});
    ClockFrame f(digital(3, 0), w);
    ASSERT_NE(f.clock(), nullptr);
    ASSERT_TRUE(f.tick());
    EXPECT_EQ(f.value(18), 65531);
    EXPECT_EQ(f.value(19), 7);
}

TEST_F(Clock, TheDialsHandEndsAndTicksOnTheHeadlessBackEnd) {
    HeadlessRenderer h(false, 128, 128);
    if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    at(NEW_YEAR_2026 + 3 * 3600);  // 03:00:00
    gvdwriter::ClockBlock c;
    c.type = 0;
    c.markerType = 2;  // no numbers: the rectangle is not shrunk
    c.minWidth = 20;
    c.lines = true;
    c.hoursColour = 0xFF0000;
    c.minutesColour = 0x00FF00;
    ClockFrame f(c);
    ASSERT_NE(f.clock(), nullptr);
    f.run->rhWindowX = 0;
    f.run->rhWindowY = 0;
    h.renderer->clear(0, 0, 0);
    f.clock()->displayRunObject(h.renderer.get());
    // The object is 100 x 100 at (30, 40): centre (80, 90), radius 49.
    EXPECT_EQ(f.value(9), 80);
    EXPECT_EQ(f.value(10), 90);
    EXPECT_EQ((std::vector<int32_t>{f.value(11), f.value(12)}), (std::vector<int32_t>{112, 90}));  // hour: r / 1.5 to the right
    EXPECT_EQ((std::vector<int32_t>{f.value(13), f.value(14)}), (std::vector<int32_t>{80, 42}));   // minute: r upward
    // The hour hand is drawn in red, the minute hand in green.
    auto p = h.pixel(100, 90);
    EXPECT_GT(p[0], 128);
    EXPECT_LT(p[1], 128);
    p = h.pixel(80, 60);
    EXPECT_GT(p[1], 128);
    EXPECT_LT(p[0], 128);
    // With the window moved, the points answer frame coordinates.
    f.run->rhWindowX = 10;
    EXPECT_EQ(f.value(9), 90);
}

// A resized clock draws its text centred in a surface of its new size.
TEST_F(Clock, AResizedClockCentresItsTextInItsNewSize) {
    HeadlessRenderer h(false, 160, 64);
    if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    gvdwriter::ClockBlock c = digital(3, 0);
    c.width = 40;
    c.height = 20;
    c.fontColour = 0xFFFFFF;
    c.fontHeight = 10;
    ClockFrame f(c);
    ASSERT_NE(f.clock(), nullptr);
    CExtension* host = f.hosts()[0];
    host->setPosition(0, 0);
    f.run->rhWindowX = f.run->rhWindowY = 0;
    auto brightColumns = [&] {
        h.renderer->flush();
        std::vector<uint8_t> rgba = platform::readPixelsRGBA(0, 0, 160, 64, h.renderer->currentHeight);
        int first = -1, last = -1;
        for (int x = 0; x < 160; x++)
            for (int y = 0; y < 64; y++)
                if (rgba[static_cast<size_t>((y * 160 + x) * 4)] > 128) {
                    if (first < 0) first = x;
                    last = x;
                }
        return std::pair<int, int>(first, last);
    };
    h.renderer->clear(0, 0, 0);
    f.clock()->displayRunObject(h.renderer.get());
    auto [first, last] = brightColumns();
    ASSERT_GE(first, 0);
    EXPECT_LT(last, 40);

    host->setWidth(140);
    host->setHeight(60);
    h.renderer->clear(0, 0, 0);
    f.clock()->displayRunObject(h.renderer.get());
    ASSERT_NE(f.clock()->textSurface, nullptr);
    EXPECT_EQ(f.clock()->textSurface->width, 140);
    EXPECT_EQ(f.clock()->textSurface->height, 60);
    std::tie(first, last) = brightColumns();
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2, 70, 4);  // centred in 140 pixels
    EXPECT_GT(last, 40);
}

}  // namespace
}  // namespace datatest
