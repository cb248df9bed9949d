// The packer's fields of the inventory object, written as its block and played; fields it cannot
// write refused with one line; and the demo's inventory frame.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Extensions/Inventory/InventoryFixture.h"
#include "Player/PlayerSupport.h"

namespace invtest {
namespace invpacker {

using nlohmann::json;

// The game the first two tests start from. The frame places object 5 and then object 6, so
// `inventoryAt` is asked for the Satchel as 0 and the Plain one as 1. The Satchel must also stay
// first in "objects", since the refusal test overwrites fields at index 0.
json inventoryGame() {
    return json::parse(R"j({
        "name": "Bag", "unicode": true,
        "images": [{"handle": 3, "palette": {"r": "#FF0000"}, "rows": ["rrrr", "rrrr"]}],
        "objects": [
            {"handle": 5, "name": "Satchel", "type": "extension", "extension": "Inventory", "flags": 512,
             "width": 200, "height": 40, "number": 3, "cellWidth": 50, "cellHeight": 20, "display": "grid",
             "options": ["touch", "sort", "gridLines"], "alignment": ["right", "above"], "fontFace": "Arial",
             "fontHeight": 15, "bold": true, "textColour": "#102030", "barColour": "#405060",
             "cursorColour": "#708090", "gridColour": "#A0B0C0", "cursor": "filled", "displayQuantity": 2,
             "showQuantity": 0, "maximum": 7, "displayString": "\u00e9 %q"},
            {"handle": 6, "name": "Plain", "type": "extension", "extension": "Inventory"},
            {"handle": 7, "name": "Gem", "type": "active", "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [3]}]}]}
        ],
        "frames": [{"name": "Only", "layers": [{"objects": [{"object": 5, "x": 1, "y": 2}, {"object": 6, "x": 0, "y": 100}],
                                                 "actives": [{"object": 7, "x": 300, "y": 10}]}]}]})j");
}

// Hands back the packed file's bytes, or none when the packer's status is not 0; `result` carries
// the status and errors either way, so a refused game can be checked too.
std::vector<uint8_t> pack(const TempFolder& tmp, const json& game, PlayerResult& result) {
    result = packGame(tmp, game.dump());
    std::string bytes = result.status == 0 ? readText(tmp.file("game.gvd")) : std::string();
    return {bytes.begin(), bytes.end()};
}

// Finds the inventory number `k`, counted from 0 in the order of the run's object list, or null
// when there are fewer.
CRunInventory* inventoryAt(CRun* run, size_t k) {
    size_t seen = 0;
    // The list can hold null entries. `seen` goes up only once the cast has succeeded, so other
    // objects and other extensions don't shift the count.
    for (CObject* ho : run->rhObjectList)
        if (auto* e = ho != nullptr ? ho->extensionHost() : nullptr)
            if (auto* inv = dynamic_cast<CRunInventory*>(e->ext.get()); inv != nullptr && seen++ == k) return inv;
    return nullptr;
}

TEST(InventoryPacker, FieldsAreWrittenAsTheBlock) {
    TempFolder tmp;
    PlayerResult packed;
    std::vector<uint8_t> file = pack(tmp, inventoryGame(), packed);
    ASSERT_EQ(packed.status, 0) << packed.errors;
    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = startedOnClock(app, file, clock);
    ASSERT_NE(run, nullptr);
    CRunInventory* inv = inventoryAt(run, 0);
    CRunInventory* plain = inventoryAt(run, 1);
    ASSERT_TRUE(inv != nullptr && plain != nullptr);
    EXPECT_EQ(inv->ho->hoImgWidth, 200);
    EXPECT_EQ(inv->number, 3);
    EXPECT_EQ(inv->itemSx, 50);
    EXPECT_EQ(inv->itemSy, 20);
    EXPECT_EQ(inv->type, CRunInventory::TYPE_GRID);
    // Compared whole, so a bit set beyond the three named options fails as well; "touch" is the
    // MOUSE bit.
    EXPECT_EQ(inv->flags, CRunInventory::IFLAG_MOUSE | CRunInventory::IFLAG_SORT | CRunInventory::IFLAG_DISPLAYGRID);
    EXPECT_EQ(inv->textAlignment, CRunInventory::ALIGN_RIGHT | CRunInventory::ALIGN_TOP);
    EXPECT_EQ(inv->logFont.lfHeight, 15);
    EXPECT_EQ(inv->logFont.lfWeight, 700);
    // Colours keep red in the high byte: "#102030" is 0x102030, with no swap of red and blue.
    EXPECT_EQ(inv->fontColor, 0x102030);
    EXPECT_EQ(inv->scrollColor, 0x405060);
    EXPECT_EQ(inv->cursorColor, 0x708090);
    EXPECT_EQ(inv->gridColor, 0xA0B0C0);
    EXPECT_EQ(inv->cursorType, 2);
    EXPECT_EQ(inv->displayQuantity, 2);
    EXPECT_EQ(inv->showQuantity, 0);
    EXPECT_EQ(inv->maximum, 7);
    EXPECT_EQ(inv->pDisplayString, u"\u00e9 %q");
    // Derived from the box and the cell: 200 / 50 = 4 columns and 40 / 20 = 2 lines.
    EXPECT_EQ(inv->nColumns, 4);
    EXPECT_EQ(inv->nLines, 2);
    // The defaults.
    EXPECT_EQ(plain->flags, CRunInventory::IFLAG_MOUSE);
    EXPECT_EQ(plain->type, CRunInventory::TYPE_LIST);
    EXPECT_EQ(plain->maximum, 10);
    EXPECT_EQ(plain->pDisplayString, u"%q");
    // Ends the application while the clock it was started on still exists; `run`, `inv` and
    // `plain` must not be used after this.
    app.reset();
}

TEST(InventoryPacker, FieldsItCannotWriteAreRefused) {
    // Each row spoils one field of a game that otherwise packs: an unknown word, one bad name
    // beside a good one, a word where a list belongs, a zero size, a number for a word, a colour
    // that isn't hex, and a field that doesn't exist.
    const struct {
        const char* field;
        json value;
        const char* says;
    } cases[] = {{"display", "table", "field display of extension object 5"},
                 {"options", json::array({"touch", "fly"}), "field options of extension object 5"},
                 {"alignment", "right", "field alignment of extension object 5"},
                 {"cellWidth", 0, "field cellWidth of extension object 5"},
                 {"cursor", 3, "field cursor of extension object 5"},
                 {"textColour", "blue", "field textColour of extension object 5"},
                 {"pages", 2, "unknown field pages of extension object 5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TempFolder tmp;
        json game = inventoryGame();
        // Replaces the Satchel's field, or adds it when absent, as with "pages".
        game["objects"][0][c.field] = c.value;
        PlayerResult packed;
        pack(tmp, game, packed);
        EXPECT_EQ(packed.status, 1);
        // One bad field must give exactly one line, with no follow-on errors.
        EXPECT_EQ(packed.errorLines(), 1) << packed.errors;
        EXPECT_NE(packed.errors.find(c.says), std::string::npos) << packed.errors;
    }
}

TEST(InventoryDemo, TheHaulerFillsTheSatchel) {
    int frame = demoFrameNumber("Inventory");
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    // Going through env points the XDG data and cache folders into the temporary folder, keeping
    // the run apart from the user's own.
    PlayerResult r = runProgram("/usr/bin/env", {"XDG_DATA_HOME=" + tmp.file("data"), "XDG_CACHE_HOME=" + tmp.file("cache"),
                                                 GVD_PLAYER_PATH, "--headless", "--fixed-step", "--frame",
                                                 std::to_string(frame), "--ticks", "120", "--dump",
                                                 tmp.file("state.json"), GVD_DEMO_FILE});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(tmp.file("state.json")));
    ASSERT_EQ(j["frame"]["name"], "Inventory");
    // Stays null if no Satchel is in the dump; `contains` is false on null, so the assertion below
    // then fails and prints the whole state.
    json satchel;
    for (const json& o : j["objects"])
        if (o["name"] == "Satchel") satchel = o;
    ASSERT_TRUE(satchel.contains("inventory")) << j.dump();
    const json& items = satchel["inventory"];
    // Must stop the test when empty, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_GE(items.size(), 1u) << items.dump();
    EXPECT_EQ(items[0]["name"], "Gem");
    EXPECT_EQ(items[0]["number"], 0);
    EXPECT_GE(items[0]["quantity"].get<int>(), 1);
    EXPECT_EQ(items[0]["maximum"], 9);
    EXPECT_TRUE(items[0]["properties"].empty());
    // The gem's picture stands in the satchel's first cell, along the bottom.
    for (const json& o : j["objects"])
        if (o["name"] == "Gem") {
            EXPECT_GE(o["y"].get<int>(), 208);
            EXPECT_LT(o["x"].get<int>(), 64);
        }
}

}  // namespace invpacker
}  // namespace invtest
