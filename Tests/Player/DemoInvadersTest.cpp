// The demo's invaders frame: two rows of two object types march as one formation, with the steps of
// the first member's movement, turn at the frame's right edge with one step down, and come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "PlayerSupport.h"

namespace {

using nlohmann::json;
using Member = std::tuple<std::string, int, int>;

TEST(DemoInvaders, TheFormationMarchesTurnsDownAndComesBack) {
    const int frame = demoFrameNumber("Invaders");
    ASSERT_GT(frame, 0);
    std::vector<Member> start;
    for (int i = 0; i < 5; i++) {
        start.emplace_back("Invader", 40 + 40 * i, 40);
        start.emplace_back("Raider", 40 + 40 * i, 70);
    }
    std::sort(start.begin(), start.end());
    // A step of 8 pixels every 6 ticks; the right member passes 312 at 320 (tick 90), so the formation
    // steps 10 down at tick 96 and then goes left.
    struct Case {
        int ticks, dx, dy;
    } cases[] = {{1, 0, 0}, {6, 8, 0}, {11, 8, 0}, {90, 120, 0}, {96, 120, 10}, {102, 112, 10}, {110, 104, 10}};
    TempFolder tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        std::string dump = tmp.file("invaders" + std::to_string(c.ticks) + ".json");
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks",
                                    std::to_string(c.ticks), "--dump", dump, GVD_DEMO_FILE});
        ASSERT_EQ(r.status, 0) << r.errors;
        const json state = json::parse(readText(dump));
        EXPECT_EQ(state["frame"]["name"], "Invaders");
        std::vector<Member> seen, expected;
        for (const json& o : state["objects"])
            seen.emplace_back(o["name"].get<std::string>(), o["x"].get<int>(), o["y"].get<int>());
        for (const auto& [name, x, y] : start) expected.emplace_back(name, x + c.dx, y + c.dy);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, expected);
    }
}

}  // namespace
