// The kinds that move objects by events written by the packer: the object mover's size and switch
// and the platform object's numbers and flags from their fields, move-it and move-safely without
// fields, and the fields the packer refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Extensions/Motion/MotionFixture.h"
#include "Motion/CRunMoveIt.h"
#include "Motion/CRunMoveSafely2.h"
#include "Motion/CRunObjectMover.h"
#include "Motion/CRunPlatform.h"
#include "Player/PlayerSupport.h"

namespace motiontest {
namespace {

using nlohmann::json;

// Builds a fresh tree on each call, so a test may change its copy freely. The order of the objects
// matters as well as their handles: the refusal cases reach them by index (0 the mover, 1 the
// platform object, 2 move-it), while the packing test looks them up by handles 5 to 8.
json moversGame() {
    return json::parse(R"j({
        "name": "Movers",
        "objects": [
            {"handle": 5, "name": "Lift", "type": "extension", "extension": "ObjectMover", "width": 48, "height": 12,
             "enabled": false},
            {"handle": 6, "name": "Hero", "type": "extension", "extension": "Platform", "maxXVelocity": 400,
             "maxYVelocity": 900, "xAcceleration": 50, "xDeceleration": 40, "gravity": 60, "jumpStrength": -700,
             "jumpHoldHeight": 10, "stepUp": 4, "slopeCorrection": 2147483647, "jumpThroughColTop": true,
             "enableJumpThrough": true},
            {"handle": 7, "name": "Fly", "type": "extension", "extension": "MoveIt"},
            {"handle": 8, "name": "Safe", "type": "extension", "extension": "MoveSafely2"}
        ],
        "frames": [{"name": "Only", "layers": [{"objects": [{"object": 5, "x": 30, "y": 40}, {"object": 6},
                                                          {"object": 7}, {"object": 8}]}]}]})j");
}

// Runs the whole way from JSON text through the packed file to a loaded frame, then reads the
// values back from the live extension objects rather than from the bytes.
TEST(MoversPacker, TheFieldsBecomeTheBlocks) {
    TempFolder tmp;
    PlayerResult packed = packGame(tmp, moversGame().dump());
    // Nothing after this means anything without a packed file, so the test stops here and prints
    // the packer's own errors.
    ASSERT_EQ(packed.status, 0) << packed.errors;
    std::string bytes = readText(tmp.file("game.gvd"));
    MotionFrame f(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(f.run, nullptr);
    CRunObjectMover* lift = f.ext<CRunObjectMover>(5);
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(f.object(5)->hoImgWidth, 48);
    EXPECT_EQ(f.object(5)->hoImgHeight, 12);
    EXPECT_EQ(lift->enabled, 0);
    CRunPlatform* hero = f.ext<CRunPlatform>(6);
    ASSERT_NE(hero, nullptr);
    const CRunPlatform::Move& m = hero->PFMove;
    // The nine values all differ, so two fields written in each other's place would show. The last
    // is the largest signed 32-bit number and must arrive unclipped.
    EXPECT_EQ((std::vector<int32_t>{m.MaxXVelocity, m.MaxYVelocity, m.XAccel, m.XDecel, m.Gravity, m.JumpStrength,
                                    m.JumpHoldHeight, m.StepUp, m.SlopeCorrection}),
              (std::vector<int32_t>{400, 900, 50, 40, 60, -700, 10, 4, 2147483647}));
    EXPECT_TRUE(hero->Col.JumpThroughColTop);
    EXPECT_TRUE(hero->Col.EnableJumpThrough);
    // These two have no fields to compare; that the extension was made at all is what is checked.
    EXPECT_NE(f.ext<CRunMoveIt>(7), nullptr);
    EXPECT_NE(f.ext<CRunMoveSafely2>(8), nullptr);
}

TEST(MoversPacker, FieldsItCannotWriteAreRefused) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* says;
    };
    // Each case spoils one field of an otherwise good game, so the message must name that field.
    // 4294967296 is 2 to the 32nd: cut to 32 bits it would become a plausible 0, so it has to be
    // refused rather than truncated.
    const Case cases[] = {
        {"a missing width", [](json& g) { g["objects"][0].erase("width"); }, "field width of"},
        {"a height of 0", [](json& g) { g["objects"][0]["height"] = 0; }, "field height of"},
        {"a number past 32 bits", [](json& g) { g["objects"][1]["gravity"] = 4294967296LL; }, "field gravity of"},
        {"a field of move-it", [](json& g) { g["objects"][2]["speed"] = 3; }, "unknown field speed"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one case's change out of the next.
        json g = moversGame();
        c.change(g);
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
}  // namespace motiontest
