// The create-objects and players records of game descriptions, packed and played: objects made at
// a parent and in the frame, counted, and the players' scores, lives and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace {

using nlohmann::json;

// Two boxes stand in the frame from the start, both in its second layer, and the players begin
// with a score of 5 and 3 lives. The sums expected below start from these numbers.
json game(const json& events) {
    json g = json::parse(R"j({"name": "Create", "unicode": true, "globals": {"values": [0, 0], "strings": []},
        "players": {"score": 5, "lives": 3},
        "images": [{"handle": 4, "xSpot": 1, "ySpot": 1, "palette": {"r": "#FF0000"}, "rows": ["rrr", "rrr", "rrr"]}],
        "objects": [{"handle": 1, "name": "Box", "type": "active", "animations": [
            {"number": 0, "directions": [{"direction": 0, "frames": [4]}]}]}],
        "frames": [{"name": "Only", "layers": [{"name": "Back"},
            {"name": "Front", "actives": [{"object": 1, "x": 50, "y": 60}, {"object": 1, "x": 150, "y": 70}]}]}]})j");
    // The events replace whatever the frame would have had, so each caller passes the complete
    // list.
    g["frames"][0]["events"] = events;
    return g;
}

// What play() returns. The dump is filled only when both programs succeed; otherwise status and
// errors come from the one that failed.
struct Played {
    // Starts at a failing value, so a result nobody filled in can't pass for a success.
    int status = -1;
    std::string errors;
    json dump;
};

Played play(const json& g, int ticks) {
    TempFolder tmp;
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the packer reads it.
    std::ofstream(tmp.file("game.json")) << g.dump();
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    // A refused description ends here and the player is never started, so the errors are the
    // packer's own.
    if (packed.status != 0) return {packed.status, packed.errors, {}};
    std::string dump = tmp.file("dump.json");
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(ticks), "--dump", dump, tmp.file("game.gvd")});
    if (r.status != 0) return {r.status, r.errors, {}};
    return {0, "", json::parse(readText(dump))};
}

TEST(PackerCreate, ObjectsMadeAtParentsAndInTheFrameAndThePlayers) {
    // While there are fewer than 4 boxes: one at each box, 10 pixels right. Once: one in the frame
    // (its layer 5 held to the frame's two). Every tick: player 1 scores the number of objects; player 2
    // loses a life; player 3 is named.
    json events = json::parse(R"j([
        {"everyTick": true, "conditions": [{"object": "create", "number": -3, "params": [{"expression": [4], "comparison": "<"}]}],
         "actions": [{"object": "create", "number": 0, "params": [{"create": {"object": 1, "parent": 1, "x": 10}}]}]},
        {"everyTick": true, "conditions": [{"number": -8, "params": [{"global": 1}, {"expression": [0]}]}],
         "actions": [{"object": "create", "number": 0, "params": [{"create": {"object": 1, "x": 7, "y": 8, "layer": 5, "flags": 8}}]},
                     {"number": 3, "params": [{"global": 1}, {"expression": [1]}]}]},
        {"everyTick": true, "conditions": [{"number": -1}],
         "actions": [{"object": "players", "player": 1, "number": 4, "params": [{"expression": [{"objects": 0}]}]},
                     {"object": "players", "player": 2, "number": 7, "params": [{"expression": [1]}]},
                     {"object": "players", "player": 3, "number": 10, "params": [{"stringExpression": [{"string": "Ann"}]}]},
                     {"number": 3, "params": [{"global": 2}, {"expression": [{"players": 1, "player": 2}]}]}]}
    ])j");
    // Both creating events act in tick 1 only: afterwards there are 5 boxes, not fewer than 4, and
    // global 1 is 1, so its comparison with 0 fails. Ticks 2 and 3 change only the players and
    // global 2.
    Played p = play(game(events), 3);
    ASSERT_EQ(p.status, 0) << p.errors;
    std::vector<std::pair<int, int>> boxes;
    for (const json& o : p.dump["objects"]) boxes.emplace_back(o["x"], o["y"]);
    // Sorted by x and then y, so the comparison doesn't depend on the order in which the player
    // lists its objects.
    std::sort(boxes.begin(), boxes.end());
    // Tick 1 doubles the two boxes and adds one in the frame; then there are 5.
    EXPECT_EQ(boxes, (std::vector<std::pair<int, int>>{{7, 8}, {50, 60}, {60, 60}, {150, 70}, {160, 70}}));
    // The score grows by the number of objects at each tick. The counting event comes after the
    // creating ones, so it already sees 5 boxes in tick 1: 5 + 5 + 5 + 5 = 20.
    EXPECT_EQ(p.dump["players"]["scores"][0], 5 + 3 * 5);
    // Player 2 is at index 1, as the lists count from 0. One life is lost in each of the three
    // ticks, which takes 3 down to 0.
    EXPECT_EQ(p.dump["players"]["lives"][1], 0);
    EXPECT_EQ(p.dump["players"]["names"][2], "Ann");
    EXPECT_EQ(p.dump["globals"]["values"][1], 0);  // player 2's lives, read back
}

TEST(PackerCreate, DescriptionsItCannotWriteAreRefusedWithOneLine) {
    struct Case {
        const char* what;
        // A single condition or action, as JSON text; the loop below builds the rest of the event
        // around it.
        const char* record;
        // Searched for inside the error text, so it need only be a part of the line printed.
        const char* message;
    };
    const Case cases[] = {
        {"an unknown create condition", R"j({"object": "create", "number": -9})j", "no create-objects condition -9"},
        {"a players action without player", R"j({"object": "players", "number": 0, "params": [{"expression": [1]}]})j",
         "needs its player, from 1 to 4"},
        {"player 5", R"j({"object": "players", "player": 5, "number": 0})j", "needs its player, from 1 to 4"},
        {"a player on a system record", R"j({"number": 3, "player": 1})j", "only the players object's records name a player"},
        {"a creation without object", R"j({"object": "create", "number": 0, "params": [{"create": {"x": 1}}]})j",
         "a creation needs the handle of its object"},
        {"a layer 0", R"j({"object": "create", "number": 0, "params": [{"create": {"object": 1, "layer": 0}}]})j",
         "layer is a layer number from 1"},
        {"an unknown position field", R"j({"number": 3, "params": [{"position": {"z": 1}}]})j", "unknown field z of a position"},
        {"a short zone", R"j({"number": 3, "params": [{"zone": [1, 2, 3]}]})j", "a zone is [left, top, right, bottom]"},
        {"a players expression 2", R"j({"number": 3, "params": [{"expression": [{"players": 2, "player": 1}]}]})j",
         "a players expression is"},
    };
    for (const Case& c : cases) {
        json record = json::parse(c.record);
        // The sign tells the two kinds apart: the conditions in these descriptions have negative
        // numbers and the actions numbers from 0. So -9 goes among the conditions and 3 among the
        // actions.
        bool condition = record["number"].get<int>() < 0;
        // An event needs a condition and an action, so the record under test is paired with a
        // valid partner: a condition gets an action setting global 1 to 1, an action gets
        // condition -1. If the partner were missing, the packer would have a second reason to
        // refuse.
        json e = {{"conditions", json::array({condition ? record : json{{"number", -1}}})},
                  {"actions", json::array({condition ? json{{"number", 3}, {"params", json::array({{{"global", 1}}, {{"expression", {1}}}})}} : record})}};
        // json::array makes a list of this one event, the form game() stores in the frame.
        Played p = play(game(json::array({e})), 1);
        // play() reports a failure of either program through the same status; the message checked
        // next shows that the refusal is the intended one.
        EXPECT_NE(p.status, 0) << c.what;
        EXPECT_NE(p.errors.find(c.message), std::string::npos) << c.what << ": " << p.errors;
    }
}

}  // namespace
