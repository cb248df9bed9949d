// The player end to end: the gvdrun binary, headless, on the demo and on games written here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Objects/ObjectTableFixtures.h"
#include "GLLayer.h"
#include "PlayerSupport.h"
#include "PngImage.h"

namespace {

using nlohmann::json;

TEST(Player, DemoRunsItsTicksAndItsScreenshotShowsTheFrameAndItsBackdrops) {
    TempFolder tmp;
    std::string shot = tmp.file("demo.png"), dump = tmp.file("demo.json");
    PlayerResult r = runPlayer({"--headless", "--ticks", "12", "--fixed-step", "--screenshot", shot, "--dump", dump});
    ASSERT_EQ(r.status, 0) << r.errors;
    auto image = platform::decodePngFile(shot);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 240);
    // The demo's frame is #336699 around its quick backdrops, drawn in this order: the sun (#FFCC00,
    // 40 x 40 at 250,20), the ground (#228833, 320 x 40 at 0,200) and the block (#CC3333, 60 x 60 at
    // 60,150), which stands in front of the ground.
    struct Point {
        int x, y;
        uint32_t rgb;
    } points[] = {{0, 0, 0x336699},    {319, 0, 0x336699},   {160, 120, 0x336699}, {249, 20, 0x336699},
                  {290, 59, 0x336699}, {59, 170, 0x336699},  {120, 170, 0x336699}, {160, 199, 0x336699},
                  {250, 20, 0xFFCC00}, {289, 59, 0xFFCC00},  {60, 150, 0xCC3333},  {119, 209, 0xCC3333},
                  {0, 200, 0x228833},  {319, 239, 0x228833}, {60, 210, 0x228833},  {59, 205, 0x228833}};
    for (const Point& pt : points) {
        const uint8_t* p = &image->pixels[(static_cast<size_t>(pt.y) * 320 + static_cast<size_t>(pt.x)) * 4];
        EXPECT_EQ((p[0] << 16) | (p[1] << 8) | p[2], static_cast<int>(pt.rgb)) << pt.x << "," << pt.y;
    }
    // The picture the window shows: every pixel opaque, the title's text among them.
    size_t seeThrough = 0;
    for (size_t i = 3; i < image->pixels.size(); i += 4) seeThrough += image->pixels[i] != 0xFF;
    EXPECT_EQ(seeThrough, 0u);
    json j = json::parse(readText(dump));
    EXPECT_EQ(j["ticks"], 12);
    EXPECT_EQ(j["state"], 3);
    EXPECT_EQ(j["application"]["name"], "Demo");
    EXPECT_EQ(j["frame"]["background"], "#336699");
}

TEST(Player, DumpOfAWrittenGameReportsItsApplicationFrameAndGlobals) {
    TempFolder tmp;
    AppDescription app = plainApplication(3, true);
    app.name = u"Três frames";
    app.header.cxWin = 200;
    app.header.cyWin = 100;
    app.header.frameRate = 50;
    app.globalValues = {7, -3};
    app.globalStrings = {u"hello"};
    app.frames[0].width = 640;
    app.frames[0].height = 480;
    app.frames[0].background = 0x336699;
    // One active object with alterable values, placed by the first frame.
    gvdwriter::ObjectDefinition box;
    box.oeFlags = objecttable::VALUES;
    box.flags2 = objecttable::VISIBLE;
    box.values = gvdwriter::valuesBlock({4, -2});
    DataWriter infos(true);  // the application's strings are UTF-16
    gvdwriter::writeObjectInfos(infos, {{0, gvdwriter::objtype::active, 0, 0, 0, u"Box", box.bytes()}});
    app.objectInfos = infos.bytes;
    app.frames[0].layers = std::vector<LayerRecord>{{0, 1.0, 1.0, 0, 0, u"Main"}};
    app.frames[0].levelObjects = std::vector<LevelObjectRecord>{{0, 0, 10, 20, 0, 0, 0}};
    std::filesystem::create_directory(tmp.path / "game");
    tmp.write("game/Application.gvd", writeApplication(app));
    std::string dump = tmp.file("state.json");
    // The folder holding Application.gvd is a game too.
    PlayerResult r = runPlayer({"--headless", "--ticks", "5", "--fixed-step", "--dump", dump, tmp.file("game")});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(dump));
    EXPECT_EQ(j["ticks"], 5);
    EXPECT_EQ(j["application"]["name"], "Três frames");
    EXPECT_EQ(j["application"]["frameCount"], 3);
    EXPECT_EQ(j["application"]["frameRate"], 50);
    EXPECT_EQ(j["application"]["window"], (json{{"width", 200}, {"height", 100}}));
    // Five loops on the fixed step of 50 frames a second: the last at 4 x 20 ms of frame time. Its
    // one layer is written without the visible option.
    EXPECT_EQ(j["frame"], (json{{"index", 0}, {"name", "Frame 1"}, {"width", 640}, {"height", 480},
                                {"background", "#336699"}, {"loops", 5}, {"timer", 80.0},
                                {"layers", json::array({json{{"name", "Main"}, {"x", 0}, {"y", 0}, {"visible", false}}})}}));
    EXPECT_EQ(j["globals"]["values"], (json{7, -3}));
    EXPECT_EQ(j["globals"]["strings"], (json{"hello"}));
    ASSERT_EQ(j["objects"].size(), 1u);
    const json& object = j["objects"][0];
    EXPECT_EQ(object["type"], 2);
    EXPECT_EQ(object["name"], "Box");
    EXPECT_EQ(object["number"], 0);
    EXPECT_EQ(object["x"], 10);
    EXPECT_EQ(object["y"], 20);
    ASSERT_GE(object["values"].size(), 2u);
    EXPECT_EQ(object["values"][0], 4);
    EXPECT_EQ(object["values"][1], -2);
    EXPECT_TRUE(object["strings"].is_array());
}

TEST(Player, AGameThatTakesTheScreenSizeOpensAtTheDisplaysUsableArea) {
    int sw = 0, sh = 0;
    ASSERT_TRUE(platform::usableScreenSize(true, sw, sh));
    TempFolder tmp;
    AppDescription app = plainApplication(1);
    app.header.cxWin = 200;
    app.header.cyWin = 100;
    app.header2Options = 0;
    app.viewMode = 1;
    std::string game = tmp.write("screen.gvd", writeApplication(app));
    std::string shot = tmp.file("screen.png"), dump = tmp.file("screen.json");
    PlayerResult r =
        runPlayer({"--headless", "--ticks", "2", "--fixed-step", "--screenshot", shot, "--dump", dump, game});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(dump));
    EXPECT_EQ(j["application"]["window"], (json{{"width", sw}, {"height", sh}}));
    auto image = platform::decodePngFile(shot);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, sw);
    EXPECT_EQ(image->height, sh);
}

TEST(Player, BadFilesExitNonZeroWithOneLine) {
    TempFolder tmp;
    std::vector<uint8_t> good = writeApplication(plainApplication(1));
    std::vector<uint8_t> damaged(good.begin(), good.begin() + 40);
    std::vector<uint8_t> wrongVersion = good;
    wrongVersion[4] = 0x99;
    struct Case {
        const char* what;
        std::string path;
        const char* says;
    } cases[] = {
        {"missing", tmp.file("none.gvd"), "Cannot open the application file"},
        {"a folder without a data file", tmp.path.string(), "Cannot open the application file"},
        {"empty", tmp.write("empty.gvd", {}), "Cannot read the application file"},
        {"not a data file", tmp.write("text.gvd", {'h', 'e', 'l', 'l', 'o', '\n'}), "Not a valid application file"},
        {"damaged", tmp.write("cut.gvd", damaged), "Not a valid application file"},
        {"wrong version", tmp.write("version.gvd", wrongVersion), "Not a valid application file"},
    };
    for (const Case& c : cases) {
        PlayerResult r = runPlayer({"--headless", "--ticks", "3", c.path});
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_GT(r.status, 0) << c.what << ": no crash";
        EXPECT_EQ(r.errorLines(), 1) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.what << ": " << r.errors;
    }
}

TEST(Player, GameThatEndsExitsZeroBeforeTheTickCount) {
    TempFolder tmp;
    // A frame index the file does not hold ends the application at its start.
    AppDescription app = plainApplication(1);
    app.header.nbFrames = 1;
    app.frames.clear();
    std::string path = tmp.write("noframes.gvd", writeApplication(app));
    std::string dump = tmp.file("end.json");
    PlayerResult r = runPlayer({"--headless", "--ticks", "100", "--fixed-step", "--dump", dump, path});
    EXPECT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(dump));
    EXPECT_LT(j["ticks"].get<int>(), 100);
    EXPECT_EQ(j["state"], 6);
}

TEST(Player, AFrameTheGameDoesNotHoldIsRefusedBeforeItPlays) {
    TempFolder tmp;
    std::string path = tmp.write("three.gvd", writeApplication(plainApplication(3)));
    std::string dump = tmp.file("last.json");
    PlayerResult last = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--frame", "3", "--dump", dump, path});
    ASSERT_EQ(last.status, 0) << last.errors;
    EXPECT_EQ(json::parse(readText(dump))["frame"]["index"], 2);
    PlayerResult padded = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--frame", "03", "--dump", dump, path});
    ASSERT_EQ(padded.status, 0) << padded.errors;
    EXPECT_EQ(json::parse(readText(dump))["frame"]["index"], 2);
    struct Case {
        const char* frame;
        const char* says;
    } cases[] = {
        {"4", "--frame 4: the game has 3 frames"},
        {"32767", "--frame 32767: the game has 3 frames"},
        {"0", "--frame wants a frame number from 1, not 0"},
        {"-1", "--frame wants a frame number from 1, not -1"},
        {"32768", "--frame wants a frame number from 1, not 32768"},
        {"two", "--frame wants a frame number from 1, not two"},
        {"3x", "--frame wants a frame number from 1, not 3x"},
        // Digits only: no sign, space or other base, where a number would be read or cut short.
        {"+3", "--frame wants a frame number from 1, not +3"},
        {" 3", "--frame wants a frame number from 1, not  3"},
        {"3 ", "--frame wants a frame number from 1, not 3 "},
        {"0x3", "--frame wants a frame number from 1, not 0x3"},
        {"-0", "--frame wants a frame number from 1, not -0"},
        {"2147483648", "--frame wants a frame number from 1, not 2147483648"},
        {"", "--frame wants a frame number from 1, not "},
    };
    for (const Case& c : cases) {
        std::string refused = tmp.file(std::string("refused-") + c.frame + ".json");
        PlayerResult r = runPlayer({"--headless", "--ticks", "2", "--frame", c.frame, "--dump", refused, path});
        EXPECT_GT(r.status, 0) << c.frame << ": " << r.errors;
        EXPECT_EQ(r.errorLines(), 1) << c.frame << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.frame << ": " << r.errors;
        EXPECT_FALSE(std::filesystem::exists(refused)) << c.frame << ": nothing played";
    }
}

TEST(Player, OptionsAreCheckedAndHelpIsGiven) {
    EXPECT_EQ(runPlayer({"--help"}).status, 0);
    for (auto args : {std::vector<std::string>{"--bogus"}, {"--ticks"}, {"--ticks", "x"}, {"a.gvd", "b.gvd"}}) {
        PlayerResult r = runPlayer(args);
        EXPECT_NE(r.status, 0) << args[0];
        EXPECT_EQ(r.errorLines(), 1) << r.errors;
    }
    // A value missing or not of its form, after options that would otherwise play the demo briefly:
    // numbers are plain digits (no sign, even on a zero, no space, no other base) and file names are
    // not empty. Nothing plays, so the dump asked for first is never written.
    TempFolder tmp;
    const std::string dump = tmp.file("never.json");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--ticks", " 5"}, "--ticks wants a count, not  5"},
        {{"--ticks", "+5"}, "--ticks wants a count, not +5"},
        {{"--ticks", "5 "}, "--ticks wants a count, not 5 "},
        {{"--ticks", "-0"}, "--ticks wants a count, not -0"},
        {{"--ticks", "-5"}, "--ticks wants a count, not -5"},
        {{"--ticks", "0x10"}, "--ticks wants a count, not 0x10"},
        {{"--ticks=5"}, "unknown option --ticks=5"},
        {{"--frame", "-0"}, "--frame wants a frame number from 1, not -0"},
        {{"--scroll", "1, 2"}, "--scroll wants X,Y, not 1, 2"},
        {{"--scroll", "+1,2"}, "--scroll wants X,Y, not +1,2"},
        {{"--scroll", "1,"}, "--scroll wants X,Y, not 1,"},
        {{"--scroll", "-0,-0"}, "--scroll wants X,Y, not -0,-0"},
        {{"--scroll", "-0,5"}, "--scroll wants X,Y, not -0,5"},
        {{"--scroll", "5,-0"}, "--scroll wants X,Y, not 5,-0"},
        {{"--dump", ""}, "--dump wants a file name"},
        {{"--screenshot", ""}, "--screenshot wants a file name"},
        {{""}, "the game's file name is empty"},
        {{"", ""}, "the game's file name is empty"},
        {{"--dump"}, "missing value after --dump"},
        {{"--screenshot"}, "missing value after --screenshot"},
        {{"--frame"}, "missing value after --frame"},
        {{"--scroll"}, "missing value after --scroll"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dump);
        std::vector<std::string> args = {"--headless", "--fixed-step", "--dump", dump, "--ticks", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        PlayerResult r = runPlayer(args);
        std::string what;
        for (const std::string& a : c.args) what += " \"" + a + "\"";
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.errorLines(), 1) << what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << what << ": " << r.errors;
        EXPECT_FALSE(std::filesystem::exists(dump)) << what << ": nothing played";
    }
    // Plain digits, a zero among them, are taken.
    for (auto right : {std::vector<std::string>{"--ticks", "0"}, {"--ticks", "01"}, {"--scroll", "0,0"}, {"--scroll", "007,1"}}) {
        std::vector<std::string> args = {"--headless", "--fixed-step", "--ticks", "1"};
        args.insert(args.end(), right.begin(), right.end());
        PlayerResult r = runPlayer(args);
        EXPECT_EQ(r.status, 0) << right[0] << " " << right[1] << ": " << r.errors;
    }
}

// A dump that cannot take its name (here a folder stands there) is reported in one line with a
// failing status, and its temporary file is removed; the folder is left as it was. A dump whose
// temporary file cannot be made at all (its folder is missing) fails the same way, making nothing.
TEST(Player, ADumpThatCannotBeWrittenLeavesNothingBehind) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp.path / "taken");
    std::ofstream(tmp.file("taken/inside.txt")) << "kept";
    struct Case {
        const char* what;
        std::string dump;
    } cases[] = {
        {"a folder in its place", tmp.file("taken")},
        {"a missing folder", tmp.file("missing/d.json")},
    };
    for (const Case& c : cases) {
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", c.dump});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.errorLines(), 1) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find("cannot write the dump " + c.dump + ": "), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_FALSE(std::filesystem::exists(c.dump + ".tmp")) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path / "taken"));
    EXPECT_EQ(readText(tmp.file("taken/inside.txt")), "kept");
    EXPECT_FALSE(std::filesystem::exists(tmp.path / "missing"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"taken"});
}

// A dump named by a symbolic link is written at the link's target, the link staying: a link to a
// folder is refused as the folder is, a link to a file has that file's bytes replaced. A file of the
// user's own named as the dump's name with ".tmp" is left as it was.
TEST(Player, ADumpIsWrittenThroughALinkAndBesideTheUsersFiles) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp.path / "folder");
    std::ofstream(tmp.file("folder/inside.txt")) << "kept";
    std::ofstream(tmp.file("target.json")) << "old";
    std::ofstream(tmp.file("plain.json.tmp")) << "the user's";
    std::filesystem::create_directory_symlink("folder", tmp.path / "to-folder");
    std::filesystem::create_symlink("target.json", tmp.path / "to-file.json");
    PlayerResult refused = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file("to-folder")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errorLines(), 1) << refused.errors;
    EXPECT_NE(refused.errors.find("cannot write the dump " + tmp.file("to-folder") + ": "), std::string::npos)
        << refused.errors;
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.path / "to-folder"));
    EXPECT_EQ(readText(tmp.file("to-folder/inside.txt")), "kept");
    for (const char* name : {"to-file.json", "plain.json"}) {
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file(name)});
        EXPECT_EQ(r.status, 0) << name << ": " << r.errors;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.path / "to-file.json"));
    EXPECT_EQ(json::parse(readText(tmp.file("target.json")))["ticks"], 2);
    EXPECT_EQ(json::parse(readText(tmp.file("plain.json")))["ticks"], 2);
    EXPECT_EQ(readText(tmp.file("plain.json.tmp")), "the user's");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder", "plain.json", "plain.json.tmp", "target.json", "to-file.json",
                                              "to-folder"}));
}

// A screenshot that cannot be written is told in one line with its reason, and a failing status;
// the dump asked for with it is still written.
TEST(Player, AScreenshotThatCannotBeWrittenIsToldInOneLine) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp.path / "taken");
    struct Case {
        const char* what;
        std::string shot, ticks;
        std::string says;
    } cases[] = {
        {"a folder in its place", tmp.file("taken"), "2", "cannot write the screenshot " + tmp.file("taken") + ": "},
        {"no frame shown", tmp.file("none.png"), "0",
         "cannot write the screenshot " + tmp.file("none.png") + ": no frame was shown"},
    };
    for (const Case& c : cases) {
        const std::string dump = tmp.file("state.json");
        std::filesystem::remove(dump);
        PlayerResult r =
            runPlayer({"--headless", "--fixed-step", "--ticks", c.ticks, "--screenshot", c.shot, "--dump", dump});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.errorLines(), 1) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_EQ(json::parse(readText(dump))["ticks"], std::stoi(c.ticks)) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path / "taken"));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("none.png")));
}

}  // namespace
