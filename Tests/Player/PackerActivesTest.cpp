// Actives written by the packer from a game description: their animations reach the player as
// written, and descriptions of actives the packer cannot write are refused with one clear line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace packeractives_test {

using nlohmann::json;

// One image, an active "Spinner" of handle 1 whose animation 0 plays the image in directions 0 and
// 16, placed at (50, 60).
json gameWithActive() {
    // The refusal test below changes this description through JSON pointers, so the order of its
    // arrays matters: directions/1 is direction 16, frames/1 of directions/0 is image 5, and the
    // placed Spinner is actives/0 of layers/0. Moving an entry here silently makes those cases
    // change something else.
    return json::parse(R"j({"name": "Actives", "unicode": true,
        "images": [{"handle": 4, "xSpot": 1, "ySpot": 1, "palette": {"r": "#FF0000"}, "rows": ["rrr", "rrr"]},
                   {"handle": 5, "palette": {"g": "#00FF00"}, "rows": ["gg"]}],
        "objects": [{"handle": 1, "name": "Spinner", "type": "active", "animations": [
            {"number": 0, "directions": [
                {"direction": 0, "minSpeed": 50, "maxSpeed": 50, "frames": [4, 5, 4]},
                {"direction": 16, "frames": [5]}]}]}],
        "frames": [{"name": "Only", "layers": [{"name": "L", "actives": [{"object": 1, "x": 50, "y": 60}]}]}]})j");
}

void writeJson(const std::string& path, const json& j) {
    // The stream is closed when it goes out of scope at the return, so the whole text is on disk
    // before the packer is started on it.
    std::ofstream out(path);
    out << j.dump();
}

TEST(PackerActives, AnActivePlaysItsAnimationAsWritten) {
    TempFolder tmp;
    writeJson(tmp.file("game.json"), gameWithActive());
    // The game is packed once; each case below plays this same file.
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    // A step of 50: frame 1 after the third loop, frame 2 after the fifth.
    struct Case {
        // A frame lasts two loops, so loops 1, 3, 5 and 7 show frames 0, 1, 2 and then 0 again,
        // the seventh having gone round the three frames.
        int ticks, frame;
    } cases[] = {{1, 0}, {3, 1}, {5, 2}, {7, 0}};
    for (const Case& c : cases) {
        std::string dump = tmp.file("dump.json");
        // Each case starts a new player, so its ticks are counted from the start of the game and
        // not from the case before. The dump file is written again each time.
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(c.ticks), "--dump", dump,
                                    tmp.file("game.gvd")});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(dump));
        // Checked with an ASSERT because the lines below index the first object and read its
        // fields; without one they would look up keys in a null value.
        ASSERT_EQ(j["objects"].size(), 1u);
        const json& o = j["objects"][0];
        EXPECT_EQ(o["name"], "Spinner");
        EXPECT_EQ(o["x"], 50);
        EXPECT_EQ(o["animation"], 0);
        // The tick count goes into the failure message, since the cases share this one line.
        EXPECT_EQ(o["animationFrame"], c.frame) << c.ticks;
        EXPECT_EQ(o["direction"], 0);
    }
}

TEST(PackerActives, DescriptionsItCannotWriteAreRefusedWithOneLine) {
    struct Case {
        // Each row changes one field of a description that otherwise packs, so a refusal can only
        // come from that field. This is the label naming the row in a failure.
        const char* what;
        const char* pointer;  // the field to replace, as a JSON pointer
        // JSON text, parsed before it is stored: 64 becomes a number and [] an empty array.
        // Several values sit just past a limit, such as loop 3 for a direction whose three frames
        // are numbered 0 to 2.
        const char* value;
        const char* says;
    } cases[] = {
        {"no animations", "/objects/0/animations", "[]", "needs a non-empty array of animations"},
        {"an animation number too high", "/objects/0/animations/0/number", "64", "animation numbers go from 0 to 63"},
        {"a direction past 31", "/objects/0/animations/0/directions/1/direction", "32", "directions go from 0"},
        {"a direction given twice", "/objects/0/animations/0/directions/1/direction", "0", "direction 0 is given twice"},
        {"a frame of no image", "/objects/0/animations/0/directions/0/frames/1", "9", "frame of unknown image 9"},
        {"no frames", "/objects/0/animations/0/directions/0/frames", "[]", "needs 1 to 255 frames"},
        {"a loop frame outside the frames", "/objects/0/animations/0/directions/0/loop", "3", "loop is the number of a frame"},
        {"a speed past 100", "/objects/0/animations/0/directions/0/maxSpeed", "101", "speeds go from 0 to 100"},
        {"an unknown field", "/objects/0/animations/0/directions/0/speed", "1", "unknown field speed of a direction"},
        {"an active placed as a backdrop", "/frames/0/layers/0/backdrops", R"j([{"object": 1, "x": 0, "y": 0}])j",
         "backdrop of unknown object 1"},
        {"an unknown active placed", "/frames/0/layers/0/actives/0/object", "2", "placed active of unknown active object 2"},
        {"a layer's objects written under its frame", "/frames/0/objects", "[]", "unknown field objects of frame 1"},
        {"a misspelt layer field", "/frames/0/layers/0/backdrop", "[]", "unknown field backdrop of a layer"},
        {"a misspelt game field", "/frameRat", "60", "unknown field frameRat of the game"},
        {"a misspelt window field", "/window/widht", "60", "unknown field widht of the window"},
        {"a misspelt placement field", "/frames/0/layers/0/actives/0/xx", "1", "unknown field xx of a placed active"},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that one broken field doesn't stay in the description of
        // the next.
        json game = gameWithActive();
        // Indexing by pointer replaces a value that exists and creates one that doesn't. With
        // frames/1 and 9 the frames [4, 5, 4] become [4, 9, 4], while /window/widht first adds a
        // window object, which the description lacks, and then the misspelt field in it.
        game[json::json_pointer(c.pointer)] = json::parse(c.value);
        expectPackerRefuses(game.dump(), c.what, c.says);
    }
}

}  // namespace packeractives_test
