// The packer's fields of the text box with text files, in both encodings, read back through the
// player's dump, and what it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"

namespace jxedittest {
namespace {

using nlohmann::json;

// Object 0 is the field with its keys spelled out, object 1 the view that leaves width to the
// packer's default. The refusal cases write into objects[0], so the order of the two matters. The
// encoding is set after parsing, which lets one description serve both passes.
json jxEditGameJson(bool unicode) {
    json g = json::parse(R"j({
        "name": "Text boxes",
        "objects": [
            {"handle": 5, "name": "Field", "type": "extension", "extension": "jxedit", "width": 120, "height": 26,
             "fontFace": "Courier", "fontHeight": 14, "bold": true, "textColour": "#FF0000", "border": 2,
             "secure": true, "hidden": true},
            {"handle": 6, "name": "View", "type": "extension", "extension": "jxedit", "multiline": true,
             "scrolling": true, "readOnly": true}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 40}]}]}]})j");
    g["unicode"] = unicode;
    return g;
}

TEST(JxEditPacker, TheFieldsMakeTheBlockInBothEncodingsAndTheDumpShowsTheControls) {
    for (bool unicode : {true, false}) {
        SCOPED_TRACE(unicode ? "unicode" : "8-bit");
        TempFolder tmp;
        json state;
        ASSERT_TRUE(packPlayAndDump(tmp, jxEditGameJson(unicode).dump(), 3, state));
        const json field = dumpObject(state, "Field");
        // The field is hidden but not read-only, so it must come out invisible and still enabled.
        // The view below is the reverse, which shows that the two states do not leak into each
        // other.
        EXPECT_EQ(field["control"]["visible"], false);
        EXPECT_EQ(field["control"]["enabled"], true);
        EXPECT_EQ(field["control"]["modified"], false);
        EXPECT_EQ(field["control"]["width"], 120) << field.dump();
        EXPECT_EQ(field["control"]["height"], 26);
        const json view = dumpObject(state, "View");
        EXPECT_EQ(view["control"]["visible"], true);
        EXPECT_EQ(view["control"]["enabled"], false) << "read-only";
        EXPECT_EQ(view["control"]["width"], 160) << "by default";
    }
    const struct {
        const char* what;
        const char* field;
        json value;
        const char* says;
    } cases[] = {
        {"a border past 2", "border", 3, "field border"},
        {"a text the box does not keep", "text", "x", "unknown field text"},
    };
    // Each case starts from a fresh copy of the accepted description and sets a single key of the
    // field, so a refusal can come from that key alone. The border case replaces the valid 2 with
    // 3, and the text case adds a key that the packer does not know.
    for (const auto& c : cases) {
        json g = jxEditGameJson(true);
        g["objects"][0][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
}  // namespace jxedittest
