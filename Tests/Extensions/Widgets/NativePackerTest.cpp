// The packer's fields of the native controls, read back through the player's dump, what it
// refuses, and the demo's title frame: its button and its edit box, whose text a text object shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"

namespace nativetest {
namespace {

using nlohmann::json;

// The refusal table further down picks these objects by their place in the array (0 Go, 1 Field, 2
// View), not by handle, so reordering them moves a wrong field onto the wrong control.
json nativeGameJson() {
    return json::parse(R"j({
        "name": "Controls",
        "objects": [
            {"handle": 5, "name": "Go", "type": "extension", "extension": "iOSButton", "version": 1, "width": 90,
             "height": 30, "kind": 4, "textColour": "#FF0000", "verticalAlign": 1, "horizontalAlign": 3,
             "images": [-1, -1], "text": "Go on"},
            {"handle": 6, "name": "Field", "type": "extension", "extension": "iOSSingleEdit", "width": 120,
             "keyboard": 4, "visible": false, "text": "12", "placeholder": "PIN", "secure": false},
            {"handle": 7, "name": "View", "type": "extension", "extension": "iOSMultipleEdit", "height": 80,
             "editable": false, "text": "a\nb"}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 40}, {"object": 7, "x": 0, "y": 80}]}]}]})j");
}

// Plays the packed controls first, to prove the unchanged description is accepted, and then spoils
// one field at a time. Without the first half, a refusal could come from a fault in the base
// description.
TEST(NativePacker, TheFieldsMakeTheBlocksAndTheDumpShowsTheControls) {
    TempFolder tmp;
    json state;
    ASSERT_TRUE(packPlayAndDump(tmp, nativeGameJson().dump(), 3, state));
    const json go = dumpObject(state, "Go")["control"];
    EXPECT_EQ(go["text"], "Go on");
    EXPECT_EQ(go["visible"], true);
    EXPECT_EQ(go["enabled"], true);
    const json field = dumpObject(state, "Field")["control"];
    EXPECT_EQ(field["text"], "12");
    EXPECT_EQ(field["visible"], false);
    // The description says "editable": false, and the dump reports that as enabled being false,
    // while Go, which gives no such field, reports true.
    const json view = dumpObject(state, "View")["control"];
    EXPECT_EQ(view["text"], "a\nb");
    EXPECT_EQ(view["enabled"], false) << "read-only";

    struct Case {
        const char* what;
        int object;
        const char* field;
        json value;
        const char* says;
    };
    // Each value but the last lies one step past what its field takes, and "says" is the part of
    // the message that names the field. The placeholder case differs: Field carries one in the
    // base description, so here it is the control's type that makes the field unknown.
    const Case cases[] = {
        {"a button kind past 4", 0, "kind", 5, "field kind"},
        {"five images", 0, "images", json::array({1, 2, 3, 4, 5}), "field images"},
        {"an alignment past 3", 0, "verticalAlign", 4, "field verticalAlign"},
        {"a border past 3", 1, "border", 4, "field border"},
        {"a speed past 99", 1, "gotoSpeed", 100, "field gotoSpeed"},
        {"a placeholder on the multi-line box", 2, "placeholder", "x", "unknown field placeholder"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case leaves exactly one fault in the description, so the message
        // can only be about that one.
        json g = nativeGameJson();
        g["objects"][c.object][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

TEST(NativePacker, TheTitleFrameHasAButtonToScrollingAndAnEditBoxItsTextShows) {
    // The frame is looked up by name, so the test doesn't depend on the demo's frame order.
    const int frame = demoFrameNumber("Title");
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks", "5", "--dump",
                                tmp.file("d.json")});
    // Checked before the dump is parsed, so that a failed run reports the player's own errors
    // rather than a JSON exception.
    ASSERT_EQ(r.status, 0) << r.errors;
    const json state = json::parse(readText(tmp.file("d.json")));
    ASSERT_EQ(state["frame"]["name"], "Title");
    EXPECT_EQ(dumpObject(state, "To scrolling")["control"]["text"], "Scrolling");
    EXPECT_EQ(dumpObject(state, "Name box")["control"]["visible"], true);
    // A text object has its text directly in its dump entry, where the native controls keep theirs
    // under "control".
    EXPECT_EQ(dumpObject(state, "Name echo")["text"], "Player") << "the text object shows the box's text";
}

}  // namespace
}  // namespace nativetest
