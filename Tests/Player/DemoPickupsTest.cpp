// The demo's pickups frame: a collector on a ball movement bounces inside the play area, collects
// the pickups on its way (each one destroyed and worth 10 to player 1's score), turns semi-
// transparent when it touches the spike, counting the hit in its alterable value A, and shoots at a
// click.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Application/JoystickSupport.h"
#include "CObject.h"
#include "CRSpr.h"
#include "CRun.h"
#include "LaunchedGame.h"
#include "PlayerSupport.h"

namespace {

using nlohmann::json;

constexpr int PICKUP = 241, SHOT = 242, COLLECTOR = 240;

json dumpAfter(int frame, int ticks) {
    TempFolder tmp;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks", std::to_string(ticks),
                                "--dump", tmp.file("state.json"), GVD_DEMO_FILE});
    EXPECT_EQ(r.status, 0) << r.errors;
    return r.status == 0 ? json::parse(readText(tmp.file("state.json"))) : json::object();
}

std::vector<json> named(const json& dump, const char* name) {
    std::vector<json> out;
    for (const json& o : dump["objects"])
        if (o["name"] == name) out.push_back(o);
    return out;
}

TEST(DemoPickups, TheCollectorBouncesCollectsAndCountsItsHits) {
    int frame = demoFrameNumber("Pickups");
    ASSERT_GT(frame, 0);
    json start = dumpAfter(frame, 1);
    ASSERT_EQ(start["frame"]["name"], "Pickups");
    const int score = start["players"]["scores"][0].get<int>();
    const size_t pickups = named(start, "Pickup").size();
    ASSERT_EQ(pickups, 4u);
    EXPECT_TRUE(named(start, "Shot").empty()) << "made only by a click";
    int hits = 0;
    for (int ticks : {20, 60, 150, 300}) {
        SCOPED_TRACE(ticks);
        json j = dumpAfter(frame, ticks);
        std::vector<json> collector = named(j, "Collector");
        ASSERT_EQ(collector.size(), 1u);
        // Bounced back at every border: always inside the 320 x 240 play area.
        int x = collector[0]["x"].get<int>(), y = collector[0]["y"].get<int>();
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 320);
        EXPECT_GE(y, 0);
        EXPECT_LT(y, 240);
        EXPECT_NE(collector[0]["speed"], 0);
        // Each pickup gone is 10 points.
        int collected = static_cast<int>(pickups - named(j, "Pickup").size());
        EXPECT_EQ(j["players"]["scores"][0].get<int>(), score + 10 * collected);
        if (ticks == 20) { EXPECT_GE(collected, 1); }
        if (ticks == 300) { EXPECT_EQ(collected, 4); }
        hits = collector[0]["values"][0].get<int>();
        if (ticks == 20) { EXPECT_EQ(hits, 0); }
    }
    EXPECT_EQ(hits, 1) << "the spike touched once, on the collector's first crossing";
}

TEST(DemoPickups, AClickShootsAndTheSpikeTurnsTheCollectorSemiTransparent) {
    int frame = demoFrameNumber("Pickups");
    ASSERT_GT(frame, 0);
    Launched l(GVD_DEMO_FILE, frame - 1);
    ASSERT_NE(l.view, nullptr);
    for (int i = 0; i < 3; i++) l.tick();
    ASSERT_NE(l.app->run, nullptr);
    EXPECT_EQ(l.firstObject(SHOT), nullptr);
    CObject* collector = l.firstObject(COLLECTOR);
    ASSERT_NE(collector, nullptr);
    ASSERT_TRUE(collector->ros);
    EXPECT_EQ(collector->ros->rsEffect & 0xFFFF, 0) << "opaque at the start";

    l.view->touchesBegan({touchAt(1, 160, 120)});
    l.view->touchesEnded({touchAt(1, 160, 120)});
    l.tick();
    l.tick();
    CObject* shot = l.firstObject(SHOT);
    ASSERT_NE(shot, nullptr) << "a click shoots";
    ASSERT_TRUE(shot->roc);
    EXPECT_EQ(shot->roc->rcMovementType, 13);
    int32_t x = shot->hoX, y = shot->hoY;
    l.tick();
    EXPECT_TRUE(shot->hoX != x || shot->hoY != y) << "the shot flies";

    // Past the spike, the collector is drawn half transparent.
    for (int i = 0; i < 60 && (collector->ros->rsEffect & 0xFFFF) == 0; i++) l.tick();
    EXPECT_EQ(collector->ros->rsEffect & 0xFFFF, 1);
    EXPECT_EQ(collector->ros->rsEffectParam, 64);
    EXPECT_NE(l.firstObject(PICKUP), nullptr);
}

}  // namespace
