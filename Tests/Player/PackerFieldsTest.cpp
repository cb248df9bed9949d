// The packer reads every field of every object it is given: a field no reader takes (a misspelt
// name, or one that belongs to another kind of object) is refused with one line naming it and where
// it stands, and a text an 8-bit game cannot hold is refused naming its field, never an abort.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace packerfields_test {

using nlohmann::json;

// A game of one of each place a field stands in, which packs.
json gameOfEveryPlace() {
    return json::parse(R"j({"name": "Fields", "unicode": false, "window": {"width": 320, "height": 240},
        "globals": {"values": [1], "strings": ["a"]},
        "images": [{"handle": 1, "xSpot": 0, "ySpot": 0, "palette": {"r": "#FF0000"}, "rows": ["rr", "rr"]}],
        "fonts": [{"handle": 0, "face": "Arial", "size": 12, "bold": false}],
        "players": {"score": 0, "lives": 3},
        "sounds": [{"handle": 0, "name": "Click", "synth": "click"}],
        "objects": [
            {"handle": 1, "name": "Ball", "type": "active", "createAtStart": true, "fadeIn": {"code": "FADE", "duration": 200},
             "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [1]}]}],
             "movements": [{"kind": "eightDirections"}]},
            {"handle": 2, "name": "Floor", "type": "quickBackdrop", "width": 40, "height": 8, "colour": "#00FF00"},
            {"handle": 3, "name": "Wall", "type": "backdrop", "image": 1, "obstacle": 1},
            {"handle": 4, "name": "Note", "type": "text", "width": 100, "height": 20,
             "paragraphs": [{"text": "Hello", "font": 0, "colour": "#FFFFFF"}]},
            {"handle": 5, "name": "Tally", "type": "counter", "width": 40, "height": 12, "value": 1, "min": 0, "max": 9},
            {"handle": 6, "name": "Inner", "type": "subApplication", "width": 40, "height": 40, "frame": 1, "stretch": false},
            {"handle": 7, "name": "Quiz", "type": "question", "question": "Yes?", "answers": [{"text": "Yes", "correct": true}]},
            {"handle": 8, "name": "Names", "type": "extension", "extension": "jxlist", "lines": ["a"]}],
        "gameService": {"achievements": [{"identifier": "first", "title": "First"}],
                        "leaderboards": [{"category": "best", "order": "higher"}]},
        "sideFiles": [{"name": "levels.txt", "lines": ["one"]}],
        "frames": [{"name": "One", "width": 320, "height": 240, "fadeIn": {"code": "FADE", "duration": 300},
            "joystick": {"type": "stick"},
            "layers": [{"name": "L", "backdrops": [{"object": 2, "x": 0, "y": 200}, {"object": 3, "x": 0, "y": 0}],
                        "objects": [{"object": 4, "x": 10, "y": 10}, {"object": 8, "x": 10, "y": 40}],
                        "actives": [{"object": 1, "x": 50, "y": 60}]}],
            "events": [{"conditions": [{"number": -1}],
                        "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [14]}]}]}]}]})j");
}

PlayerResult pack(const TempFolder& tmp, const json& game) {
    {
        std::ofstream out(tmp.file("game.json"));
        out << game.dump();
    }
    return runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
}

TEST(PackerFields, AFieldNoReaderTakesIsRefusedWhereverItStands) {
    {
        TempFolder tmp;
        PlayerResult r = pack(tmp, gameOfEveryPlace());
        ASSERT_EQ(r.status, 0) << r.errors;
    }
    struct Case {
        const char* object;  // a JSON pointer to the object given the field
        const char* field;
        const char* value;
        const char* says;
    } cases[] = {
        {"/objects/0", "createAtstart", "false", "unknown field createAtstart of objects[0]"},
        {"/objects/0", "fadein", R"j({"code": "FADE"})j", "unknown field fadein of objects[0]"},
        {"/objects/0/fadeIn", "colur", R"j("#000000")j", "unknown field colur of objects[0].fadeIn"},
        {"/objects/1", "heigth", "8", "unknown field heigth of objects[1]"},
        {"/objects/2", "obstacel", "1", "unknown field obstacel of objects[2]"},
        {"/objects/3/paragraphs/0", "colur", R"j("#000000")j", "unknown field colur of objects[3].paragraphs[0]"},
        {"/objects/4", "maximum", "9", "unknown field maximum of objects[4]"},
        {"/objects/5", "strech", "true", "unknown field strech of objects[5]"},
        {"/objects/6/answers/0", "corect", "true", "unknown field corect of objects[6].answers[0]"},
        {"/objects/7", "line", "[]", "unknown field line of extension object 8 (jxlist)"},
        {"/images/0", "xspot", "1", "unknown field xspot of images[0]"},
        {"/fonts/0", "bolt", "true", "unknown field bolt of fonts[0]"},
        {"/players", "live", "3", "unknown field live of players"},
        {"/frames/0/fadeIn", "duraton", "100", "unknown field duraton of frames[0].fadeIn"},
        {"/gameService", "leaderbords", "[]", "unknown field leaderbords of gameService"},
        {"/gameService/achievements/0", "titel", R"j("x")j", "unknown field titel of gameService.achievements[0]"},
        {"/gameService/leaderboards/0", "ordr", R"j("lower")j", "unknown field ordr of gameService.leaderboards[0]"},
        {"/sideFiles/0", "widht", "3", "unknown field widht of sideFiles[0]"},
        {"/sounds/0", "loud", "true", "unknown field loud of a sound"},
        {"/frames/0/events/0/actions/0/params/0", "globl", "1", "unknown field globl of a parameter"},
        {"/frames/0/events/0/actions/0", "parms", "[]", "unknown field parms of an action"},
        {"/frames/0/layers/0", "backdrop", "[]", "unknown field backdrop of a layer"},
        {"/frames/0/layers/0/objects/0", "z", "1", "unknown field z of a layer's object"},
    };
    for (const Case& c : cases) {
        json game = gameOfEveryPlace();
        game[json::json_pointer(c.object)][c.field] = json::parse(c.value);
        TempFolder tmp;
        PlayerResult r = pack(tmp, game);
        std::string what = std::string(c.object) + " " + c.field;
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errorLines(), 1) << what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << what << ": " << r.errors;
        // Refused before anything is written, the data file or the files beside it.
        EXPECT_FALSE(std::filesystem::exists(tmp.file("game.gvd"))) << what;
        EXPECT_FALSE(std::filesystem::exists(tmp.file("levels.txt"))) << what;
        EXPECT_FALSE(std::filesystem::exists(tmp.file("GameService.json"))) << what;
    }
}

TEST(PackerFields, ATextAnEightBitGameCannotHoldIsRefusedNamingItsField) {
    struct Case {
        const char* object;
        const char* field;
        const char* says;
    } cases[] = {
        {"", "name", "field name of the game holds a character that Windows-1252 lacks"},
        {"/frames/0", "name", "field name of frames[0] holds"},
        {"/frames/0/layers/0", "name", "field name of frames[0].layers[0] holds"},
        {"/objects/0", "name", "field name of objects[0] holds"},
        {"/objects/3/paragraphs/0", "text", "field text of objects[3].paragraphs[0] holds"},
        {"/objects/6", "question", "field question of objects[6] holds"},
        {"/objects/6/answers/0", "text", "field text of objects[6].answers[0] holds"},
        {"/fonts/0", "face", "field face of fonts[0] holds"},
        {"/sounds/0", "name", "field name of sounds[0] holds"},
    };
    const std::string sun = "\xE6\x97\xA5";  // a character outside Windows-1252
    auto check = [&](const json& game, const std::string& what, const std::string& says) {
        TempFolder tmp;
        PlayerResult r = pack(tmp, game);
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errorLines(), 1) << what << ": " << r.errors;
        EXPECT_NE(r.errors.find(says), std::string::npos) << what << ": " << r.errors;
        EXPECT_EQ(r.errors.find("terminate"), std::string::npos) << what << ": " << r.errors;
        // The same text in a UTF-16 game packs.
        json unicode = game;
        unicode["unicode"] = true;
        TempFolder other;
        PlayerResult packed = pack(other, unicode);
        EXPECT_EQ(packed.status, 0) << what << ": " << packed.errors;
    };
    for (const Case& c : cases) {
        json game = gameOfEveryPlace();
        game[json::json_pointer(c.object)][c.field] = sun;
        check(game, std::string(c.object) + " " + c.field, c.says);
    }
    json global = gameOfEveryPlace();
    global["globals"]["strings"][0] = sun;
    check(global, "a global string", "field strings of the globals holds");
    json token = gameOfEveryPlace();
    token["frames"][0]["events"][0]["actions"][0]["params"][1] = {{"expression", json::array({{{"string", sun}}})}};
    check(token, "a string in an expression", "holds a character that Windows-1252 lacks");
}

TEST(PackerFields, AFieldOfTheWrongTypeIsRefusedWithOneLine) {
    struct Case {
        const char* pointer;
        const char* value;
        const char* says;
    } cases[] = {
        {"/objects/1/shape", "5", "shape must be a string"},
        {"/objects/3/paragraphs/0/align", "1", "align must be a string"},
        {"/objects/4/display", "[1]", "display must be a string"},
        {"/objects/0/type", "7", "type must be a string"},
        {"/sounds/0/format", "1", "format must be a string"},
    };
    for (const Case& c : cases) {
        json game = gameOfEveryPlace();
        game[json::json_pointer(c.pointer)] = json::parse(c.value);
        expectPackerRefuses(game.dump(), c.pointer, c.says);
    }
}

}  // namespace packerfields_test
