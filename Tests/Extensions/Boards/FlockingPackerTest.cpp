// The packer's fields of the hex map and flocking kinds: the map's size and high columns, and the
// flock's cell size and boid settings as 32-bit floats, read back through the player's dump (the
// settings through the flock's expressions into global values); fields out of range are refused
// with one line naming them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"

namespace {

using nlohmann::json;

const char* const FLOCKING_FIELDS[] = {"idleSpeed",       "minSpeed",  "maxSpeed",   "acceleration", "deceleration",
                                       "turnSpeed",       "viewRadius", "avoidanceRadius", "wander", "separation",
                                       "alignment",       "cohesion"};

json flockingGame() {
    json g = json::parse(R"j({
        "name": "Boards",
        "globals": {"values": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
        "objects": [
            {"handle": 5, "name": "Map", "type": "extension", "extension": "WargameMap",
             "width": 7, "height": 3, "oddColumnsHigh": true},
            {"handle": 6, "name": "Flock", "type": "extension", "extension": "Flocking", "cellSize": 20,
             "writes": 1, "avoidObstacles": true, "speedDependentTurn": true}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 0}]}]}]})j");
    json actions = json::array();
    // Expressions 0 to 12 but 9 (the view radius again) of type 0, into global values 1 to 12.
    const int expressions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
    for (int i = 0; i < 12; i++) {
        g["objects"][1][FLOCKING_FIELDS[i]] = 0.1 * (i + 1) - 0.5;
        actions.push_back({{"number", 3},
                           {"params", {{{"global", i + 1}},
                                       {{"expression", {{{"object", 6}, {"expression", expressions[i]}, {"arguments", 1}}, 0, ")"}}}}}});
    }
    g["frames"][0]["events"] = json::array({{{"everyTick", true}, {"conditions", {{{"number", -1}}}}, {"actions", actions}}});
    return g;
}

TEST(FlockingPacker, TheKindsFieldsMakeTheirBlocks) {
    TempFolder tmp;
    json state;
    ASSERT_TRUE(packPlayAndDump(tmp, flockingGame().dump(), 2, state));
    const json map = dumpObject(state, "Map"), flock = dumpObject(state, "Flock");
    ASSERT_EQ(map["extension"], "WargameMap");
    EXPECT_EQ(map["width"], 7);
    EXPECT_EQ(map["height"], 3);
    EXPECT_EQ(map["oddColumnsHigh"], true);
    EXPECT_EQ(map["path"], json::array());
    ASSERT_EQ(flock["extension"], "Flocking");
    EXPECT_EQ(flock["cellSize"], 20);
    // Each setting is its number's float, exactly.
    for (int i = 0; i < 12; i++) {
        const double expected = static_cast<float>(0.1 * (i + 1) - 0.5);
        EXPECT_EQ(state["globals"]["values"][static_cast<size_t>(i)].get<double>(), expected) << FLOCKING_FIELDS[i];
    }
}

TEST(FlockingPacker, FieldsOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        int object;
        const char* field;
        json value;
        const char* says;
    };
    const Case cases[] = {
        {"a negative width", 0, "width", -1, "field width"},
        {"more tiles than a map holds", 0, "height", 1048576, "field height"},
        {"columns given as a number", 0, "oddColumnsHigh", 1, "field oddColumnsHigh"},
        {"a cell size of 0", 1, "cellSize", 0, "field cellSize"},
        {"a speed past the float range", 1, "maxSpeed", 1e39, "field maxSpeed"},
        {"a weight of text", 1, "cohesion", "x", "field cohesion"},
        {"a setting to write past 2", 1, "writes", 3, "field writes"},
        {"an unknown field", 1, "speed", 3, "unknown field speed"},
    };
    for (const Case& c : cases) {
        json g = flockingGame();
        g["objects"][static_cast<size_t>(c.object)][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
