// The demo's layers frame: once a second player 1 scores 10 and the Countdown counter loses 1, the
// ScoreText shows the score as the players object gives it, and after three seconds the Climber
// moves from the back layer to the front one, in front of the Wall drawn there.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace demolayers_test {

using nlohmann::json;

TEST(DemoLayers, ATextShowsTheScoreACounterCountsDownAndAnObjectMovesToTheFrontLayer) {
    int frame = demoFrameNumber("Layers");
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    struct Case {
        int ticks;
        int seconds;  // whole seconds begun: the once-a-second event has run this often
        int layer;    // the Climber's, from 0
    } cases[] = {{30, 1, 0}, {150, 3, 0}, {250, 5, 1}};
    int startScore = -1;
    for (const Case& c : cases) {
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks",
                                    std::to_string(c.ticks), "--dump", tmp.file("state.json"), GVD_DEMO_FILE});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(tmp.file("state.json")));
        ASSERT_EQ(j["frame"]["name"], "Layers");
        int score = j["players"]["scores"][0].get<int>();
        if (startScore < 0) startScore = score - 10 * c.seconds;
        EXPECT_EQ(score, startScore + 10 * c.seconds) << c.ticks;
        EXPECT_EQ(dumpObject(j, "ScoreText")["text"], "score: " + std::to_string(score)) << c.ticks;
        EXPECT_EQ(dumpObject(j, "Countdown")["value"], 30 - c.seconds) << c.ticks;
        json climber = dumpObject(j, "Climber");
        ASSERT_TRUE(climber.is_object()) << j.dump();
        EXPECT_EQ(climber["layer"], c.layer) << c.ticks;
    }
}

}  // namespace demolayers_test
