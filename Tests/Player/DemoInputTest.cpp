// The demo's controls and question frames, as the packer writes them and the player runs them: the
// on-screen stick and both fire buttons, placed for the demo's window, and a question that pauses
// its frame; and the packer's joystick and question fields, written as the data file holds them or
// refused with one line; the stick and the mouse button let go when the window loses the focus.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "CJoystick.h"
#include "LaunchedGame.h"
#include "PlayerSupport.h"

namespace {

using nlohmann::json;

TEST(DemoInput, TheControlsFrameShowsTheStickAndBothFireButtons) {
    TempFolder tmp;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "3", "--frame", "4", "--dump",
                                tmp.file("state.json"), GVD_DEMO_FILE});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(tmp.file("state.json")));
    EXPECT_EQ(j["frame"]["name"], "Controls");
    ASSERT_TRUE(j.contains("joystick")) << j.dump();
    EXPECT_EQ(j["joystick"]["flags"], 7);
    EXPECT_EQ(j["joystick"]["bits"], 0);
    // The stick at the bottom left, fire 2 above fire 1 at the right, inside the 320 x 240 window.
    auto stick = j["joystick"]["stick"], fire1 = j["joystick"]["fire1"], fire2 = j["joystick"]["fire2"];
    EXPECT_LT(stick[0].get<int>(), 160);
    EXPECT_GT(fire1[0].get<int>(), 160);
    EXPECT_LT(fire2[1].get<int>(), fire1[1].get<int>());
    for (const json& p : {stick, fire1, fire2}) {
        EXPECT_GT(p[0].get<int>(), 0);
        EXPECT_LT(p[0].get<int>(), 320);
        EXPECT_LT(p[1].get<int>(), 240);
    }
    // The title frame asks for none.
    r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file("title.json"), GVD_DEMO_FILE});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_FALSE(json::parse(readText(tmp.file("title.json"))).contains("joystick"));
}

TEST(DemoInput, TheStickAndTheButtonLetGoWhenTheWindowLosesTheFocus) {
    Launched l(GVD_DEMO_FILE, 3);
    ASSERT_NE(l.view, nullptr);
    for (int i = 0; i < 3; i++) l.tick();
    ASSERT_NE(l.app->touchJoystick, nullptr);
    CJoystick& stick = *l.app->touchJoystick;
    const double x = stick.imagesX[0], y = stick.imagesY[0];
    ASSERT_EQ(stick.getKey(x, y), CJoystick::KEY_JOYSTICK);
    auto touch = [&](int64_t id, platform::TouchPhase phase, double tx, double ty) {
        CTouch t;
        t.identifier = id;
        t.phase = phase;
        t.x = tx;
        t.y = ty;
        l.view->queueTouch(t);
    };
    // The stick pushed up and left, and held while the focus goes.
    touch(1, platform::TouchPhase::Began, x, y);
    touch(1, platform::TouchPhase::Moved, x - 30, y - 30);
    l.tick();
    ASSERT_EQ(stick.getJoystick(), 5);
    l.view->cancelTouches();
    EXPECT_EQ(stick.getJoystick(), 0) << "let go at once";
    // Where the finger went meanwhile changes nothing; the next press works the stick again.
    touch(1, platform::TouchPhase::Moved, x + 30, y);
    touch(1, platform::TouchPhase::Ended, x + 30, y);
    l.tick();
    EXPECT_EQ(stick.getJoystick(), 0);
    touch(1, platform::TouchPhase::Began, x, y);
    touch(1, platform::TouchPhase::Moved, x + 30, y);
    l.tick();
    EXPECT_EQ(stick.getJoystick(), 8);
    touch(1, platform::TouchPhase::Ended, x + 30, y);
    l.tick();
    EXPECT_EQ(stick.getJoystick(), 0);
}

TEST(DemoInput, TheQuestionFrameAsksItsQuestionAndWaits) {
    TempFolder tmp;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "30", "--frame", "5", "--dump",
                                tmp.file("state.json"), GVD_DEMO_FILE});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(tmp.file("state.json")));
    EXPECT_EQ(j["frame"]["name"], "Question");
    std::ifstream description(std::string(GVD_RESOURCES_DIR) + "/../Demo/demo.json");
    EXPECT_EQ(j["application"]["frameCount"], json::parse(description)["frames"].size()) << "every frame of the description";
    ASSERT_TRUE(j.contains("alert")) << j.dump();
    EXPECT_EQ(j["alert"]["title"], "Which colour is the sky of the title?");
    EXPECT_EQ(j["alert"]["buttons"], json::array({"Green", "Blue", "Red"}));
    // The frame is paused while it asks: its loop count stands still.
    EXPECT_LT(j["frame"]["loops"].get<int>(), 5);
    ASSERT_EQ(j["objects"].size(), 1u);
    EXPECT_EQ(j["objects"][0]["type"], 4);
}

TEST(PackerInput, QuestionsAreWrittenWithTheirAnswersOrRefused) {
    TempFolder tmp;
    json game = json::parse(R"j({"objects": [{"handle": 1, "type": "question", "question": "Q?",
        "answers": [{"text": "A"}, {"text": "B", "correct": true}]}],
        "frames": [{"layers": [{"objects": [{"object": 1, "x": 0, "y": 0}]}]}]})j");
    std::ofstream(tmp.file("q.json")) << game.dump();
    ASSERT_EQ(runProgram(GVD_PACKER_PATH, {tmp.file("q.json"), tmp.file("q.gvd")}).status, 0);
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "3", "--dump", tmp.file("s.json"), tmp.file("q.gvd")});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(tmp.file("s.json")));
    EXPECT_EQ(j["alert"]["title"], "Q?");
    EXPECT_EQ(j["alert"]["buttons"], json::array({"A", "B"}));
    for (const char* bad : {R"j({"text": "A", "correct": 1})j", R"j("A")j"}) {
        json g = game;
        g["objects"][0]["answers"] = json::array({json::parse(bad)});
        std::ofstream(tmp.file("bad.json")) << g.dump();
        PlayerResult p = runProgram(GVD_PACKER_PATH, {tmp.file("bad.json"), tmp.file("bad.gvd")});
        EXPECT_NE(p.status, 0) << bad;
        EXPECT_EQ(p.errorLines(), 1) << bad << ": " << p.errors;
    }
}

TEST(PackerInput, JoystickFieldsBecomeTheFramesTypeAndOptions) {
    struct Case {
        const char* joystick;
        int flags;        // the on-screen joystick's flags; -1 for none
        bool accelerometer;
    };
    const Case cases[] = {
        {R"j({"type": "stick", "leftHanded": true})j", 9, false},
        {R"j({"fire2": true})j", 4, false},
        {R"j({"type": "accelerometer", "fire1": true})j", 2, true},
        {R"j({"type": "events", "fire1": true})j", -1, false},
    };
    TempFolder tmp;
    for (const Case& c : cases) {
        json game = json::parse(R"j({"frames": [{"name": "Only"}]})j");
        game["frames"][0]["joystick"] = json::parse(c.joystick);
        std::ofstream(tmp.file("game.json")) << game.dump();
        PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
        ASSERT_EQ(packed.status, 0) << c.joystick << ": " << packed.errors;
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file("s.json"),
                                    tmp.file("game.gvd")});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(tmp.file("s.json")));
        EXPECT_EQ(j.contains("joystick") ? j["joystick"]["flags"].get<int>() : -1, c.flags) << c.joystick;
        EXPECT_EQ(j.contains("accelerometer"), c.accelerometer) << c.joystick;
    }
    for (const char* bad : {R"j({"type": "wheel"})j", R"j({"fire3": true})j", R"j("stick")j", R"j({"fire1": 1})j"}) {
        json game = json::parse(R"j({"frames": [{"name": "Only"}]})j");
        game["frames"][0]["joystick"] = json::parse(bad);
        std::ofstream(tmp.file("bad.json")) << game.dump();
        PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("bad.json"), tmp.file("bad.gvd")});
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_EQ(r.errorLines(), 1) << bad << ": " << r.errors;
    }
}

}  // namespace
