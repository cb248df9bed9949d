// The demo's depth frame as the player runs it: the wanderers drawn in the order of their y (the
// lower over the upper), the veil's layer hidden and shown by the timer, and the marker gliding
// after the beacon it is told of every 10 ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PlayerSupport.h"

namespace {

using nlohmann::json;

json stateAt(TempFolder& tmp, int frame, int ticks) {
    std::string dump = tmp.file("depth" + std::to_string(ticks) + ".json");
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks",
                                std::to_string(ticks), "--dump", dump, GVD_DEMO_FILE});
    EXPECT_EQ(r.status, 0) << r.errors;
    return json::parse(readText(dump));
}

TEST(DemoDepth, SortedByHeightVeilTimedAndMarkerGliding) {
    const int frame = demoFrameNumber("Depth");
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    for (int ticks : {30, 90, 150}) {
        SCOPED_TRACE(ticks);
        const json state = stateAt(tmp, frame, ticks);
        ASSERT_EQ(state["frame"]["name"], "Depth");
        // The wanderers' order follows their y: the lower one drawn later.
        std::vector<std::pair<int, int>> wanderers;  // (order, y)
        for (const json& o : state["objects"])
            if (o["name"] == "Wanderer") wanderers.push_back({o["order"].get<int>(), o["y"].get<int>()});
        ASSERT_EQ(wanderers.size(), 5u);
        std::sort(wanderers.begin(), wanderers.end());
        for (size_t k = 1; k < wanderers.size(); k++) EXPECT_LE(wanderers[k - 1].second, wanderers[k].second);
        // The veil is hidden from 2 seconds for a second, every 2 seconds.
        const json& layers = state["frame"]["layers"];
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(layers[1]["name"], "Veil");
        EXPECT_EQ(layers[1]["visible"], ticks != 150) << "hidden from tick 120 to 180";
    }
    // The marker follows the beacon: near it, never at a report's place at once.
    const json state = stateAt(tmp, frame, 100);
    int mx = 0, my = 0, bx = 0, by = 0;
    json smoother;
    for (const json& o : state["objects"]) {
        if (o["name"] == "Marker") mx = o["x"], my = o["y"];
        if (o["name"] == "Beacon") bx = o["x"], by = o["y"];
        if (o["name"] == "Smoother") smoother = o;
    }
    ASSERT_EQ(smoother["extension"], "DeadReckoning");
    ASSERT_EQ(smoother["tracked"].size(), 1u);
    EXPECT_NE(std::pair(mx, my), std::pair(160, 60)) << "the marker moved";
    EXPECT_LT(std::abs(mx - bx) + std::abs(my - by), 40);
}

}  // namespace
