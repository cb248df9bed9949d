// The demo's window frame: a sub-application object shows the demo's title frame stretched into its
// box, inside a light edge; the dump names the frame and state of the object's child.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"
#include "PngImage.h"

namespace {

using nlohmann::json;

// The player runs as a separate process, so the test judges it only by its exit status, the JSON
// dump and the screenshot. The dump tells which frame the object's child is playing, and the
// picture tells whether that child is really drawn, stretched, in the right place.
TEST(DemoSubApplication, TheWindowFrameShowsTheTitleStretched) {
    std::ifstream in(std::string(GVD_RESOURCES_DIR) + "/../Demo/demo.json");
    json demo = json::parse(in);
    // Zero stands for "not found", since the player's --frame counts from 1 while the JSON array
    // counts from 0: an entry at index 4 is asked for as frame 5.
    int frame = 0;
    for (size_t i = 0; i < demo["frames"].size(); i++)
        if (demo["frames"][i]["name"] == "Window") frame = static_cast<int>(i) + 1;
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    std::string dump = tmp.file("window.json"), shot = tmp.file("window.png");
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks", "5", "--dump",
                                dump, "--screenshot", shot, GVD_DEMO_FILE});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(dump));
    // Points into j rather than copying, so j has to stay alive and unchanged while it is used.
    const json* window = nullptr;
    for (const json& o : j["objects"])
        if (o["name"] == "Window") window = &o;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ((*window)["type"], 9);
    // The dump counts the child's frame from 0, unlike --frame, so 0 is the title, the same entry
    // as demo["frames"][0] below.
    EXPECT_EQ((*window)["child"], (json{{"frame", 0}, {"state", 3}}));

    auto picture = platform::decodePngFile(shot);
    ASSERT_TRUE(picture.has_value());
    // Pixels are four bytes each, row after row, and the fourth byte is ignored. Eight characters
    // hold the hash sign, six digits and the terminating zero. The digits come out in upper case,
    // so a colour compared with this text must be written that way too, the demo's background
    // included.
    auto at = [&](int x, int y) {
        const uint8_t* p = &picture->pixels[(static_cast<size_t>(y) * static_cast<size_t>(picture->width) + static_cast<size_t>(x)) * 4];
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", p[0], p[1], p[2]);
        return std::string(text);
    };
    EXPECT_EQ(at(10, 10), "#203040");  // the window frame's own background
    EXPECT_EQ(at(37, 27), "#F0F0F0");  // the edge around the box
    // The title's sky fills the box's lower left, where the title frame shows nothing else.
    EXPECT_EQ(at(60, 190), demo["frames"][0]["background"].get<std::string>());
    // Between the edge samples at x 37 and x 282 lie 244 pixels, and between y 27 and y 212 lie
    // 184, which leaves 4 to spare each way around the box.
    EXPECT_EQ(at(282, 212), "#F0F0F0");  // past the stretched 240 x 180 box, the edge again
}

}  // namespace

namespace {

// Each description goes through the real packer, and the accepted one is also played, to show that
// its frame number reaches the running child.
TEST(PackerSubApplication, BoxesAndFramesOutOfRangeAreRefused) {
    struct Case {
        const char* fields;
        const char* error;  // empty: packed
    } cases[] = {
        {R"j("width": 100, "height": 80, "frame": 2, "stretch": true)j", ""},
        {R"j("width": 0, "height": 80, "frame": 2)j", "sub-application boxes go from 1 to 4096 pixels"},
        {R"j("width": 100, "height": 5000, "frame": 2)j", "sub-application boxes go from 1 to 4096 pixels"},
        {R"j("width": 100, "height": 80, "frame": 0)j", "a sub-application's frame goes from 1 to 4096"},
        {R"j("width": 100, "height": 80, "frame": 2, "stretch": 1)j", "stretch must be true or false"},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        // Only the object's fields vary. The description has two frames, so "frame": 2 names
        // "Inner", while the first one places the object.
        std::string text = std::string(R"j({"objects": [{"handle": 1, "type": "subApplication", )j") + c.fields +
                           R"j(}], "frames": [{"layers": [{"objects": [{"object": 1, "x": 0, "y": 0}]}]}, {"name": "Inner"}]})j";
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the packer starts.
        std::ofstream(tmp.file("s.json")) << text;
        PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("s.json"), tmp.file("s.gvd")});
        // A refusal needs both a failing status and the expected message, so that a failure for
        // another reason doesn't pass. There is then no game to play.
        if (*c.error != '\0') {
            EXPECT_NE(packed.status, 0) << c.fields;
            EXPECT_NE(packed.errors.find(c.error), std::string::npos) << c.fields << ": " << packed.errors;
            continue;
        }
        ASSERT_EQ(packed.status, 0) << packed.errors;
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "3", "--dump", tmp.file("d.json"), tmp.file("s.gvd")});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(tmp.file("d.json")));
        ASSERT_EQ(j["objects"].size(), 1u);
        // The description's frame 2 appears as 1 here, because the dump counts from 0.
        EXPECT_EQ(j["objects"][0]["child"], (json{{"frame", 1}, {"state", 3}}));
    }
}

}  // namespace
