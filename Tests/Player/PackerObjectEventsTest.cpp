// Events of actives and of the players written by the packer and played by the player: an active's
// collision with another destroys what it touched and adds to a player's score, its alterable
// values and its shots follow their parameters, and records the packer cannot write are refused
// with one line.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace packerobjectevents_test {

using nlohmann::json;

// A mover on a ball movement heading right towards two coins and a wall, with the frame's events.
json moverGame(const json& events) {
    // Image and hot spot make x and y the middle of a 4 by 4 square. The mover starts at (20,
    // 100), with coins at x 60 and 100 in its way and a third at (200, 20) well above it. The dart
    // is placed in the frame but not created at the start, so a dart in a dump was made by an
    // event.
    json game = json::parse(R"j({
        "name": "Objects",
        "globals": {"values": [0]},
        "images": [
            {"handle": 1, "xSpot": 2, "ySpot": 2, "palette": {"c": "#FFFFFF"}, "rows": ["cccc", "cccc", "cccc", "cccc"]}
        ],
        "objects": [
            {"handle": 10, "name": "Mover", "type": "active",
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [1]}]}],
             "movements": [{"kind": "ball", "speed": 50, "startDirections": [0]}]},
            {"handle": 11, "name": "Coin", "type": "active",
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [1]}]}]},
            {"handle": 12, "name": "Dart", "type": "active", "createAtStart": false,
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [1]}]}]}
        ],
        "frames": [{"name": "Only", "width": 320, "height": 240, "layers": [{"actives": [
            {"object": 10, "x": 20, "y": 100}, {"object": 11, "x": 60, "y": 100}, {"object": 11, "x": 100, "y": 100},
            {"object": 11, "x": 200, "y": 20}, {"object": 12, "x": 0, "y": 0}
        ]}]}]
    })j");
    // The events are added last and refer to objects by handle: 10 for the mover, 11 for the coins
    // and 12 for the dart. Changing a handle above breaks the events of each test.
    game["frames"][0]["events"] = events;
    return game;
}

// Returns its result through a parameter because the ASSERT macros leave with a plain return,
// which needs a void function. They end only this function, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop there as well, instead of reading an empty dump.
void packAndPlay(const json& game, int ticks, json& dump) {
    TempFolder tmp;
    {
        // Closed at the end of its block, so the whole description is on disk before the packer
        // opens it.
        std::ofstream out(tmp.file("game.json"));
        out << game.dump();
    }
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(ticks), "--dump",
                                tmp.file("dump.json"), tmp.file("game.gvd")});
    ASSERT_EQ(r.status, 0) << r.errors;
    dump = json::parse(readText(tmp.file("dump.json")));
}

// Several objects can share a name, as the coins do, so this gathers all of them in the order of
// the dump. No match gives an empty vector, which lets a test count objects that were destroyed.
std::vector<json> objectsNamed(const json& dump, const std::string& name) {
    std::vector<json> out;
    for (const json& o : dump["objects"])
        if (o["name"] == name) out.push_back(o);
    return out;
}

TEST(PackerObjectEvents, ACollisionDestroysWhatItTouchedAndScores) {
    // The first event runs once for each coin hit, and its four actions each leave a separate
    // mark: a coin gone, a score, a global value and an alterable value. The second compares the
    // mover's x with 150 and stops it, so that it comes to rest inside the frame.
    json events = json::parse(R"j([
        {"conditions": [{"object": 10, "number": -14, "params": [{"object": 11}]}],
         "actions": [{"object": 11, "number": 24},
                     {"object": "players", "player": 2, "number": 4, "params": [{"expression": [10]}]},
                     {"number": 5, "params": [{"global": 1}, {"expression": [1]}]},
                     {"object": 10, "number": 32, "params": [{"alterableValue": 3}, {"expression": [2]}]}]},
        {"everyTick": true, "conditions": [{"object": 10, "number": -17, "params": [{"expression": [150], "comparison": ">"}]}],
         "actions": [{"object": 10, "number": 4}]}
    ])j");
    json j;
    // 120 ticks must be enough for the mover to pass both coins and x 150, as the checks below
    // read only the final state.
    ASSERT_NO_FATAL_FAILURE(packAndPlay(moverGame(events), 120, j));
    // The two coins on its way went, each scoring 10 for player 2 and counting in global value 1 and adding 2 to its alterable value 3; the
    // one above stays. Past x 150 it stopped.
    EXPECT_EQ(objectsNamed(j, "Coin").size(), 1u) << j["objects"].dump();
    // Players are numbered from 1 in the description but from 0 in the dump, so player 2 is index
    // 1. Two coins at 10 each make 20.
    EXPECT_EQ(j["players"]["scores"][1], 20);
    // Shows that the score went to the player named and not to the first one.
    EXPECT_EQ(j["players"]["scores"][0], 0);
    std::vector<json> mover = objectsNamed(j, "Mover");
    ASSERT_EQ(mover.size(), 1u);
    // Global values also count from 1 in the description, so global 1 is index 0; it gains 1 for
    // each of the two coins.
    EXPECT_EQ(j["globals"]["values"][0], 2);
    // Alterable values, unlike globals, are numbered from 0 to 25, which makes 26. The size is
    // asserted first so that index 3 can be read.
    ASSERT_EQ(mover[0]["values"].size(), 26u);
    // The event adds 2 to alterable value 3 for each coin, so two coins leave 4.
    EXPECT_EQ(mover[0]["values"][3], 4);
    // The stop takes effect only once x is already greater than 150, so the exact place depends on
    // the length of a step. The bounds allow for that, and still fail if the mover never stopped.
    EXPECT_GT(mover[0]["x"].get<int>(), 150);
    EXPECT_LT(mover[0]["x"].get<int>(), 200);
    EXPECT_EQ(mover[0]["speed"], 0);
}

TEST(PackerObjectEvents, AShotLeavesFromItsShooterInItsDirection) {
    // Shooting and stopping belong to the same event, so the mover stays near its starting point
    // while the dart flies on. The shot's y is an offset from the shooter, and its x is left out.
    json events = json::parse(R"j([
        {"conditions": [{"number": -6}], "everyTick": true,
         "actions": [{"object": 10, "number": 29, "params": [{"shoot": {"object": 12, "speed": 100, "y": -30}}]},
                     {"object": 10, "number": 4}]}
    ])j");
    json j;
    ASSERT_NO_FATAL_FAILURE(packAndPlay(moverGame(events), 10, j));
    std::vector<json> dart = objectsNamed(j, "Dart");
    // Exactly one dart after ten ticks shows that the event ran a single time, even though it is
    // marked everyTick.
    ASSERT_EQ(dart.size(), 1u) << j["objects"].dump();
    // Made 30 pixels above the mover's hot spot, flying right as the mover headed.
    EXPECT_EQ(dart[0]["y"], 70);
    // The mover was stopped near x 20, so an x beyond 30 means the dart moved by itself.
    EXPECT_GT(dart[0]["x"].get<int>(), 30);
    EXPECT_EQ(dart[0]["direction"], 0);
}

TEST(PackerObjectEvents, TheCreateActionMakesAnActiveWhereItSays) {
    // Here x and y are positions in the frame, not offsets from an object as with a shot. The
    // mover is stopped only to keep it out of the way.
    json events = json::parse(R"j([
        {"conditions": [{"number": -6}], "everyTick": true,
         "actions": [{"object": "create", "number": 0, "params": [{"create": {"object": 12, "x": 250, "y": 40}}]},
                     {"object": 10, "number": 4}]}
    ])j");
    json j;
    ASSERT_NO_FATAL_FAILURE(packAndPlay(moverGame(events), 5, j));
    std::vector<json> dart = objectsNamed(j, "Dart");
    ASSERT_EQ(dart.size(), 1u) << j["objects"].dump();
    // The dart has no movement of its own and was not shot, so after five ticks it is still at the
    // very point where it was created.
    EXPECT_EQ(dart[0]["x"], 250);
    EXPECT_EQ(dart[0]["y"], 40);
}

// Each case is a whole event list that parses as JSON, so what gets refused is the meaning of a
// record and not its syntax.
TEST(PackerObjectEvents, RecordsItCannotWriteAreRefusedWithOneLine) {
    // Several cases take the nearest value outside a range: player 5 where 1 to 4 are allowed,
    // alterable value 26 where 25 is the last, layer 0 where counting starts at 1, and border 0, a
    // mask with no side set.
    struct Case {
        const char* what;
        const char* events;
        const char* says;
    } cases[] = {
        {"a condition beyond the common ones", R"j([{"conditions": [{"object": 10, "number": -41}], "actions": [{"number": 0}]}])j",
         "no active condition -41"},
        {"an action between the common and the active's own",
         R"j([{"conditions": [{"number": -1}], "actions": [{"object": 10, "number": 70}]}])j", "no active action 70"},
        {"an object that is not an active", R"j([{"conditions": [{"object": 99, "number": -1}], "actions": [{"number": 0}]}])j",
         "object 99 is not an active"},
        {"a fifth player", R"j([{"conditions": [{"number": -1}], "actions": [{"object": "players", "player": 5, "number": 4}]}])j",
         "needs its player, from 1 to 4"},
        {"a player on the system object", R"j([{"conditions": [{"number": -1}], "actions": [{"player": 1, "number": 4}]}])j",
         "only the players object's records name a player"},
        {"a shot of the system object",
         R"j([{"conditions": [{"number": -1}], "actions": [{"number": 5, "params": [{"shoot": {"object": 12}}]}]}])j",
         "only an active's action shoots"},
        {"a shot's unknown field",
         R"j([{"conditions": [{"number": -1}], "actions": [{"object": 10, "number": 29, "params": [{"shoot": {"object": 12, "z": 1}}]}]}])j",
         "unknown field z of a shot"},
        {"a creation in layer 0",
         R"j([{"conditions": [{"number": -1}], "actions": [{"object": "create", "number": 0, "params": [{"create": {"object": 12, "layer": 0}}]}]}])j",
         "layer is a layer number from 1"},
        {"value 26", R"j([{"conditions": [{"number": -1}], "actions": [{"object": 10, "number": 31, "params": [{"alterableValue": 26}]}]}])j",
         "alterable values go from 0 to 25"},
        {"an empty border", R"j([{"conditions": [{"object": 10, "number": -12, "params": [{"border": 0}]}], "actions": [{"number": 0}]}])j",
         "border is a mask from 1 to 15"},
    };
    // The rest of the game is the one that packs in the tests above, so the text searched for has
    // to come from the events of the case.
    for (const Case& c : cases) expectPackerRefuses(moverGame(json::parse(c.events)).dump(), c.what, c.says);
}

}  // namespace packerobjectevents_test
