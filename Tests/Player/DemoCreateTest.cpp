// The demo's third frame creates one Walker above the Pacer, its parent, and no more once the frame
// holds three actives.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "PlayerSupport.h"

namespace {

using nlohmann::json;

TEST(DemoCreate, OneWalkerIsMadeAboveThePacer) {
    for (int ticks : {1, 40}) {
        TempFolder tmp;
        std::string dump = tmp.file("create.json");
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", "3", "--ticks", std::to_string(ticks), "--dump", dump});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(dump));
        std::vector<std::tuple<std::string, int, int>> actives;
        for (const json& o : j["objects"])
            if (o["type"] == 2) actives.emplace_back(o["name"], o["x"], o["y"]);
        std::sort(actives.begin(), actives.end());
        EXPECT_EQ(actives, (std::vector<std::tuple<std::string, int, int>>{
                               {"Pacer", 220, 120}, {"Walker", 100, 120}, {"Walker", 220, 80}}))
            << ticks;
    }
}

}  // namespace
