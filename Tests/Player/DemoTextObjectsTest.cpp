// Text, counter, score and lives objects of game descriptions, packed and played: the demo's title,
// counters, score and lives in the dump and on the screen, and a description's texts in both string
// widths, players and descriptions the packer refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlatformFont.h"
#include "PlayerSupport.h"
#include "PngImage.h"

namespace demotextobjects_test {

using nlohmann::json;

// Gives the first object of that name, or null when there is none. The result points into the
// dump, so the dump must outlive it and can't be a temporary.
const json* objectNamed(const json& dump, const std::string& name) {
    for (const json& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

// One short run gives both the dump, checked for exact values, and the screenshot, checked by
// counting pixels of the expected colours.
TEST(DemoTextObjects, TheTitleCountersScoreAndLivesShowWhatTheDescriptionGives) {
    TempFolder tmp;
    std::string dump = tmp.file("demo.json"), shot = tmp.file("demo.png");
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "3", "--dump", dump, "--screenshot", shot});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(dump));
    // The key differs by kind of object: a text reports "text", the others "value". Holding the
    // expected value as json lets one comparison serve strings and numbers alike.
    struct Expected {
        const char* name;
        int type;
        const char* key;
        json value;
    } expected[] = {
        {"Title", 3, "text", "GVD Engine Demo"}, {"Counter", 7, "value", 2048}, {"Bar", 7, "value", 70},
        {"Score", 5, "value", 150},              {"Lives", 6, "value", 3},
    };
    for (const Expected& e : expected) {
        const json* o = objectNamed(j, e.name);
        ASSERT_NE(o, nullptr) << e.name;
        EXPECT_EQ((*o)["type"], e.type) << e.name;
        EXPECT_EQ((*o)[e.key], e.value) << e.name;
    }
    // Objects without shown content have neither field.
    for (const json& o : j["objects"])
        if (o["type"] != 3) { EXPECT_FALSE(o.contains("text")) << o["name"]; }
    auto picture = platform::decodePngFile(shot);
    ASSERT_TRUE(picture);
    // Packs red, green and blue into one number and leaves out the fourth byte, so E0, 30, 50
    // becomes 0xE03050.
    auto rgb = [&](int x, int y) {
        const uint8_t* p = &picture->pixels[(static_cast<size_t>(y) * picture->width + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // Only exact matches count, so pixels blended at a glyph's edge are left out. The limits are
    // low for the areas searched (8400, 960 and 700 pixels), which leaves the exact shapes free.
    int white = 0, hearts = 0, digits = 0;
    for (int y = 8; y < 36; y++)
        for (int x = 10; x < 310; x++) white += rgb(x, y) == 0xFFFFFF;
    for (int y = 74; y < 90; y++)
        for (int x = 10; x < 70; x++) hearts += rgb(x, y) == 0xE03050;
    for (int y = 50; y < 64; y++)
        for (int x = 150; x < 200; x++) digits += rgb(x, y) == 0xFFE080;
    EXPECT_GT(white, 100);   // the title
    EXPECT_GT(hearts, 300);  // three lives
    EXPECT_GT(digits, 100);  // "2048"
}

// The stream closes on return, so a program started afterwards reads the whole file.
void writeJson(const std::string& path, const json& j) {
    std::ofstream out(path);
    out << j.dump();
}

// The same description is packed once per string width, and the dump must give the same text and
// values both times.
TEST(DemoTextObjects, PackedTextsKeepTheirTextInBothStringWidths) {
    for (bool unicode : {true, false}) {
        // In this raw string the escape in "café" is left for the JSON parser to decode. Font 3
        // and object 3 share a number without clashing, and "Left" names no font at all. The score
        // and lives come from "players", not from the objects that show them.
        json game = json::parse(R"j({"name": "Texts", "players": {"score": 7, "lives": 2},
          "fonts": [{"handle": 3, "face": "Times New Roman", "size": 14, "italic": true}],
          "objects": [
            {"handle": 1, "name": "Note", "type": "text", "width": 200, "height": 40,
             "paragraphs": [{"text": "caf\u00e9 au lait", "font": 3, "colour": "#102030", "align": "right", "vertical": "bottom"}]},
            {"handle": 2, "name": "Points", "type": "score", "display": "text", "player": 1, "width": 60, "height": 20, "font": 3},
            {"handle": 3, "name": "Left", "type": "lives", "display": "text", "player": 1, "width": 60, "height": 20}],
          "frames": [{"name": "Only", "layers": [{"name": "L", "objects": [
            {"object": 1, "x": 5, "y": 6}, {"object": 2, "x": 100, "y": 100}, {"object": 3, "x": 100, "y": 150}]}]}]})j");
        // Set after parsing, so the two rounds differ in nothing but the string width.
        game["unicode"] = unicode;
        TempFolder tmp;
        writeJson(tmp.file("game.json"), game);
        PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
        ASSERT_EQ(packed.status, 0) << packed.errors;
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file("d.json"), tmp.file("game.gvd")});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(tmp.file("d.json")));
        ASSERT_NE(objectNamed(j, "Note"), nullptr);
        // Here the compiler decodes the escape, so the comparison also checks that the accented
        // letter comes back as UTF-8 from either width.
        EXPECT_EQ((*objectNamed(j, "Note"))["text"], "caf\u00e9 au lait") << unicode;
        EXPECT_EQ((*objectNamed(j, "Note"))["x"], 5);
        EXPECT_EQ((*objectNamed(j, "Points"))["value"], 7);
        EXPECT_EQ((*objectNamed(j, "Left"))["value"], 2);
    }
}

// Each case has one bad field in an otherwise small object, and the packer must stop on it and say
// which rule was broken.
TEST(DemoTextObjects, DescriptionsOfShownObjectsThePackerCannotWriteAreRefused) {
    struct Case {
        const char* what;
        const char* object;
        // A fragment of the message, looked for anywhere in the packer's error output, so the
        // wording around it may change.
        const char* error;
    } cases[] = {
        {"an unknown display", R"j({"handle": 1, "type": "counter", "display": "dial"})j", "display is"},
        {"a player beyond 4", R"j({"handle": 1, "type": "score", "player": 5})j", "players go from 1 to 4"},
        {"digits of an unknown image", R"j({"handle": 1, "type": "counter", "images": [99]})j", "unknown image"},
        {"an unknown alignment", R"j({"handle": 1, "type": "text", "paragraphs": [{"text": "x", "align": "middle"}]})j", "align is"},
        {"a box too large", R"j({"handle": 1, "type": "text", "width": 5000})j", "boxes go from 0 to 1024"},
    };
    for (const Case& c : cases) {
        // The only frame places no objects, so the refusal has to come from the object's own
        // description, even though it is never shown.
        json game = json::parse(R"j({"name": "Bad", "frames": [{"name": "Only"}]})j");
        game["objects"] = json::array({json::parse(c.object)});
        TempFolder tmp;
        writeJson(tmp.file("game.json"), game);
        PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
        EXPECT_NE(packed.status, 0) << c.what;
        // Checked besides the status, since a packer failing for an unrelated reason would also
        // return non-zero.
        EXPECT_NE(packed.errors.find(c.error), std::string::npos) << c.what << ": " << packed.errors;
    }
}

}  // namespace demotextobjects_test
