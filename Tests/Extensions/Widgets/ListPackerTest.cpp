// The packer's fields of the list and picture objects and the side files it writes beside the data
// file, read back through the player's dump, and the demo's Scrolling frame with both, played
// headless.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"

namespace {

using nlohmann::json;

// The refusal cases change this by position: object 0 is the list and object 1 the picture, side
// file 0 is the picture and side file 1 the text. Keep that order when adding to it.
json listGameJson() {
    return json::parse(R"j({
        "name": "Lists",
        "unicode": true,
        "objects": [
            {"handle": 5, "name": "Names", "type": "extension", "extension": "jxlist", "sorted": true,
             "oneBased": true, "lines": ["pear", "Apple", "fig"]},
            {"handle": 6, "name": "Shown", "type": "extension", "extension": "jxpica", "width": 20, "height": 10,
             "picture": "quarters.png", "fit": true}
        ],
        "sideFiles": [
            {"name": "quarters.png", "width": 6, "height": 4, "quarters": ["#FF0000", "#00FF00", "#0000FF", "#FFFFFF"]},
            {"name": "words.txt", "lines": ["a", "b"]}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 0}]}]}]})j");
}

TEST(ListPacker, FieldsMakeTheBlocksAndSideFilesLieBesideTheDataFile) {
    TempFolder tmp;
    json state;
    ASSERT_TRUE(packPlayAndDump(tmp, listGameJson().dump(), 3, state));
    const json names = dumpObject(state, "Names");
    // Case is ignored, so "Apple" comes before "fig", and the "pear" written first ends up last.
    EXPECT_EQ(names["lines"], json::array({"Apple", "fig", "pear"})) << "sorted as they were added";
    // The dump gives the index, not the number that events see: the list is one-based, yet its
    // first line shows as 0.
    EXPECT_EQ(names["current"], 0);
    const json shown = dumpObject(state, "Shown");
    EXPECT_EQ(shown["picture"]["name"], "quarters.png");
    EXPECT_EQ(shown["picture"]["width"], 6);
    EXPECT_EQ(shown["picture"]["height"], 4);
    // The packer puts a break between the lines and none after the last.
    EXPECT_EQ(readText(tmp.file("words.txt")), "a\nb");

    // Each case spoils one thing in a good description and names a piece of text that the packer's
    // message must contain.
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"a line that is no string", [](json& g) { g["objects"][0]["lines"] = json::array({1}); }, "field lines"},
        {"a picture name too long", [](json& g) { g["objects"][1]["picture"] = std::string(300, 'x'); }, "field picture"},
        {"an unknown field", [](json& g) { g["objects"][1]["zoom"] = 2; }, "unknown field zoom"},
        {"a side file outside the folder", [](json& g) { g["sideFiles"][1]["name"] = "../up.txt"; }, "plain file name"},
        {"a side picture of three quarters",
         [](json& g) { g["sideFiles"][0]["quarters"] = json::array({"#000000", "#000000", "#000000"}); }, "quarters"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one case's fault can't be the reason the next is
        // refused.
        json g = listGameJson();
        c.change(g);
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

TEST(ListPacker, TheDemosScrollingFrameListsTheLevelsAndTurnsItsPicture) {
    // The frame is looked up by its name, so the demo may gain or move frames without breaking
    // this test.
    const int frame = demoFrameNumber("Scrolling");
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks", "5", "--dump",
                                tmp.file("d.json")});
    // The test stops here if the player failed, because there may be no dump to parse.
    ASSERT_EQ(r.status, 0) << r.errors;
    const json state = json::parse(readText(tmp.file("d.json")));
    ASSERT_EQ(state["frame"]["name"], "Scrolling");
    const json list = dumpObject(state, "Level list");
    ASSERT_TRUE(list["lines"].is_array());
    // These numbers follow the demo's content: a seventh level or a renamed second one has to be
    // matched here.
    EXPECT_EQ(list["lines"].size(), 7u);
    EXPECT_EQ(list["lines"][1], "Scrolling");
    EXPECT_EQ(dumpObject(state, "Wheel")["picture"]["width"], 48);
}

}  // namespace
