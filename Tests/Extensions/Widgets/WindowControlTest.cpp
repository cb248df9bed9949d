// The window control object: its fixed conditions, the window and screen sizes (in a landscape
// application too), the border colour set by action 23 and read back, and the numbers that answer
// nothing.
#include <gtest/gtest.h>

#include "CRunApp.h"
#include "Extensions/Widgets/WidgetsInputFixture.h"
#include "Widgets/CRunjxwctrl.h"

namespace widgetsinput {
namespace {

constexpr int WCTRL = 70;

// Value n of the board: expression n, for the expressions 0 to 15; value 16 + n: condition n held.
EventProgramWriter windowReads() {
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> reads;
    for (int n = 0; n <= 15; n++)
        if (n != 9) reads.push_back(setValue(n, kindExp(JXWCTRL, WCTRL, n)));
    reads.push_back(setString(0, kindExp(JXWCTRL, WCTRL, 9)));
    w.event({always()}, reads);
    for (int n = 0; n <= 6; n++) w.event(tested(kindCondition(JXWCTRL, WCTRL, n)), {setValue(16 + n, number(1))});
    return w;
}

TEST(WindowControl, ConditionsAndExpressionsAnswerTheWindowAndFixedValues) {
    InputGame g{{{WCTRL, JXWCTRL}}, windowReads()};
    g.cxWin = 300;
    g.cyWin = 200;
    InputFrame f(g);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    for (int n = 0; n <= 6; n++) EXPECT_EQ(f.value(16 + n), n >= 1 && n <= 4 ? 1 : 0) << "condition " << n;
    struct Case {
        int n;
        int32_t value;
    };
    // Without a view the screen is the game's window.
    const Case cases[] = {{0, 0},  {1, 0},  {2, 300},  {3, 200},  {4, 300}, {5, 200}, {6, 32}, {7, 300},
                          {8, 200}, {10, 0}, {11, 0}, {12, 0}, {13, 300}, {14, 200}, {15, 0}};
    for (const Case& c : cases) EXPECT_EQ(f.value(c.n), c.value) << "expression " << c.n;
    EXPECT_EQ(devicetest::boardString(f.run, 0), u"");
}

TEST(WindowControl, ActionTwentyThreeSetsTheBorderColourTheOthersReadNothing) {
    EventProgramWriter w = windowReads();
    // Stored as 0x00BBGGRR in the event; an expression's value has its red and blue exchanged too.
    w.event({atStep(1)}, {kindAction(JXWCTRL, WCTRL, CRunjxwctrl::ACT_SETBORDERCOLOUR, {eventparam::colour(0x00332211)})});
    w.event({atStep(2)}, {kindAction(JXWCTRL, WCTRL, CRunjxwctrl::ACT_SETBORDERCOLOUR, {expr(0x7F445566)})});
    w.event({atStep(3)}, {kindAction(JXWCTRL, WCTRL, 22, {eventparam::colour(0x00FFFFFF)}),
                          kindAction(JXWCTRL, WCTRL, 24, {eventparam::colour(0x00FFFFFF)}),
                          kindAction(JXWCTRL, WCTRL, 0, {expr(1)})});
    InputFrame f({{{WCTRL, JXWCTRL}}, w});
    ASSERT_NE(f.run, nullptr);
    f.step(1);
    EXPECT_EQ(f.app->gaBorderColour, 0x112233);
    f.tick();
    EXPECT_EQ(f.value(10), 0x112233);
    f.step(2);
    EXPECT_EQ(f.app->gaBorderColour, 0x665544);
    f.step(3);
    EXPECT_EQ(f.app->gaBorderColour, 0x665544);
    EXPECT_EQ(f.app->gaCxWin, 320);
}

TEST(WindowControl, ALandscapeApplicationAnswersItsWindowAsTheScreen) {
    InputGame g{{{WCTRL, JXWCTRL}}, windowReads()};
    g.orientation = 1;
    g.cxWin = 480;
    g.cyWin = 320;
    LaunchedInput l(g);
    ASSERT_NE(l.view, nullptr);
    l.tick();
    l.tick();
    ASSERT_NE(l.run(), nullptr);
    EXPECT_EQ(l.value(4), 480);
    EXPECT_EQ(l.value(5), 320);
    EXPECT_EQ(l.value(2), 480);
    EXPECT_EQ(l.value(3), 320);
    EXPECT_EQ(l.value(7), l.value(2));
    EXPECT_EQ(l.value(14), l.value(3));
}

}  // namespace
}  // namespace widgetsinput
