// The demo's orbits frame: a satellite circles its planet, a flyer crosses the frame on a wave and a
// patrol walks a hexagon around both, as the player runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace {

using nlohmann::json;

TEST(DemoOrbits, TheSatelliteCirclesItsPlanetAndTheOthersTravel) {
    std::ifstream in(std::string(GVD_RESOURCES_DIR) + "/../Demo/demo.json");
    json demo = json::parse(in);
    int frame = 0;
    for (size_t i = 0; i < demo["frames"].size(); i++)
        if (demo["frames"][i]["name"] == "Orbits") frame = static_cast<int>(i) + 1;
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    auto at = [&](int ticks) {
        std::string dump = tmp.file("orbits" + std::to_string(ticks) + ".json");
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks",
                                    std::to_string(ticks), "--dump", dump, GVD_DEMO_FILE});
        EXPECT_EQ(r.status, 0) << r.errors;
        std::map<std::string, std::pair<int, int>> where;
        const json state = json::parse(readText(dump));
        for (const json& o : state["objects"])
            where[o["name"].get<std::string>()] = {o["x"].get<int>(), o["y"].get<int>()};
        return where;
    };
    auto early = at(5), later = at(40);
    for (const auto* state : {&early, &later}) {
        auto [x, y] = state->at("Satellite");
        EXPECT_NEAR(std::hypot(x - 160.0, y - 120.0), 50.0, 1.5);
        auto [px, py] = state->at("Patrol");
        EXPECT_LE(std::hypot(px - 160.0, py - 120.0), 91.0);
        EXPECT_GE(std::hypot(px - 160.0, py - 120.0), 77.0);  // a hexagon's sides stay past its inner circle
    }
    EXPECT_NE(early.at("Satellite"), later.at("Satellite"));
    EXPECT_GT(later.at("Flyer").first, early.at("Flyer").first);
    EXPECT_LT(later.at("Flyer").second, early.at("Flyer").second + 17);
    EXPECT_EQ(later.at("Planet"), (std::pair{160, 120}));
}

}  // namespace
