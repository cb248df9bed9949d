// The demo's "Boxes" frame: the panel moves by its position action every half second and the boxes
// inside follow it; the dump shows each box's states.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"

namespace {

using nlohmann::json;

TEST(BoxDemo, PanelMovesAndItsBoxesFollow) {
    TempFolder tmp;
    const int index = demoFrameNumber("Boxes");
    ASSERT_GT(index, 0);
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "100", "--frame", std::to_string(index), "--dump",
                                tmp.file("d.json")});
    ASSERT_EQ(r.status, 0) << r.errors;
    const json state = json::parse(readText(tmp.file("d.json")));
    ASSERT_EQ(state["frame"]["name"], "Boxes");
    json panel, caption, check, push, clicks;
    for (const json& o : state["objects"]) {
        if (o["name"] == "Panel") panel = o;
        if (o["name"] == "Caption") caption = o;
        if (o["name"] == "Check") check = o;
        if (o["name"] == "Push") push = o;
        if (o["name"] == "Clicks") clicks = o;
    }
    ASSERT_TRUE(panel.is_object() && caption.is_object() && check.is_object() && push.is_object());
    // Three moves of 10 in 100 ticks at 60 a second.
    EXPECT_EQ(panel["x"], 50);
    EXPECT_EQ(panel["y"], 40);
    EXPECT_EQ(caption["x"].get<int>() - panel["x"].get<int>(), 10);
    EXPECT_EQ(check["x"].get<int>() - panel["x"].get<int>(), 10);
    EXPECT_EQ(push["y"].get<int>() - panel["y"].get<int>(), 70);
    EXPECT_EQ(caption["text"], "Drawn boxes");
    EXPECT_EQ(check["checked"], false);
    EXPECT_EQ(push["disabled"], false);
    EXPECT_EQ(push["docked"], false);
    EXPECT_EQ(clicks["value"], 0);
}

}  // namespace
