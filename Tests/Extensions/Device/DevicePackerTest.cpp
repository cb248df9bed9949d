// The packer's fields of the device family (the location object's block; the other kinds take
// none), read back through the player's dump, and the demo's device frame, played headless.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "DeviceInfo.h"
#include "Player/PlayerSupport.h"

namespace {

using nlohmann::json;

// Both tests of the location block start from this one description: the first packs it as it
// stands, the refusal cases each spoil one field of it. Those cases pick an object by its place in
// the objects array, so reordering the array changes which object they alter.
json deviceGameJson() {
    return json::parse(R"j({
        "name": "Device",
        "objects": [
            {"handle": 5, "name": "Where", "type": "extension", "extension": "Location", "distance": 15, "accuracy": 2},
            {"handle": 6, "name": "Fingers", "type": "extension", "extension": "MultipleTouch"},
            {"handle": 7, "name": "Fetch", "type": "extension", "extension": "get"}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 0}, {"object": 7, "x": 0, "y": 0}]}]}]})j");
}

TEST(DevicePacker, TheLocationFieldsMakeItsBlockAndTheOtherKindsTakeNone) {
    TempFolder tmp;
    json state;
    ASSERT_TRUE(packPlayAndDump(tmp, deviceGameJson().dump(), 3, state));
    const json where = dumpObject(state, "Where");
    ASSERT_EQ(where["extension"], "Location");
    EXPECT_EQ(where["distance"], 15);
    EXPECT_EQ(where["accuracy"], 2);
    EXPECT_EQ(where["enabled"], false) << "a desktop has no location service";
    const json fingers = dumpObject(state, "Fingers");
    EXPECT_EQ(fingers["touches"], 0);
    // The dump lists ten slots even though no finger is down.
    EXPECT_EQ(fingers["slots"].size(), 10u);
    EXPECT_EQ(dumpObject(state, "Fetch")["pending"], false);

    // object is an index into the objects array, not a handle: 0 is Where (handle 5) and 2 is
    // Fetch (handle 7). value is json so that a case can hold a number or a text.
    struct Case {
        const char* what;
        int object;
        const char* field;
        json value;
        const char* says;
    };
    const Case cases[] = {
        {"an accuracy past 4", 0, "accuracy", 5, "field accuracy"},
        {"a distance of text", 0, "distance", "far", "field distance"},
        {"a field of the web request object", 2, "address", "x", "unknown field address"},
    };
    for (const Case& c : cases) {
        // Parsed afresh for each case, so a refusal can come only from that case's own field.
        json g = deviceGameJson();
        // Replaces the field if present (accuracy 2 becomes 5) and adds it if absent, as address
        // on Fetch.
        g["objects"][c.object][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

TEST(DevicePacker, TheDemosDeviceFrameShowsTheSystemAndCountsNoFingers) {
    const int frame = demoFrameNumber("Device");
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks", "5", "--dump",
                                tmp.file("d.json")});
    ASSERT_EQ(r.status, 0) << r.errors;
    const json state = json::parse(readText(tmp.file("d.json")));
    ASSERT_EQ(state["frame"]["name"], "Device");
    EXPECT_EQ(dumpObject(state, "System text")["text"], "system: " + platform::systemName());
    const std::string language = dumpObject(state, "Language text")["text"];
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // language itself free to vary by machine.
    EXPECT_EQ(language.rfind("language: ", 0), 0u) << language;
    EXPECT_EQ(dumpObject(state, "Fingers text")["text"], "fingers down: 0");
}

}  // namespace
