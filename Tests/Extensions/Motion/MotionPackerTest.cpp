// The motion-control kinds written by the packer: the easing object's defaults from its fields, the
// controllers without fields, and the fields the packer refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Extensions/Motion/MotionFixture.h"
#include "Motion/CRunEasing.h"
#include "Motion/CRunInAndOutController.h"
#include "Motion/CRunquandrel_movement_controller.h"
#include "Player/PlayerSupport.h"

namespace motiontest {
namespace {

using nlohmann::json;

// Parses a fresh document on each call, so a test can alter its copy freely. The order of
// "objects" matters: the refusal cases reach the easing object as index 0 and the first controller
// as index 1, while the frame refers to them by handle.
json game() {
    return json::parse(R"j({
        "name": "Motion",
        "objects": [
            {"handle": 5, "name": "Ease", "type": "extension", "extension": "easing",
             "overshoot": 1.70158, "amplitude": -2.5, "period": 0.3},
            {"handle": 6, "name": "Steer", "type": "extension", "extension": "quandrel-movement-controller"},
            {"handle": 7, "name": "Slide", "type": "extension", "extension": "InAndOutController"}
        ],
        "frames": [{"name": "Only", "layers": [{"objects": [{"object": 5}, {"object": 6}, {"object": 7}]}]}]})j");
}

TEST(MotionPacker, TheEasingFieldsBecomeItsDefaults) {
    TempFolder tmp;
    PlayerResult packed = packGame(tmp, game().dump());
    // Ends the test on a failed pack, before the output file is read and loaded.
    ASSERT_EQ(packed.status, 0) << packed.errors;
    std::string bytes = readText(tmp.file("game.gvd"));
    MotionFrame f(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(f.run, nullptr);
    CRunEasing* easing = f.ext<CRunEasing>(5);
    ASSERT_NE(easing, nullptr);
    // The JSON numbers are compared exactly with float literals: 1.70158 and 0.3 have no exact
    // binary form, so they match only once rounded to float, while -2.5 is exact at either width.
    EXPECT_EQ(easing->easingVars.overshoot, 1.70158f);
    EXPECT_EQ(easing->easingVars.amplitude, -2.5f);
    EXPECT_EQ(easing->easingVars.period, 0.3f);
    EXPECT_NE(f.ext<CRunquandrel_movement_controller>(6), nullptr);
    EXPECT_NE(f.ext<CRunInAndOutController>(7), nullptr);
}

TEST(MotionPacker, FieldsItCannotWriteAreRefused) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* says;
    };
    // Each change breaks one thing in an otherwise valid game. 1e39 still fits a double, so it
    // stays an ordinary JSON number, but it exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        {"a missing period", [](json& g) { g["objects"][0].erase("period"); }, "field period of"},
        {"a text", [](json& g) { g["objects"][0]["overshoot"] = "1"; }, "field overshoot of"},
        {"past the float range", [](json& g) { g["objects"][0]["amplitude"] = 1e39; }, "field amplitude of"},
        {"hexadecimal data beside the fields", [](json& g) { g["objects"][0]["data"] = "00"; }, "unknown field"},
        {"a field of a controller", [](json& g) { g["objects"][1]["radius"] = 3; }, "unknown field radius"},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case; otherwise the period erased by the first would still be missing
        // in the later ones.
        json g = game();
        c.change(g);
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
}  // namespace motiontest
