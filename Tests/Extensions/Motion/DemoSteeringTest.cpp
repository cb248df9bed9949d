// The demo's steering frame as the player runs it: the controller widens the orbiter's circle by
// 10 pixels every second, and without a click the marker stays where it is placed; the dump shows
// both extension objects' fields.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "Player/PlayerSupport.h"

namespace {

using nlohmann::json;

TEST(DemoSteering, TheOrbitersCircleWidensEverySecond) {
    std::ifstream in(std::string(GVD_RESOURCES_DIR) + "/../Demo/demo.json");
    json demo = json::parse(in);
    int frame = 0;
    for (size_t i = 0; i < demo["frames"].size(); i++)
        if (demo["frames"][i]["name"] == "Steering") frame = static_cast<int>(i) + 1;
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    auto at = [&](int ticks) {
        std::string dump = tmp.file("steering" + std::to_string(ticks) + ".json");
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks",
                                    std::to_string(ticks), "--dump", dump, GVD_DEMO_FILE});
        EXPECT_EQ(r.status, 0) << r.errors;
        return json::parse(readText(dump));
    };
    auto radius = [](const json& state) {
        for (const json& o : state["objects"])
            if (o["name"] == "Orbiter") return std::hypot(o["x"].get<int>() - 160.0, o["y"].get<int>() - 120.0);
        return -1.0;
    };
    auto marker = [](const json& state) {
        for (const json& o : state["objects"])
            if (o["name"] == "Marker") return std::pair{o["x"].get<int>(), o["y"].get<int>()};
        return std::pair{-1, -1};
    };
    // One widening at the start, then one at each second: 30 after half a second, 50 after 2.5.
    const json early = at(30), later = at(150);
    EXPECT_NEAR(radius(early), 30, 1.5);
    EXPECT_NEAR(radius(later), 50, 1.5);
    EXPECT_EQ(marker(later), (std::pair{40, 200}));
    EXPECT_EQ(later["globals"]["values"][0], 0);
    // The dump names the controller's current object and the easing object's defaults.
    for (const json& o : later["objects"]) {
        if (o["name"] == "Steer") {
            EXPECT_EQ(o["hasCurrent"], true);
        }
        if (o["name"] == "Ease") {
            EXPECT_NEAR(o["overshoot"].get<double>(), 1.70158, 1e-6);
            EXPECT_EQ(o["moves"].size(), 0u);
        }
    }
}

}  // namespace
