// The packer reads every field of every object it is given: a field no reader takes (a misspelt
// name, or one that belongs to another kind of object) is refused with one line naming it and where
// it stands, and a text an 8-bit game cannot hold is refused naming its field, never an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PlayerSupport.h"

namespace packerfields_test {

using nlohmann::json;

// A game of one of each place a field stands in, which packs.
json gameOfEveryPlace() {
    // The tests below edit this by JSON pointer and expect messages with the same indexes, so
    // entries may be appended but not moved or removed. Objects are counted from 0 while their
    // handles start at 1: the extension object with handle 8 is objects[7]. "unicode" is false so
    // that the 8-bit text checks apply, and the test of text turns it on to compare.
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

// Hands back the packer's result unchecked, because the callers want a refusal as often as a
// success.
PlayerResult pack(const TempFolder& tmp, const json& game) {
    {
        // The block ends the stream's life, so the whole description is on disk before the packer
        // reads it.
        std::ofstream out(tmp.file("game.json"));
        out << game.dump();
    }
    return runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
}

TEST(PackerFields, AFieldNoReaderTakesIsRefusedWhereverItStands) {
    {
        TempFolder tmp;
        PlayerResult r = pack(tmp, gameOfEveryPlace());
        // The untouched description has to pack first. Otherwise a refusal below could come from
        // the base and not from the field the case adds.
        ASSERT_EQ(r.status, 0) << r.errors;
    }
    struct Case {
        // It has to name an object that exists, since a JSON pointer used to write creates what is
        // missing and the case would then test another place.
        const char* object;  // a JSON pointer to the object given the field
        const char* field;
        // JSON text, so a string carries its own quotes inside the raw literal. The values are
        // mostly ones the rightly spelt field could hold, which leaves the name as the thing
        // refused.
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
        // A field of another kind of object, which that kind would take, is as unknown: only the
        // backdrops collide.
        {"/objects/3", "obstacle", "1", "unknown field obstacle of objects[3]"},
        {"/objects/4", "collision", R"j("mask")j", "unknown field collision of objects[4]"},
        {"/objects/5", "obstacle", "2", "unknown field obstacle of objects[5]"},
        {"/objects/6", "collision", R"j("box")j", "unknown field collision of objects[6]"},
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
        // A fresh copy for each case, so that the one unknown field is the only fault and one
        // error line is the right count.
        json game = gameOfEveryPlace();
        // The field is added beside the right one where that exists: objects[0] then holds both
        // createAtStart and createAtstart, which shows that names are compared with their case.
        game[json::json_pointer(c.object)][c.field] = json::parse(c.value);
        TempFolder tmp;
        PlayerResult r = pack(tmp, game);
        // Every check below carries this text, because the loop sets no trace of its own to tell
        // which case failed.
        std::string what = std::string(c.object) + " " + c.field;
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errorLines(), 1) << what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << what << ": " << r.errors;
        // Refused before anything is written, the data file or the files beside it.
        EXPECT_FALSE(std::filesystem::exists(tmp.file("game.gvd"))) << what;
        // This is the name given under sideFiles in the base description.
        EXPECT_FALSE(std::filesystem::exists(tmp.file("levels.txt"))) << what;
        EXPECT_FALSE(std::filesystem::exists(tmp.file("GameService.json"))) << what;
    }
}

TEST(PackerFields, ATextAnEightBitGameCannotHoldIsRefusedNamingItsField) {
    struct Case {
        // An empty pointer means the whole document, so the first case sets the name of the game
        // itself.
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
    // Each description is packed twice, as an 8-bit game that must be refused and as a unicode one
    // that must pack. The second run proves that the encoding alone causes the refusal, not some
    // other fault of the edited description.
    auto check = [&](const json& game, const std::string& what, const std::string& says) {
        TempFolder tmp;
        PlayerResult r = pack(tmp, game);
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errorLines(), 1) << what << ": " << r.errors;
        EXPECT_NE(r.errors.find(says), std::string::npos) << what << ": " << r.errors;
        // libstdc++ prints this word when an exception goes uncaught, so its absence shows that
        // the packer ended by its own error path.
        EXPECT_EQ(r.errors.find("terminate"), std::string::npos) << what << ": " << r.errors;
        // The same text in a UTF-16 game packs.
        json unicode = game;
        // Replaces the false of the base description; the text under test stays as it is.
        unicode["unicode"] = true;
        // A folder of its own, so that nothing left by the refused run can affect this one.
        TempFolder other;
        PlayerResult packed = pack(other, unicode);
        EXPECT_EQ(packed.status, 0) << what << ": " << packed.errors;
    };
    for (const Case& c : cases) {
        json game = gameOfEveryPlace();
        // The pointer names the enclosing object and the field is one it already has, so this
        // replaces a valid text and adds nothing.
        game[json::json_pointer(c.object)][c.field] = sun;
        check(game, std::string(c.object) + " " + c.field, c.says);
    }
    json global = gameOfEveryPlace();
    // Set apart from the table because the text is an item of a list, and the loop above can only
    // set a named field.
    global["globals"]["strings"][0] = sun;
    check(global, "a global string", "field strings of the globals holds");
    json token = gameOfEveryPlace();
    // The braces build {"expression": [{"string": sun}]}, which takes the place of the action's
    // second parameter. json::array keeps the single token in a list.
    token["frames"][0]["events"][0]["actions"][0]["params"][1] = {{"expression", json::array({{{"string", sun}}})}};
    check(token, "a string in an expression", "holds a character that Windows-1252 lacks");
}

TEST(PackerFields, AFieldOfTheWrongTypeIsRefusedWithOneLine) {
    struct Case {
        // Unlike in the tables above, this points to the value itself. Some of these fields exist
        // and are replaced, such as the type of objects[0]; others, such as shape, are added.
        const char* pointer;
        // JSON text. The large integers are chosen so that cutting them to 32 bits would give a
        // usable value: 4294967297 is 2^32 + 1 and would become handle 1, 4294967336 would become
        // the width 40, and -4294967294 would become object 2. Each equals what the base holds
        // there, so a packer that cut them would succeed without a word.
        const char* value;
        const char* says;
    } cases[] = {
        {"/objects/1/shape", "5", "shape must be a string"},
        {"/objects/3/paragraphs/0/align", "1", "align must be a string"},
        {"/objects/4/display", "[1]", "display must be a string"},
        {"/objects/0/type", "7", "type must be a string"},
        {"/sounds/0/format", "1", "format must be a string"},
        // A field that holds an object or a list of them is refused as any other value, not read
        // as one (a number as a list of one, an object as a list of its members).
        {"/unicode", R"j("yes")j", "unicode must be true or false"},
        {"/window", "5", "window must be a JSON object"},
        {"/players", "[3]", "players must be a JSON object"},
        {"/globals", "1", "globals must be a JSON object"},
        {"/globals/strings", R"j("hello")j", "strings of globals must be an array"},
        {"/globals/values", "{}", "values of globals must be an array"},
        {"/objects/3/paragraphs", "{}", "paragraphs of objects[3] must be an array"},
        {"/objects/0/fadeIn/params", "5", "params of objects[0].fadeIn must be an array"},
        {"/frames/0/layers/0/backdrops", "{}", "backdrops of frames[0].layers[0] must be an array"},
        {"/frames/0/layers/0/objects", R"j({"object": 4})j", "objects of frames[0].layers[0] must be an array"},
        {"/frames/0/layers/0/actives", "{}", "actives of frames[0].layers[0] must be an array"},
        // A number beyond its field's bits is refused, not cut to them.
        {"/images/0/handle", "4294967297", "handle must be an integer of 32 bits, not 4294967297"},
        {"/objects/1/width", "4294967336", "width must be an integer of 32 bits"},
        {"/frames/0/layers/0/backdrops/0/x", "18446744073709551615", "x must be an integer of 32 bits"},
        {"/frames/0/events/0/actions/0/params/1/expression/0", "18446744073709551615", "does not fit 32 bits"},
        {"/frames/0/layers/0/backdrops/0/object", "-4294967294", "object must be an integer of 32 bits"},
        // A parameter of one unknown field is named as a parameter of two is.
        {"/frames/0/events/0/actions/0/params/0", R"j({"globl": 1})j", "unknown field globl of a parameter"},
    };
    for (const Case& c : cases) {
        json game = gameOfEveryPlace();
        // An empty object in place of a list has no members that could fail later, so only a check
        // of the type itself can refuse it.
        game[json::json_pointer(c.pointer)] = json::parse(c.value);
        expectPackerRefuses(game.dump(), c.pointer, c.says);
    }
}

TEST(PackerFields, AFieldGivenTwiceInOneObjectIsRefusedNamingIt) {
    struct Case {
        // It has to match the output of dump() to the letter, which puts no spaces after colons or
        // commas. The first match in the text is the one replaced, so it should occur only once.
        const char* once;   // in the description as written by dump()
        const char* twice;  // with the field given again
        const char* says;
    } cases[] = {
        {R"j("name":"Fields")j", R"j("name":"Fields","name":"Other")j", "field name is given twice in the game"},
        {R"j("createAtStart":true)j", R"j("createAtStart":true,"createAtStart":false)j", "field createAtStart is given twice in objects[0]"},
        {R"j("colour":"#FFFFFF")j", R"j("colour":"#FFFFFF","colour":"#000000")j", "field colour is given twice in objects[3].paragraphs[0]"},
        {R"j("x":50)j", R"j("x":50,"x":60)j", "field x is given twice in frames[0].layers[0].actives[0]"},
        // The same name however it is escaped.
        {R"j("x":50)j", R"j("x":50,"\u0078":60)j", "field x is given twice in frames[0].layers[0].actives[0]"},
        {R"j("name":"Fields")j", R"j("n\u0061me":"Fields","name":"Other")j", "field name is given twice in the game"},
        // Deep in a value no reader looks into, named by the start of its place.
        {R"j("title":"First")j", R"j("title":[[[[[[[[[[[[[[[[[[[[{"a":1,"b":{"c":2,"c":3}}]]]]]]]]]]]]]]]]]]]])j",
         "field c is given twice in gameService.achievements[0].title[0][0][0]"},
    };
    // The edits are made on text because a json object keeps one value for each name and could not
    // hold the pair.
    const std::string game = gameOfEveryPlace().dump();
    for (const Case& c : cases) {
        size_t at = game.find(c.once);
        // Stops with the text that was not found if the base description changes; replace() would
        // throw on npos.
        ASSERT_NE(at, std::string::npos) << c.once;
        std::string twice = game;
        twice.replace(at, std::string(c.once).size(), c.twice);
        expectPackerRefuses(twice, c.twice, c.says);
    }
}

TEST(PackerFields, ADescriptionNestedTooDeeplyIsRefusedWithOneLine) {
    // A million levels where a reader takes the value whole (the game service's section is written
    // out as it stands) and where no reader looks.
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    json game = gameOfEveryPlace();
    // A marker that the dumped text can be searched for, standing where a title would.
    game["gameService"]["achievements"][0]["title"] = "TITLE";
    std::string text = game.dump();
    std::string inTitle = text;
    // The 7 is the length of "TITLE" with its two quotes, so the list takes the place of the whole
    // string.
    inTitle.replace(inTitle.find(R"j("TITLE")j"), 7, deep);
    std::string unread = text;
    // The last character of the dump is the brace that closes the game, so inserting before it
    // adds a top-level field named deep.
    unread.insert(unread.size() - 1, R"j(,"deep":)j" + deep);
    for (const std::string& description : {inTitle, unread})
        expectPackerRefuses(description, "a million levels", "the description nests deeper than 512 levels");
    // A level short of the bound is only a value of the wrong form.
    std::string shallow = text;
    // The title already lies four levels down (the game, gameService, its achievements, the first
    // of them), so 500 more make 504, under the bound of 512.
    shallow.replace(shallow.find(R"j("TITLE")j"), 7, std::string(500, '[') + std::string(500, ']'));
    TempFolder tmp;
    {
        std::ofstream out(tmp.file("game.json"));
        out << shallow;
    }
    PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), 1) << r.errors;
    // The packer still refuses the description, but for the title's form. A message about depth
    // here would mean that the bound is counted too tightly.
    EXPECT_EQ(r.errors.find("nests deeper"), std::string::npos) << r.errors;
}

TEST(PackerFields, ADataFileThatCannotBeWrittenLeavesNoFileBehind) {
    TempFolder tmp;
    {
        std::ofstream out(tmp.file("game.json"));
        // This description packs in the first test, so the only fault left is the place the data
        // file should go.
        out << gameOfEveryPlace().dump();
    }
    // A folder now holds the name the packer is told to write. It stays through both cases and so
    // belongs to the expected listing.
    std::filesystem::create_directory(tmp.file("folder.gvd"));
    struct Case {
        // The second path runs through game.json as if it were a folder; as that is a regular
        // file, no folder can be made there.
        std::string out;
        const char* says;
    } cases[] = {
        {tmp.file("folder.gvd"), "folder.gvd: it is a folder"},
        {tmp.file("game.json") + "/game.gvd", "cannot write"},  // a file stands where its folder would
    };
    for (const Case& c : cases) {
        PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), c.out});
        EXPECT_EQ(r.status, 1) << c.out;
        EXPECT_EQ(r.errorLines(), 1) << c.out << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.out << ": " << r.errors;
        // Neither the files beside the data file nor a part of it.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(tmp.file("")))
            left.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no set order, so they are sorted before the
        // comparison.
        std::sort(left.begin(), left.end());
        // The exact list also catches leftovers whose names the test does not know, such as a
        // partly written file, besides levels.txt from the base's sideFiles.
        EXPECT_EQ(left, (std::vector<std::string>{"folder.gvd", "game.json"})) << c.out;
        // Looks inside the folder as well, since the listing above does not go down into it.
        EXPECT_TRUE(std::filesystem::is_empty(tmp.file("folder.gvd"))) << c.out;
    }
}

}  // namespace packerfields_test
