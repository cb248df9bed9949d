// The demo's switch and name dialog, played headless through the real run view: in the Scrolling
// frame a switch starts and stops the on-screen stick, and on the title frame a button asks the
// player's name in a dialog whose answer a text object shows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "Application/JoystickSupport.h"
#include "CRun.h"
#include "LaunchedGame.h"
#include "Player/PlayerDump.h"
#include "PlayerSupport.h"
#include "Widgets/CButtonControl.h"
#include "Widgets/CSwitchControl.h"

namespace demowidgets {
namespace {

using nlohmann::json;

// A tap (down and up) at the centre of a control's frame, replayed by the next tick.
void tapControl(Launched& l, const CControlView& c, int64_t id) {
    const double x = c.frame[0] + c.frame[2] / 2.0, y = c.frame[1] + c.frame[3] / 2.0;
    CTouch down = touchAt(id, x, y), up = down;
    down.phase = platform::TouchPhase::Began;
    up.phase = platform::TouchPhase::Ended;
    l.view->queueTouch(down);
    l.view->queueTouch(up);
}

// A control's frame (left, top, width, height), in whole points.
std::array<long, 4> frameOf(const CControlView& c) {
    return {std::lround(c.frame[0]), std::lround(c.frame[1]), std::lround(c.frame[2]), std::lround(c.frame[3])};
}

// The frame's first switch, and its button of the given title.
CSwitchControl* switchOf(Launched& l) {
    for (CControlView* c : l.view->controls.controls())
        if (auto* s = dynamic_cast<CSwitchControl*>(c)) return s;
    return nullptr;
}
CButtonControl* buttonTitled(Launched& l, std::u16string_view title) {
    for (CControlView* c : l.view->controls.controls())
        if (auto* b = dynamic_cast<CButtonControl*>(c); b != nullptr && b->title == title) return b;
    return nullptr;
}

TEST(DemoWidgets, TheScrollingSwitchStartsAndStopsTheOnScreenStick) {
    const int frame = demoFrameNumber("Scrolling");
    ASSERT_GT(frame, 0);
    Launched l(GVD_DEMO_FILE, frame - 1);
    ASSERT_NE(l.view, nullptr);
    for (int i = 0; i < 3; i++) l.tick();
    CSwitchControl* sw = switchOf(l);
    ASSERT_NE(sw, nullptr);
    // The switch keeps its own size at its object's place, clear of the wheel and the scenery.
    EXPECT_EQ(frameOf(*sw),
              (std::array<long, 4>{258, 96, 52, 32}));
    json start = playerdump::dumpState(l.delegate, l.view->ticks);
    EXPECT_FALSE(start.contains("joystick")) << "the frame's joysticks wait for its events";
    EXPECT_EQ(dumpObject(start, "Stick switch")["control"]["on"], false);

    // Each tap toggles the switch; on, it shows the stick alone, at the bottom left; off, nothing.
    for (int n = 1; n <= 4; n++) {
        SCOPED_TRACE("tap " + std::to_string(n));
        const bool on = n % 2 == 1;
        tapControl(l, *sw, n);
        l.tick();
        l.tick();
        json j = playerdump::dumpState(l.delegate, l.view->ticks);
        EXPECT_EQ(dumpObject(j, "Stick switch")["control"]["on"], on);
        EXPECT_EQ(dumpObject(j, "Stick control")["joystick"], on);
        ASSERT_EQ(j.contains("joystick"), on) << j.dump();
        if (!on) continue;
        EXPECT_EQ(j["joystick"]["flags"], 1);
        EXPECT_FALSE(j["joystick"].contains("fire1"));
        const json stick = j["joystick"]["stick"];
        EXPECT_GT(stick[0].get<int>(), 0);
        EXPECT_LT(stick[0].get<int>(), 160);
        EXPECT_GT(stick[1].get<int>(), 120);
        EXPECT_LT(stick[1].get<int>(), 240);
        // The control keeps the stick's place it was given at the first start.
        EXPECT_EQ(dumpObject(j, "Stick control")["stickX"], stick[0]);
    }
}

TEST(DemoWidgets, TheTitleButtonAsksTheNameAndAnOkShowsItInTheText) {
    struct Case {
        const char* what;
        int button;        // of the dialog: 0 Cancel, 1 OK
        const char* shown;  // by the answer text afterwards
    } cases[] = {
        {"OK", 1, "Ada"},
        {"Cancel", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launched l(GVD_DEMO_FILE, 0);
        ASSERT_NE(l.view, nullptr);
        for (int i = 0; i < 3; i++) l.tick();
        CButtonControl* ask = buttonTitled(l, u"Your name?");
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(frameOf(*ask),
                  (std::array<long, 4>{200, 150, 110, 26}));
        tapControl(l, *ask, 1);
        l.tick();
        l.tick();
        json asking = playerdump::dumpState(l.delegate, l.view->ticks);
        ASSERT_TRUE(asking.contains("alert")) << asking.dump();
        EXPECT_EQ(asking["alert"]["title"], "Your name");
        EXPECT_EQ(asking["alert"]["message"], "Who is playing?");
        EXPECT_EQ(asking["alert"]["buttons"], json::array({"Cancel", "OK"}));
        EXPECT_EQ(l.app->run->rh2PauseCompteur, 1) << "the game waits for the answer";

        l.view->queueText(u"Ada");
        l.tick();
        const CAlertPresenter::Layout layout = l.view->alerts->layout(320, 240);
        ASSERT_GT(layout.buttons.size(), static_cast<size_t>(c.button));
        const CRect& b = layout.buttons[static_cast<size_t>(c.button)];
        l.view->touchesBegan({touchAt(2, (b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0)});
        l.view->touchesEnded({touchAt(2, (b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0)});
        l.tick();
        l.tick();
        json j = playerdump::dumpState(l.delegate, l.view->ticks);
        EXPECT_FALSE(j.contains("alert"));
        EXPECT_EQ(l.app->run->rh2PauseCompteur, 0);
        EXPECT_EQ(dumpObject(j, "Name answer")["text"], std::string(c.shown));
        EXPECT_EQ(dumpObject(j, "Name echo")["text"], "Player") << "the edit box's echo is its own";
    }
}

}  // namespace
}  // namespace demowidgets
