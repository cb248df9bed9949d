// The demo's pointer frame: the Seeker follows the pointer inside its box (a mouse movement), and
// each time it begins to touch the static Block global value 3 counts up.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "Application/JoystickSupport.h"
#include "CObject.h"
#include "CRun.h"
#include "LaunchedGame.h"
#include "PlayerSupport.h"

namespace {

using nlohmann::json;

constexpr int SEEKER = 244;

TEST(DemoPointer, TheSeekerStaysInItsBoxAndCountsItsTouchesOfTheBlock) {
    int frame = demoFrameNumber("Pointer");
    ASSERT_GT(frame, 0);
    // Headless, the pointer rests at the window's top-left: the Seeker waits in its box's corner,
    // on the Block, which it touched once.
    TempFolder tmp;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks", "30", "--dump",
                                tmp.file("state.json"), GVD_DEMO_FILE});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(tmp.file("state.json")));
    ASSERT_EQ(j["frame"]["name"], "Pointer");
    ASSERT_GE(j["globals"]["values"].size(), 3u);
    EXPECT_EQ(j["globals"]["values"][2], 1);
    for (const json& o : j["objects"])
        if (o["name"] == "Seeker") { EXPECT_EQ(json::array({o["x"], o["y"]}), json::array({40, 40})); }

    Launched l(GVD_DEMO_FILE, frame - 1);
    ASSERT_NE(l.view, nullptr);
    l.tick();
    ASSERT_NE(l.app->run, nullptr);
    CObject* seeker = l.firstObject(SEEKER);
    ASSERT_NE(seeker, nullptr);
    auto pointAt = [&](double x, double y, int ticks) {
        l.view->touchesMoved({touchAt(1, x, y)});
        for (int i = 0; i < ticks; i++) l.tick();
    };
    auto count = [&] { return l.app->getGlobalValueAt(2) != nullptr ? l.app->getGlobalValueAt(2)->getInt() : -1; };
    l.view->touchesBegan({touchAt(1, 0, 0)});
    pointAt(0, 0, 3);
    const int first = count();
    EXPECT_GE(first, 1);
    struct Step {
        double x, y;
        int32_t seekerX, seekerY;
        int added;  // to the count since the step before
    } steps[] = {
        {150, 100, 150, 100, 0},  // away from the Block, inside the box
        {5, 5, 40, 40, 1},        // back to the corner: it touches the Block again
        {20, 30, 40, 40, 0},      // still touching: not counted again
        {310, 230, 280, 200, 0},  // held at the box's far corner
        {0, 0, 40, 40, 1},
    };
    int before = first;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        pointAt(s.x, s.y, 3);
        EXPECT_EQ(seeker->hoX, s.seekerX);
        EXPECT_EQ(seeker->hoY, s.seekerY);
        EXPECT_EQ(count() - before, s.added);
        before = count();
    }
    l.view->touchesEnded({touchAt(1, 0, 0)});
}

}  // namespace
