// The packer's fields of the layer family: the dead reckoning object's method, acceleration and
// smoothings become its block (read back through the player's dump), the layer object takes none,
// and fields out of range are refused with one line naming them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"

namespace {

using nlohmann::json;

json game() {
    return json::parse(R"j({
        "name": "Layers",
        "objects": [
            {"handle": 5, "name": "Smoother", "type": "extension", "extension": "DeadReckoning",
             "method": 1, "acceleration": true, "smoothing": [2.5, 1, -0.25, 4]},
            {"handle": 6, "name": "Order", "type": "extension", "extension": "Layer"}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One"}, {"name": "Two", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 0}]}]}]})j");
}

TEST(LayerPacker, TheDeadReckoningFieldsMakeItsBlock) {
    TempFolder tmp;
    json state;
    ASSERT_TRUE(packPlayAndDump(tmp, game().dump(), 3, state));
    const json smoother = dumpObject(state, "Smoother"), order = dumpObject(state, "Order");
    ASSERT_EQ(smoother["extension"], "DeadReckoning");
    EXPECT_EQ(smoother["method"], 1);
    EXPECT_EQ(smoother["acceleration"], true);
    EXPECT_EQ(smoother["smoothing"], json::parse("[2.5, 1.0, -0.25, 4.0]"));
    EXPECT_EQ(smoother["time"], 3);
    ASSERT_EQ(order["extension"], "Layer");
    EXPECT_EQ(order["currentLayer"], 2);  // its own layer
    // The frame's layers in the dump.
    ASSERT_EQ(state["frame"]["layers"].size(), 2u);
    EXPECT_EQ(state["frame"]["layers"][1], json::parse(R"({"name": "Two", "x": 0, "y": 0, "visible": true})"));
}

TEST(LayerPacker, FieldsOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        const char* field;
        json value;
        const char* says;
    };
    const Case cases[] = {
        {"a method past cubic", "method", 2, "field method"},
        {"a smoothing list of three", "smoothing", json::parse("[1, 2, 3]"), "field smoothing"},
        {"a smoothing past 16.16", "smoothing", json::parse("[1, 2, 3, 40000]"), "field smoothing"},
        {"a smoothing of text", "smoothing", json::parse(R"([1, 2, 3, "x"])"), "field smoothing"},
        {"acceleration as a number", "acceleration", 1, "field acceleration"},
        {"an unknown field", "speed", 3, "unknown field speed"},
    };
    for (const Case& c : cases) {
        json g = game();
        g["objects"][0][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
    json g = game();
    g["objects"][1]["method"] = 0;  // the layer object takes no field
    expectPackerRefuses(g.dump(), "a layer object's field", "unknown field method");
}

}  // namespace
