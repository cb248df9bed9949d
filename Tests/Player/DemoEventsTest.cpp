// The demo's title frame keeps counters in global values through its events: every tick adds 1 to
// global value 1; once a second (the restriction of actions to one run per 1000 ms) adds 1 to global
// value 2 and writes "seconds: N" into global string 1.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace {

using nlohmann::json;

TEST(DemoEvents, GlobalValuesCountTheLoopsAndTheSecondsOfFrameTime) {
    // On the fixed step of 60 frames a second, loop k runs at k / 60 s of frame time and every 60th
    // loop lands on a whole second: the once-a-second event runs in the first loop and then in the
    // loop at each whole second, so it has run floor(timer / 1000) + 1 times.
    for (int ticks : {1, 59, 60, 61, 62, 121, 301}) {
        TempFolder tmp;
        std::string dump = tmp.file("demo.json");
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(ticks), "--dump", dump});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(dump));
        ASSERT_EQ(j["frame"]["index"], 0) << ticks;
        EXPECT_EQ(j["frame"]["loops"], ticks);
        double timer = j["frame"]["timer"].get<double>();
        EXPECT_NEAR(timer, (ticks - 1) * 1000.0 / 60.0, 0.001) << ticks;
        int seconds = static_cast<int>(std::floor(timer / 1000.0)) + 1;
        EXPECT_EQ(j["globals"]["values"], (json{ticks, seconds})) << ticks;
        EXPECT_EQ(j["globals"]["strings"], (json{"seconds: " + std::to_string(seconds)})) << ticks;
    }
}

}  // namespace
