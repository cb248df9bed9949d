// The packer's input kinds (the joystick control, input dialog and window control objects take no
// fields), packed with a frame whose joysticks the events start, played headless and read back
// through the player's dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"

namespace {

nlohmann::json inputKindsGameJson() {
    return nlohmann::json::parse(R"j({
        "name": "Input",
        "objects": [
            {"handle": 5, "name": "Stick", "type": "extension", "extension": "JoystickControl"},
            {"handle": 6, "name": "Ask", "type": "extension", "extension": "jxinput"},
            {"handle": 7, "name": "Window", "type": "extension", "extension": "jxwctrl"}
        ],
        "frames": [{"name": "Only", "joystick": {"type": "events"}, "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 0}, {"object": 7, "x": 0, "y": 0}]}]}]})j");
}

TEST(InputKindsPacker, TheKindsTakeNoFieldsAndDumpTheirState) {
    TempFolder tmp;
    nlohmann::json state;
    ASSERT_TRUE(packPlayAndDump(tmp, inputKindsGameJson().dump(), 3, state));
    const nlohmann::json stick = dumpObject(state, "Stick");
    ASSERT_EQ(stick["extension"], "JoystickControl");
    EXPECT_EQ(stick["joystick"], false);
    EXPECT_EQ(stick["fire2Y"], INT32_MIN) << "unset until a start";
    const nlohmann::json ask = dumpObject(state, "Ask");
    ASSERT_EQ(ask["extension"], "jxinput");
    EXPECT_EQ(ask["state"], 0);
    EXPECT_EQ(ask["limit"], 1024);
    EXPECT_EQ(ask["openDialogs"], 0);
    EXPECT_EQ(dumpObject(state, "Window")["extension"], "jxwctrl");

    for (int object = 0; object < 3; object++) {
        nlohmann::json g = inputKindsGameJson();
        g["objects"][object]["width"] = 10;
        expectPackerRefuses(g.dump(), "a field of a kind without fields", "unknown field width");
    }
}

}  // namespace
