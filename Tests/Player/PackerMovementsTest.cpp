// Movements written by the packer from a game description reach the player as written, and
// movements it cannot write are refused with one clear line.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace packermovements_test {

using nlohmann::json;

// An active "Walker" at (50, 60) that follows a path of 20 pixels right, then 20 down, at one pixel
// a tick, pausing 10 fiftieths of a second at the corner; and one of eight directions that no
// joystick moves.
json gameWithMovements() {
    // The tests reach into this description by JSON pointer, so the order of its objects matters:
    // /objects/0 is Walker and /objects/1 is Steered. Each path step names only the axis it moves
    // on, and the pause belongs to the second step, so it is taken at the corner before the move
    // down begins. Steered lists only the four directions 0, 8, 16 and 24.
    return json::parse(R"j({"name": "Moves",
        "images": [{"handle": 4, "palette": {"r": "#FF0000"}, "rows": ["rr", "rr"]}],
        "objects": [
            {"handle": 1, "name": "Walker", "type": "active",
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [4]}]}],
             "movements": [{"kind": "path", "steps": [{"dx": 20, "speed": 8}, {"dy": 20, "speed": 8, "pause": 10,
                                                                              "name": "corner"}]}]},
            {"handle": 2, "name": "Steered", "type": "active",
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [4]}]}],
             "movements": [{"kind": "eightDirections", "speed": 40, "directions": [0, 8, 16, 24]}]}],
        "frames": [{"name": "Only", "layers": [{"name": "L", "actives": [{"object": 1, "x": 50, "y": 60},
                                                                         {"object": 2, "x": 200, "y": 60}]}]}]})j");
}

// Packs once and then plays the same file for several lengths of time, so that each leg of the
// path and the pause between them is looked at separately.
TEST(PackerMovements, APathIsFollowedAsWritten) {
    // Declared before the lambda that captures it by reference, since each later run writes its
    // dump into this folder.
    TempFolder tmp;
    {
        // The inner block closes the stream before the packer starts. Without it the text could
        // still be in the stream's buffer and the packer would read an incomplete description.
        std::ofstream out(tmp.file("game.json"));
        out << gameWithMovements().dump();
    }
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    // Each call starts the player afresh and runs it from tick 0, so the readings don't build on
    // one another. The dump file is overwritten each time, which is harmless because it is parsed
    // before the next run.
    auto at = [&](int ticks) {
        std::string dump = tmp.file("dump.json");
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(ticks), "--dump", dump,
                                    tmp.file("game.gvd")});
        EXPECT_EQ(r.status, 0) << r.errors;
        return json::parse(readText(dump));
    };
    // Both moments lie on the first leg of 20 pixels. At one pixel a tick, ticks 5 and 10 are 5
    // pixels apart, and comparing the difference avoids depending on the tick in which the first
    // pixel is made.
    json early = at(5), later = at(10);
    const json a = dumpObject(early, "Walker"), b = dumpObject(later, "Walker");
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_EQ(b["x"].get<int>() - a["x"].get<int>(), 5);
    EXPECT_EQ(b["y"], 60);
    EXPECT_EQ(b["direction"], 0);
    // At the corner after 20 pixels, then 10 fiftieths of a second (10 ticks at 50 a second) still.
    json corner = dumpObject(at(30), "Walker");
    // The walker starts at x 50 and the first step adds 20, hence 70. An unchanged y of 60 shows
    // that the second step has not begun while the pause lasts.
    EXPECT_EQ(corner["x"], 70);
    EXPECT_EQ(corner["y"], 60);
    json down = dumpObject(at(45), "Walker");
    EXPECT_EQ(down["x"], 70);
    // Some 20 ticks of walking and 10 of pause leave about 15 for the way down, which is 20 pixels
    // long. Only the sense of the move is checked, so a tick more or less at the corner does not
    // matter.
    EXPECT_GT(down["y"].get<int>(), 60);
    // Directions run from 0 to 31, with 0 to the right, and a walker going down the screen faces
    // 24. The path sets the direction itself, as the description gives none for the steps.
    EXPECT_EQ(down["direction"], 24);
    // The run has no input, so an object steered by eight directions stays at the x where the
    // frame placed it.
    EXPECT_EQ(dumpObject(later, "Steered")["x"], 200);
}

// Each case changes a single value of a description that otherwise packs, so the refusal can only
// come from that value.
TEST(PackerMovements, MovementsItCannotWriteAreRefusedWithOneLine) {
    // The value is JSON text, not a plain string: 101 becomes a number, while teleport needs its
    // inner quotes to become a string. The numeric cases sit just past the limit, such as 101 for
    // a speed of at most 100 or 32 for a direction of at most 31.
    struct Case {
        const char* what;
        const char* pointer;
        const char* value;
        const char* says;
    } cases[] = {
        {"an unknown kind", "/objects/0/movements/0/kind", R"("teleport")", "a movement's kind is"},
        {"a speed past 100", "/objects/1/movements/0/speed", "101", "speed of a movement goes from 0 to 100"},
        {"an unknown field", "/objects/1/movements/0/gravity", "3", "unknown field gravity of a eightDirections movement"},
        {"steps of another kind", "/objects/1/movements/0/steps", "[]", "unknown field steps"},
        {"a direction past 31", "/objects/1/movements/0/directions", "[32]", "directions from 0 to 31"},
        {"a path without steps", "/objects/0/movements/0/steps", "{}", "needs an array of at most 1000 steps"},
        {"an unknown step field", "/objects/0/movements/0/steps/0/length", "3", "unknown field length of a path step"},
        {"a player past 4", "/objects/0/movements/0/player", "5", "player of a movement goes from 1 to 4"},
        {"not an array", "/objects/0/movements", "{}", "movements must be an array"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that a bad value from one does not remain in the next and
        // hide its message.
        json game = gameWithMovements();
        // Indexing a non-const json by pointer adds a member that is absent. That is how gravity,
        // length and player get into objects that don't have them, whereas kind, speed and
        // directions are replaced.
        game[json::json_pointer(c.pointer)] = json::parse(c.value);
        expectPackerRefuses(game.dump(), c.what, c.says);
    }
}

// Plays the demo file rather than a game packed here, so its numbers depend on the demo's own
// frame and have to change along with it.
TEST(PackerMovements, TheDemosFollowerPausesAtItsCorner) {
    TempFolder tmp;
    // 3.75 pixels a tick: the corner 120 pixels on is reached in the 33rd tick, and the pause there
    // lasts a second, 60 ticks of the demo's rate.
    struct Case {
        // At 3.75 pixels a tick, 20 ticks cover 75 of the 120 pixels. Ticks 40 and 85 fall inside
        // the pause, which runs from about tick 33 to 93, and by tick 110 the follower has left
        // again.
        int ticks;
        bool atCorner;
    } cases[] = {{20, false}, {40, true}, {85, true}, {110, false}};
    for (const Case& c : cases) {
        std::string dump = tmp.file("dump.json");
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(c.ticks), "--frame", "7",
                                    "--dump", dump, GVD_DEMO_FILE});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(dump));
        // Frames are chosen by number, so the name confirms that number 7 is still the frame these
        // positions belong to.
        EXPECT_EQ(j["frame"]["name"], "Movements");
        json follower = dumpObject(j, "Follower");
        ASSERT_TRUE(follower.is_object());
        // Both coordinates must match, since a follower on either leg shares one of them with the
        // corner.
        bool corner = follower["x"] == 160 && follower["y"] == 40;
        EXPECT_EQ(corner, c.atCorner) << c.ticks << ": " << follower.dump();
    }
}

TEST(PackerMovements, ExtensionMovementsMoveThePackedGame) {
    // A satellite standing at the top of its circle, and a flyer crossing the frame along a flat wave.
    json game = json::parse(R"j({"name": "Orbit",
        "images": [{"handle": 4, "palette": {"r": "#FF0000"}, "rows": ["rr", "rr"]}],
        "objects": [
            {"handle": 1, "name": "Satellite", "type": "active",
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [4]}]}],
             "movements": [{"kind": "circular", "centerX": 100, "centerY": 100, "radius": 50, "startAngle": 90,
                            "angularSpeed": 0}]},
            {"handle": 2, "name": "Flyer", "type": "active",
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [4]}]}],
             "movements": [{"kind": "sineWave", "speed": 100, "endX": 300, "endY": 40, "amplitude": 0}]}],
        "frames": [{"name": "Only", "layers": [{"name": "L", "actives": [{"object": 1, "x": 0, "y": 0},
                                                                         {"object": 2, "x": 0, "y": 40}]}]}]})j");
    TempFolder tmp;
    {
        std::ofstream out(tmp.file("game.json"));
        out << game.dump();
    }
    // Both movements go through the packer and the player together, so one run of ten ticks serves
    // for the two objects.
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    std::string dump = tmp.file("dump.json");
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "10", "--dump", dump, tmp.file("game.gvd")});
    ASSERT_EQ(r.status, 0) << r.errors;
    json state = json::parse(readText(dump));
    const json sat = dumpObject(state, "Satellite"), flyer = dumpObject(state, "Flyer");
    ASSERT_TRUE(sat.is_object() && flyer.is_object());
    // The satellite is placed at (0, 0), so its position can come only from the movement: angle 90
    // on a radius of 50 about (100, 100) is straight up, at y 100 - 50 = 50. An angular speed of 0
    // keeps it there whatever the tick.
    EXPECT_EQ(sat["x"], 100);
    EXPECT_EQ(sat["y"], 50);
    // The flyer starts and ends at y 40, and an amplitude of 0 leaves the wave flat, so y must not
    // change at all.
    EXPECT_EQ(flyer["y"], 40);
    EXPECT_GT(flyer["x"].get<int>(), 0);
    EXPECT_EQ(flyer["x"].get<int>() % 2, 0);

    // A field another kind does not take is refused.
    game["objects"][0]["movements"][0]["sides"] = 3;
    {
        // The description that packed above is reused with one extra field, so the refusal is due
        // to that field alone. It goes to its own file names, apart from the good game.
        std::ofstream out(tmp.file("bad.json"));
        out << game.dump();
    }
    PlayerResult refused = runProgram(GVD_PACKER_PATH, {tmp.file("bad.json"), tmp.file("bad.gvd")});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.errors.find("unknown field sides of a circular movement"), std::string::npos) << refused.errors;
}

}  // namespace packermovements_test
