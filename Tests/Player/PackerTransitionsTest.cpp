// Fades written by the packer: a frame's fade-in holds the frame in the fade-in state for its
// duration; an active's fades are written into its definition.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace {

using nlohmann::json;

// Packs small JSON descriptions with the real packer and judges the fades by what comes out. One
// test plays the packed game headless for several lengths and reads the state from the player's
// dump; the other expects a malformed effect code to stop the pack with a message.
TEST(PackerTransitions, AFrameFadesInThroughItsEffectAndThenRuns) {
    json game = json::parse(R"j({"name": "Fades", "unicode": true, "frameRate": 50,
        "images": [{"handle": 300, "xSpot": 2, "ySpot": 2, "palette": {"r": "#FF0000"}, "rows": ["rrrr", "rrrr", "rrrr"]}],
        "objects": [{"handle": 60, "name": "Glow", "type": "active",
                     "fadeIn": {"code": "FADE", "duration": 200, "colour": "#00FF00"},
                     "fadeOut": {"code": "SE07", "duration": 200, "params": [5]},
                     "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [300]}]}]}],
        "frames": [{"name": "Only", "background": "#000000",
                    "fadeIn": {"code": "FADE", "duration": 100},
                    "layers": [{"name": "L", "actives": [{"object": 60, "x": 40, "y": 30}]}]}]})j");
    TempFolder tmp;
    {
        // The inner scope closes the stream, so the whole description is on disk before the
        // packer, a separate process, reads it.
        std::ofstream out(tmp.file("game.json"));
        out << game.dump();
    }
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    // 20 ms ticks: the 100 ms fade-in runs for the first ticks, then the frame runs.
    struct Case {
        // At 50 frames a second 100 ms is 5 ticks: 2 and 4 ticks (40 and 80 ms) fall inside the
        // fade, 12 and 30 (240 and 600 ms) well past it.
        int ticks, state;
    } cases[] = {{2, 2}, {4, 2}, {12, 3}, {30, 3}};
    for (const Case& c : cases) {
        std::string dump = tmp.file("dump.json");
        // Each case is a new run from the first tick, so the counts do not add up.
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(c.ticks), "--dump", dump,
                                    tmp.file("game.gvd")});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(dump));
        EXPECT_EQ(j["state"], c.state) << c.ticks;
        // Must stop here on a wrong count, since the next line indexes element 0.
        ASSERT_EQ(j["objects"].size(), 1u);
        EXPECT_EQ(j["objects"][0]["name"], "Glow");
    }
}

TEST(PackerTransitions, AFadeWithoutAFourLetterCodeIsRefused) {
    TempFolder tmp;
    {
        std::ofstream out(tmp.file("game.json"));
        out << R"j({"name": "Bad", "frames": [{"name": "F", "fadeIn": {"code": "FAD"}}]})j";
    }
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    EXPECT_NE(packed.status, 0);
    // A nonzero status alone would also pass for an unrelated failure or a crash (-1), so the
    // message pins the reason.
    EXPECT_NE(packed.errors.find("code of four characters"), std::string::npos) << packed.errors;
}

}  // namespace
