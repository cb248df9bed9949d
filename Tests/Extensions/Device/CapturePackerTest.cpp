// The packer's fields of the capture and camera objects, read back through the player's dump, and
// the demo's title frame, where a double click saves the window under the next number.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Extensions/Device/CaptureFixture.h"
#include "Player/PlayerSupport.h"
#include "RunClock.h"

namespace capturetest {
namespace {

using nlohmann::json;

// The order of the objects counts: the refusal cases below pick one by its place in the array (0,
// 1, 2), while the frame refers to them by handle (5, 6, 7).
json captureGameJson(bool unicode) {
    json g = json::parse(R"j({
        "name": "Captures",
        "objects": [
            {"handle": 5, "name": "Shots", "type": "extension", "extension": "Capture", "path": "Pict\u00fcres"},
            {"handle": 6, "name": "Album shots", "type": "extension", "extension": "Capture"},
            {"handle": 7, "name": "Eye", "type": "extension", "extension": "Camera", "width": 80, "height": 60,
             "allowEditing": true}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 0}, {"object": 7, "x": 10, "y": 10}]}]}]})j");
    g["unicode"] = unicode;
    return g;
}

TEST(CapturePacker, ThePathAndTheCamerasSizeAndFlagMakeTheirBlocks) {
    // The 8-bit encoding here; the writer's blocks are read in both by the capture tests.
    TempFolder tmp;
    json state;
    ASSERT_TRUE(packPlayAndDump(tmp, captureGameJson(false).dump(), 3, state));
    EXPECT_EQ(dumpObject(state, "Shots")["path"], "Pict\u00fcres");
    // A path left out is packed as an empty one and not refused.
    EXPECT_EQ(dumpObject(state, "Album shots")["path"], "");
    EXPECT_EQ(dumpObject(state, "Shots")["width"], 320) << "the drawable's width";
    const json eye = dumpObject(state, "Eye");
    EXPECT_EQ(eye["allowsEditing"], true);
    EXPECT_EQ(eye["photo"], false);
    struct Case {
        const char* what;
        int object;
        const char* field;
        json value;
        const char* says;
    };
    const Case cases[] = {
        {"a path of a number", 0, "path", 3, "field path"},
        {"a width below 0", 2, "width", -1, "field width"},
        {"a field the capture object lacks", 1, "digits", 3, "unknown field digits"},
    };
    for (const Case& c : cases) {
        // A fresh game for each case leaves one wrong field in it, so an earlier case cannot cause
        // the refusal.
        json g = captureGameJson(true);
        g["objects"][c.object][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
    json g = captureGameJson(false);
    // Refused for its character and not its type: with unicode false the path must fit the 8-bit
    // encoding, which has no byte for U+4E2D.
    g["objects"][0]["path"] = "\u4e2d";
    expectPackerRefuses(g.dump(), "a path Windows-1252 lacks", "field path");
}

TEST(CaptureDemo, ADoubleClickOnTheTitleSavesTheWindowUnderTheNextNumber) {
    // Must come before the launch, which takes Documents from XDG_DATA_HOME; the pictures then
    // land in the temporary folder.
    CaptureFolders folders;
    Launched l(GVD_DEMO_FILE, 0);
    ASSERT_NE(l.view, nullptr);
    // The capture object is made half a second in.
    ASSERT_NE(l.app->run, nullptr);
    ManualRunClock clock{1000};
    l.app->run->setClock(&clock);
    // Fifty steps of 20 ms take the clock from 1000 to 2000, past the half second.
    for (int i = 0; i < 50; i++) {
        clock.advance(20);
        l.tick();
    }
    ASSERT_NE(l.app->frame, nullptr);
    CRunCapture* c = devicetest::extensionOf<CRunCapture>(l.app->run.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->myFilename, u"shot001.png");
    const std::string docs = l.app->folders.documents;
    CTouch single;
    single.identifier = 1;
    single.x = 100;
    single.y = 100;
    l.view->touchesBegan({single});
    l.view->touchesEnded({single});
    l.tick();
    EXPECT_FALSE(std::filesystem::exists(docs + "/shot001.png")) << "a single click saves nothing";
    // The first double click saves shot001 and moves the name on to shot002, the second saves
    // shot002 and moves it to shot003. The name checked afterwards is therefore that of a picture
    // not yet taken.
    for (int n = 1; n <= 2; n++) {
        CTouch twice = single;
        twice.identifier = 1 + n;
        twice.tapCount = 2;
        l.view->touchesBegan({twice});
        l.view->touchesEnded({twice});
        l.tick();
        l.tick();
    }
    EXPECT_EQ(c->myFilename, u"shot003.png");
    for (const char* name : {"/shot001.png", "/shot002.png"}) {
        auto picture = platform::decodePngFile(docs + name);
        ASSERT_TRUE(picture.has_value()) << name;
        EXPECT_EQ(picture->width, 320);
        EXPECT_EQ(picture->height, 240);
    }
}

}  // namespace
}  // namespace capturetest
