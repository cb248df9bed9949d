// The packer's fields of the match board and the path mover: they become the blocks (read back
// through the player's dump: the board's size and bricks, the mover's journey and travel), and
// fields out of range are refused with one line naming them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"

namespace {

using nlohmann::json;

json gameBoardGame() {
    return json::parse(R"j({
        "name": "Boards",
        "objects": [
            {"handle": 5, "name": "Board", "type": "extension", "extension": "AdvGameBoard",
             "width": 3, "height": 2, "minConnected": 2, "originX": 4, "cellWidth": 10, "triggerMoved": true},
            {"handle": 6, "name": "Route", "type": "extension", "extension": "AdvPathMov",
             "speed": 12.5, "xOffset": 3, "changeDirection": true}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 0}]}],
          "events": [{"everyTick": true, "conditions": [{"number": -6}], "actions": [
            {"object": 5, "number": 0, "params": [{"expression": [2]}, {"expression": [0]}, {"expression": [7]}]},
            {"object": 5, "number": 12},
            {"object": 6, "number": 0, "params": [{"expression": [0]}, {"expression": [0]}]},
            {"object": 6, "number": 0, "params": [{"expression": [100]}, {"expression": [0]}]},
            {"object": 6, "number": 3, "params": [{"expression": [1]}, {"expression": [2]}, {"expression": [1.0]}]},
            {"object": 6, "number": 4, "params": [{"expression": [1]}]},
            {"object": 6, "number": 8, "params": [{"expression": [2]}]},
            {"object": 6, "number": 11}]}]}]})j");
}

TEST(GameBoardPacker, TheFieldsMakeTheBlocks) {
    TempFolder tmp;
    json state;
    ASSERT_TRUE(packPlayAndDump(tmp, gameBoardGame().dump(), 3, state));
    const json board = dumpObject(state, "Board"), route = dumpObject(state, "Route");
    ASSERT_EQ(board["extension"], "AdvGameBoard");
    // The brick set at (2, 0) has fallen one row.
    EXPECT_EQ(board["board"], json::parse(R"({"width": 3, "height": 2, "bricks": [[0, 0, 0], [0, 0, 7]]})"));
    ASSERT_EQ(route["extension"], "AdvPathMov");
    EXPECT_EQ(route["journey"], json::parse("[1, 2]"));  // 12.5 a tick: two ticks of travel so far
    EXPECT_EQ(route["moving"], true);
}

TEST(GameBoardPacker, FieldsOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        int object;
        const char* field;
        json value;
        const char* says;
    };
    const Case cases[] = {
        {"a negative width", 0, "width", -1, "field width"},
        {"more cells than a board holds", 0, "height", 1048576, "field height"},
        {"a negative speed", 1, "speed", -2, "field speed"},
        {"a host size past 16 bits", 1, "width", 40000, "field width"},
        {"an unknown field", 1, "cellWidth", 3, "unknown field cellWidth"},
    };
    for (const Case& c : cases) {
        json g = gameBoardGame();
        g["objects"][c.object][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
