// The demo's platforms frame: a ball bounces off the borders and the floor, and the Hopper, on a
// platform movement, falls onto the ledge (its backdrop collision stops it there), walks along it
// with the on-screen stick and jumps with fire 1, landing on the ledge again.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "Application/JoystickSupport.h"
#include "CJoystick.h"
#include "CObject.h"
#include "CRun.h"
#include "LaunchedGame.h"
#include "PlayerSupport.h"

namespace {

using nlohmann::json;

constexpr int HOPPER = 246;
constexpr int32_t ON_LEDGE = 152;  // the hot spot 8 pixels above the ledge's top at 160

TEST(DemoPlatforms, TheHopperLandsOnTheLedgeAndTheBallKeepsBouncing) {
    int frame = demoFrameNumber("Platforms");
    ASSERT_GT(frame, 0);
    for (int ticks : {60, 200}) {
        SCOPED_TRACE(ticks);
        TempFolder tmp;
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks",
                                    std::to_string(ticks), "--dump", tmp.file("state.json"), GVD_DEMO_FILE});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(tmp.file("state.json")));
        ASSERT_EQ(j["frame"]["name"], "Platforms");
        int found = 0;
        for (const json& o : j["objects"]) {
            if (o["name"] == "Hopper") {
                found++;
                EXPECT_EQ(o["x"], 100);
                EXPECT_EQ(o["y"], ON_LEDGE);
                EXPECT_EQ(o["speed"], 0);
            } else if (o["name"] == "Ball") {
                found++;
                EXPECT_GE(o["x"].get<int>(), 0);
                EXPECT_LT(o["x"].get<int>(), 320);
                EXPECT_GE(o["y"].get<int>(), 0);
                EXPECT_LE(o["y"].get<int>(), 224) << "above the floor";
                EXPECT_EQ(o["speed"], 50);
            }
        }
        EXPECT_EQ(found, 2);
    }
}

TEST(DemoPlatforms, TheStickWalksTheHopperAndFireOneMakesItJump) {
    int frame = demoFrameNumber("Platforms");
    ASSERT_GT(frame, 0);
    Launched l(GVD_DEMO_FILE, frame - 1);
    ASSERT_NE(l.view, nullptr);
    for (int i = 0; i < 60; i++) l.tick();
    ASSERT_NE(l.app->run, nullptr);
    CObject* hopper = l.firstObject(HOPPER);
    ASSERT_NE(hopper, nullptr);
    ASSERT_EQ(hopper->hoY, ON_LEDGE);
    CJoystick* j = l.app->touchJoystick.get();
    ASSERT_NE(j, nullptr);
    int32_t sx = j->imagesX[0], sy = j->imagesY[0], fx = j->imagesX[1], fy = j->imagesY[1];

    // The stick pushed right: it walks right along the ledge.
    const int32_t x0 = hopper->hoX;
    l.view->touchesBegan({touchAt(2, sx, sy)});
    l.view->touchesMoved({touchAt(2, sx + 40, sy)});
    for (int i = 0; i < 6; i++) l.tick();
    l.view->touchesEnded({touchAt(2, sx + 40, sy)});
    for (int i = 0; i < 20; i++) l.tick();
    EXPECT_GT(hopper->hoX, x0 + 10);
    EXPECT_LT(hopper->hoX, 200) << "still over the ledge";
    EXPECT_EQ(hopper->hoY, ON_LEDGE);

    // Fire 1: up, and down onto the ledge again.
    const int32_t x1 = hopper->hoX;
    l.view->touchesBegan({touchAt(1, fx, fy)});
    int32_t highest = hopper->hoY;
    for (int i = 0; i < 4; i++) {
        l.tick();
        highest = std::min<int32_t>(highest, hopper->hoY);
    }
    l.view->touchesEnded({touchAt(1, fx, fy)});
    for (int i = 0; i < 120; i++) {
        l.tick();
        highest = std::min<int32_t>(highest, hopper->hoY);
    }
    EXPECT_LT(highest, ON_LEDGE - 10) << "it jumped";
    EXPECT_EQ(hopper->hoY, ON_LEDGE) << "and landed on the ledge";
    EXPECT_EQ(hopper->hoX, x1) << "straight up, with the stick let go";
}

}  // namespace
