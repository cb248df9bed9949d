// What the data file cannot hold is refused with one line rather than cut to its field: integers
// wider than the field they are written in, colours not written "#RRGGBB", and frames of more
// placements than 16-bit level-object handles number.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace packerlimits_test {

using nlohmann::json;

json gameOfEveryWidth() {
    return json::parse(R"j({"name": "Limits", "window": {"width": 320, "height": 240}, "flags": 0,
        "globals": {"values": [1]},
        "images": [{"handle": 1, "xSpot": 0, "ySpot": 0, "palette": {"r": "#FF0000"}, "rows": ["rr"]}],
        "fonts": [{"handle": 0, "face": "Arial", "size": 12}],
        "objects": [
            {"handle": 1, "name": "Ball", "type": "active", "fadeIn": {"code": "ZIGZ", "params": [1, 2, 3]},
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [1]}]}]},
            {"handle": 2, "name": "Floor", "type": "quickBackdrop", "width": 40, "height": 8, "colour": "#00FF00"},
            {"handle": 3, "name": "Note", "type": "text", "width": 100, "height": 20,
             "paragraphs": [{"text": "Hi", "font": 0, "colour": "#FFFFFF"}]},
            {"handle": 4, "name": "Tally", "type": "counter", "width": 40, "height": 12, "font": 0, "flags": 0, "images": [1]},
            {"handle": 5, "name": "Quiz", "type": "question", "question": "?", "font": 0}],
        "frames": [{"name": "One", "width": 320, "height": 240, "background": "#000000",
            "layers": [{"name": "L", "backdrops": [{"object": 2, "x": 0, "y": 0}], "actives": [{"object": 1, "x": 5, "y": 5}]}]}]})j");
}

PlayerResult pack(const TempFolder& tmp, const json& game) {
    {
        std::ofstream out(tmp.file("game.json"));
        out << game.dump();
    }
    return runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
}

TEST(PackerLimits, AValueWiderThanItsFieldIsRefusedAndOneThatFitsPacks) {
    {
        TempFolder tmp;
        PlayerResult r = pack(tmp, gameOfEveryWidth());
        ASSERT_EQ(r.status, 0) << r.errors;
    }
    struct Case {
        const char* pointer;
        const char* value;
        const char* says;  // null: it packs
    } cases[] = {
        {"/globals/values/0", "4294967296", "global values must be integers of 32 bits, not 4294967296"},
        {"/globals/values/0", "-2147483649", "global values must be integers of 32 bits, not -2147483649"},
        {"/globals/values/0", "-2147483648", nullptr},
        {"/objects/0/fadeIn/params/1", "70000", "param 1 of ZIGZ must be an integer of 16 bits, not 70000"},
        {"/objects/0/fadeIn/params/2", "-32769", "param 2 of ZIGZ must be an integer of 16 bits, not -32769"},
        {"/objects/0/fadeIn/params/0", "4294967296", "param 0 of ZIGZ must be an integer of 32 bits, not 4294967296"},
        {"/objects/0/fadeIn/params/0", "70000", nullptr},
        {"/objects/0/fadeIn/params/1", "-32768", nullptr},
        {"/images/0/xSpot", "70000", "xSpot must be an integer of 16 bits, not 70000"},
        {"/images/0/ySpot", "-32769", "ySpot must be an integer of 16 bits, not -32769"},
        {"/images/0/xSpot", "-32768", nullptr},
        {"/window/width", "70000", "width must be an integer of 16 bits, not 70000"},
        {"/flags", "65536", "flags must be an integer of 16 bits, not 65536"},
        {"/objects/2/paragraphs/0/font", "70000", "font must be an integer of 16 bits, not 70000"},
        {"/objects/3/font", "70000", "font must be an integer of 16 bits, not 70000"},
        {"/objects/3/flags", "65536", "flags must be an integer of 16 bits, not 65536"},
        {"/objects/4/font", "-40000", "font must be an integer of 16 bits, not -40000"},
        // Handles that would wrap onto a known image's.
        {"/objects/0/animations/0/directions/0/frames/0", "4294967297", "frame of unknown image 4294967297"},
        {"/objects/3/images/0", "4294967297", "images names an unknown image"},
        // Colours: exactly "#RRGGBB", in either case.
        {"/objects/1/colour", R"j("#-00001")j", "colour must be \"#RRGGBB\", not #-00001"},
        {"/objects/1/colour", R"j("#0x1234")j", "colour must be \"#RRGGBB\", not #0x1234"},
        {"/objects/1/colour", R"j("#+12345")j", "colour must be \"#RRGGBB\", not #+12345"},
        {"/objects/1/colour", R"j("# 12345")j", "colour must be \"#RRGGBB\", not # 12345"},
        {"/objects/1/colour", R"j("#12345g")j", "colour must be \"#RRGGBB\", not #12345g"},
        {"/objects/1/colour", R"j("#1234567")j", "colour must be \"#RRGGBB\", not #1234567"},
        {"/frames/0/background", R"j("#-00001")j", "background must be \"#RRGGBB\", not #-00001"},
        {"/images/0/palette/r", R"j("#-0000F")j", "must be \"#RRGGBB\", not #-0000F"},
        {"/objects/1/colour", R"j("#a0B1c2")j", nullptr},
    };
    for (const Case& c : cases) {
        json game = gameOfEveryWidth();
        game[json::json_pointer(c.pointer)] = json::parse(c.value);
        const std::string what = std::string(c.pointer) + " = " + c.value;
        if (c.says != nullptr) {
            expectPackerRefuses(game.dump(), what, c.says);
        } else {
            TempFolder tmp;
            PlayerResult r = pack(tmp, game);
            EXPECT_EQ(r.status, 0) << what << ": " << r.errors;
        }
    }
}

TEST(PackerLimits, AFrameOfMorePlacementsThanItsHandlesNumberIsRefused) {
    // The level objects' handles are 16-bit, numbered from 0, and so is the size of their table (the
    // largest + 1): 32,767 placements (backdrops and actives together) are the most a frame holds.
    struct Case {
        int backdrops;
        int extraActives;
        bool packs;
    } cases[] = {
        {32767, 0, false},  // with the one active placed already
        {32766, 0, true},
        {32765, 1, true},
        {32766, 1, false},
    };
    for (const Case& c : cases) {
        json game = gameOfEveryWidth();
        json& layer = game["frames"][0]["layers"][0];
        layer["backdrops"] = json::array();
        for (int i = 0; i < c.backdrops; i++) layer["backdrops"].push_back({{"object", 2}, {"x", i % 320}, {"y", i / 320}});
        for (int i = 0; i < c.extraActives; i++) layer["actives"].push_back({{"object", 1}, {"x", 0}, {"y", 0}});
        const std::string what = std::to_string(c.backdrops) + " backdrops and " + std::to_string(1 + c.extraActives) + " actives";
        if (!c.packs) {
            expectPackerRefuses(game.dump(), what, "a frame places at most 32767 objects");
        } else {
            TempFolder tmp;
            PlayerResult r = pack(tmp, game);
            EXPECT_EQ(r.status, 0) << what << ": " << r.errors;
        }
    }
}

// The game's flags and newFlags and a counter's flags and font are bit patterns: a value from -32768
// to 65535 packs, a negative one as the same 16 bits as its unsigned value (-1 as 65535).
TEST(PackerLimits, SixteenBitPatternsAreTakenSignedOrUnsigned) {
    json game = gameOfEveryWidth();
    game["newFlags"] = 0;
    auto packed = [](const json& g, const std::string& what) {
        TempFolder tmp;
        PlayerResult r = pack(tmp, g);
        EXPECT_EQ(r.status, 0) << what << ": " << r.errors;
        return readText(tmp.file("game.gvd"));
    };
    for (const char* pointer : {"/flags", "/newFlags", "/objects/3/flags", "/objects/3/font"}) {
        for (const auto& [value, same] : {std::pair{-1, 65535}, std::pair{-32768, 32768}, std::pair{-2, 65534}}) {
            const std::string what = std::string(pointer) + " = " + std::to_string(value);
            json negative = game, positive = game;
            negative[json::json_pointer(pointer)] = value;
            positive[json::json_pointer(pointer)] = same;
            EXPECT_TRUE(packed(negative, what) == packed(positive, what)) << what << " is not packed as " << same;
        }
        json below = game;
        below[json::json_pointer(pointer)] = -32769;
        expectPackerRefuses(below.dump(), std::string(pointer) + " = -32769", "must be an integer of 16 bits, not -32769");
    }
}

// A NUL byte ends the text for the JSON reader: a description with anything from one on is refused,
// as the same tail after a space is, rather than packed with the tail dropped.
TEST(PackerLimits, ANulByteAfterTheDescriptionIsRefused) {
    const std::string text = gameOfEveryWidth().dump();
    using namespace std::string_literals;
    for (const std::string& tail : {"\0"s, "\0{\"more\": 1}"s, " \0"s, "\n\0 "s, " x"s}) {
        const std::string what = "a tail of " + std::to_string(tail.size()) + " bytes";
        expectPackerRefuses(text + tail, what, "is not valid JSON");
    }
}

}  // namespace packerlimits_test
