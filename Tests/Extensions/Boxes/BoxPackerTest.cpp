// The packer's fields of the drawn boxes: size, style names, colours "#RRGGBB" or system names,
// margins, font, text and image become the block the box reads (in both encodings), read back
// through the player's dump; faulty fields are refused with one line naming them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "../../Application/AppFixtures.h"
#include "Boxes/CRunJxBoxA.h"
#include "Boxes/CRunJxBoxB.h"
#include "CExtension.h"
#include "Player/PlayerSupport.h"
#include "RunClock.h"

namespace {

using nlohmann::json;

// Builds one small game with a fully described Panel and a bare Plain box, packs it, and compares
// the result with the fields that went in. The first test packs it once per text encoding, then
// reads the same packed file twice: by starting a run in process and inspecting the box objects,
// and by running the player and parsing its dump. The second test spoils one field of the same
// game at a time and expects the packer to refuse it.
json boxGame(bool unicode) {
    json g = json::parse(R"j({
        "name": "Boxes",
        "objects": [
            {"handle": 5, "name": "Panel", "type": "extension", "extension": "JxBoxA", "flags": 512,
             "width": 120, "height": 40, "style": ["container", "checked", "multiline"], "fill": "3DFACE",
             "border1": "#FF0000", "border2": "none", "textColour": "#102030", "hyperlinkColour": "HIGHLIGHT",
             "margins": [1, 2, 3, 4], "fontFace": "Serif", "fontHeight": 14, "bold": true,
             "text": "Caf\u00e9\\nhidden"},
            {"handle": 6, "name": "Plain", "type": "extension", "extension": "JxBoxB", "flags": 512}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 10, "y": 20}, {"object": 6, "x": 0, "y": 0}]}]}]})j");
    g["unicode"] = unicode;
    return g;
}

TEST(BoxPacker, FieldsMakeTheBlockInBothEncodings) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "unicode" : "8-bit");
        TempFolder tmp;
        PlayerResult packed = packGame(tmp, boxGame(unicode).dump());
        ASSERT_EQ(packed.status, 0) << packed.errors;
        // The block as the box reads it.
        std::ifstream in(tmp.file("game.gvd"), std::ios::binary);
        // The extra parentheses around the first iterator keep this a variable definition; without
        // them it would parse as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ManualRunClock clock{1000};
        std::unique_ptr<CRunApp> app;
        CRun* run = startedOnClock(app, bytes, clock);
        ASSERT_NE(run, nullptr);
        CRunJxBox *panel = nullptr, *plainBox = nullptr;
        // Slots of the object list can be null, and an object that gives no extension host is
        // passed over. The casts then pick out each box by its class, so the order of the list
        // does not matter.
        for (CObject* o : run->rhObjectList)
            if (CExtension* host = o != nullptr ? o->extensionHost() : nullptr) {
                if (auto* b = dynamic_cast<CRunJxBoxA*>(host->ext.get())) panel = b;
                if (auto* b = dynamic_cast<CRunJxBoxB*>(host->ext.get())) plainBox = b;
            }
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(plainBox, nullptr);
        // The packer gives each extension its own identifier: both kinds have their record.
        EXPECT_NE(panel->frameData(), nullptr);
        EXPECT_NE(plainBox->frameData(), nullptr);
        EXPECT_EQ(panel->ho->getWidth(), 120);
        EXPECT_EQ(panel->ho->getHeight(), 40);
        // Compared whole, not bit by bit, so a stray flag fails as well as a missing one.
        EXPECT_EQ(panel->rData.dwFlags, CRunJxBox::FLAG_CONTAINER | CRunJxBox::FLAG_CHECKED | CRunJxBox::FLAG_MULTILINE);
        // A system colour is stored as a plain index, here 15 for 3DFACE.
        EXPECT_EQ(panel->rData.fillColor, 15u);
        // An explicit colour keeps its RRGGBB digits and gains the top bit, which tells it from an
        // index: #FF0000 becomes 0x80FF0000.
        EXPECT_EQ(panel->rData.borderColor1, 0x80FF0000u);
        EXPECT_EQ(panel->rData.borderColor2, 0xFFFFu);
        EXPECT_EQ(panel->rData.textColor, 0x80102030u);
        EXPECT_EQ(panel->rData1.dwUnderlinedColor, 13u);
        EXPECT_EQ(panel->rData.textMarginLeft, 1);
        EXPECT_EQ(panel->rData.textMarginBottom, 4);
        EXPECT_EQ(panel->wFont.lfFaceName, u"Serif");
        EXPECT_EQ(panel->wFont.lfHeight, 14);
        EXPECT_EQ(panel->wFont.lfWeight, 700);
        // The JSON text holds a backslash followed by the letter n, not a line break, and the
        // box's text ends before that pair.
        EXPECT_EQ(panel->pText, u"Caf\u00e9");
        EXPECT_EQ(panel->rData.wImage, nullptr);
        // Ends the in-process run; run, panel and plainBox must not be used after this.
        app.reset();

        // And through the player's dump.
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file("d.json"), tmp.file("game.gvd")});
        ASSERT_EQ(r.status, 0) << r.errors;
        const json state = json::parse(readText(tmp.file("d.json")));
        json dumped, plain;
        for (const json& o : state["objects"]) {
            if (o["name"] == "Panel") dumped = o;
            if (o["name"] == "Plain") plain = o;
        }
        // Had no object of that name been dumped, the value would still be null and the test would
        // stop here.
        ASSERT_EQ(dumped["extension"], "JxBoxA");
        EXPECT_EQ(dumped["text"], "Caf\u00e9");
        EXPECT_EQ(dumped["checked"], true);
        EXPECT_EQ(dumped["disabled"], false);
        EXPECT_EQ(dumped["docked"], false);
        ASSERT_EQ(plain["extension"], "JxBoxB");
        EXPECT_EQ(plain["text"], "");
    }
}

TEST(BoxPacker, FaultyFieldsAreRefused) {
    struct Case {
        const char* what;
        const char* field;
        json value;
        const char* says;
    };
    // The 16-bit limit is the signed one: 40000 would fit an unsigned field but exceeds 32767.
    const Case cases[] = {
        {"an unknown style", "style", json::parse(R"(["round"])"), "field style"},
        {"a style that is not a list", "style", "button", "field style"},
        {"an unknown colour name", "fill", "PURPLE", "field fill"},
        {"a colour number", "border1", 255, "field border1"},
        {"three margins", "margins", json::parse("[1, 2, 3]"), "field margins"},
        {"a margin past 16 bits", "margins", json::parse("[1, 2, 3, 40000]"), "field margins"},
        {"a negative width", "width", -1, "field width"},
        {"an image handle past 16 bits", "image", 40000, "field image"},
        {"an unknown field", "colour", "#000000", "unknown field colour"},
    };
    for (const Case& c : cases) {
        // A fresh game for each case keeps one fault from carrying over into the next.
        json g = boxGame(false);
        // Replaces the field if Panel has it, such as width, and adds it otherwise, such as image.
        g["objects"][0][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
