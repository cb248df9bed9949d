// The packer's fields of the utility kinds, written as their blocks and played; fields it cannot
// write refused with one line; and the demo's frame of these kinds.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "PngImage.h"
#include "Player/PlayerSupport.h"
#include "Utility/CRunActiveBackdrop.h"
#include "Utility/CRunjxhisc.h"
#include "Utility/CRunjxini.h"
#include "Extensions/Utility/UtilityFixture.h"

namespace utiltest {
namespace {

using nlohmann::json;

// The objects' places in the array (0 picture, 1 ini, 2 table) are the indices the refusal cases
// use. The table has three entries and three scores but two names, which leaves the last entry
// without a name.
json utilityGame() {
    return json::parse(R"j({
        "name": "Utility", "unicode": true,
        "images": [{"handle": 3, "palette": {"r": "#FF0000"}, "rows": ["rrrr", "rrrr"]}],
        "objects": [
            {"handle": 5, "name": "Picture", "type": "extension", "extension": "ActiveBackdrop", "width": 9,
             "height": 7, "visible": false, "images": [3, 3]},
            {"handle": 6, "name": "Ini", "type": "extension", "extension": "jxini", "fileName": "caf\u00e9.ini",
             "options": 3},
            {"handle": 7, "name": "Table", "type": "extension", "extension": "jxhisc", "entries": 3, "nameSize": 6,
             "namesOnly": true, "checkAtStart": true, "fontFace": "Arial", "fontHeight": 18, "bold": true,
             "colour": "#102030", "width": 150, "height": 90, "names": ["Ann", "B\u00e9a"], "scores": [70, 60, 50],
             "fileName": "C:\\Games\\t.ini"}
        ],
        "frames": [{"name": "Only", "layers": [{"objects": [{"object": 5, "x": 1, "y": 2}, {"object": 6, "x": 0, "y": 0},
                                                             {"object": 7, "x": 3, "y": 4}]}]}]})j");
}

std::vector<uint8_t> pack(const TempFolder& tmp, const json& game, PlayerResult& result) {
    // A refused game gives an empty file; the status and the error lines are left in result for
    // the caller.
    result = packGame(tmp, game.dump());
    std::string bytes = result.status == 0 ? readText(tmp.file("game.gvd")) : std::string();
    return {bytes.begin(), bytes.end()};
}

TEST(UtilityPacker, FieldsAreWrittenAsTheKindsBlocks) {
    TempFolder tmp;
    PlayerResult packed;
    std::vector<uint8_t> file = pack(tmp, utilityGame(), packed);
    ASSERT_EQ(packed.status, 0) << packed.errors;
    UtilityFrame f(file);
    ASSERT_NE(f.run, nullptr);
    // The extensions are counted in the order the layer places them: objects 5, 6 and 7 are 0, 1
    // and 2.
    auto* picture = f.kind<CRunActiveBackdrop>(0);
    auto* ini = f.kind<CRunjxini>(1);
    auto* table = f.kind<CRunjxhisc>(2);
    ASSERT_TRUE(picture != nullptr && ini != nullptr && table != nullptr);
    EXPECT_EQ(picture->nImages, 2);
    // The picture is packed with "visible": false, and that leaves its flags at 0.
    EXPECT_EQ(picture->flags, 0);
    // The rows "rrrr" make the image 4 wide, and this width replaces the 9 given in the game.
    EXPECT_EQ(f.host(0)->hoImgWidth, 4);  // the image's
    EXPECT_EQ(ini->iniName, u"caf\u00e9.ini");
    EXPECT_EQ(ini->iniFlags, 3);
    EXPECT_EQ(table->NbScores, 3);
    EXPECT_EQ(table->NameSize, 6);
    // The two switches of the game become bits of one field: namesOnly gives HIDE_SCORES and
    // checkAtStart gives CHECK_ON_START.
    EXPECT_EQ(table->Flags, CRunjxhisc::HIDE_SCORES | CRunjxhisc::CHECK_ON_START);
    EXPECT_EQ(table->Logfont.lfHeight, 18);
    EXPECT_EQ(table->Logfont.lfWeight, 700);
    EXPECT_EQ(table->Logfont.lfFaceName, u"Arial");
    // Red is in the high byte: "#102030" reads as 0x102030, with no swap of red and blue.
    EXPECT_EQ(table->colorref, 0x102030);
    EXPECT_EQ(table->Names[1], u"B\u00e9a");
    EXPECT_EQ(table->Scores[2], 50);
    // The third entry has the score 50 but no name in the game, so its name is an empty string.
    EXPECT_EQ(table->Names[2], u"");
    // The folders of a Windows path are dropped: C:\Games\t.ini leaves t.ini.
    EXPECT_EQ(table->IniName, u"t.ini");
    EXPECT_EQ(f.host(2)->hoImgWidth, 150);
    EXPECT_EQ(f.host(2)->hoImgHeight, 90);
}

TEST(UtilityPacker, FieldsItCannotWriteAreRefused) {
    // Each case spoils one field of an otherwise good game: a wrong type, a value or length out of
    // range, a bad element inside an array, or a field the kind does not have.
    const struct {
        size_t object;
        const char* field;
        json value;
        const char* says;
    } cases[] = {{0, "images", "3", "field images of extension object 5"},
                 {0, "images", json::array({3, 40000}), "field images of extension object 5"},
                 {1, "fileName", 12, "field fileName of extension object 6"},
                 {2, "entries", 21, "field entries of extension object 7"},
                 {2, "names", json::array({std::string(41, 'n')}), "field names of extension object 7"},
                 {2, "scores", json::array({1, "x"}), "field scores of extension object 7"},
                 {2, "colour", "red", "field colour of extension object 7"},
                 {2, "rank", 1, "unknown field rank of extension object 7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TempFolder tmp;
        json game = utilityGame();
        // Indexing a json object by a missing key adds the key, which is how "rank" gets into the
        // table object; the other cases overwrite or add a field the kind knows.
        game["objects"][c.object][c.field] = c.value;
        PlayerResult packed;
        pack(tmp, game, packed);
        EXPECT_EQ(packed.status, 1);
        EXPECT_EQ(packed.errorLines(), 1) << packed.errors;
        EXPECT_NE(packed.errors.find(c.says), std::string::npos) << packed.errors;
    }
}

TEST(UtilityDemo, TheFrameKeepsItsScoresAndProgressAndItsPictureChanges) {
    int frame = demoFrameNumber("Utility");
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    // The game's Documents under a data folder of the test's own.
    PlayerResult r = runProgram("/usr/bin/env", {"XDG_DATA_HOME=" + tmp.file("data"), GVD_PLAYER_PATH, "--headless",
                                                 "--fixed-step", "--frame", std::to_string(frame), "--ticks", "60",
                                                 "--dump", tmp.file("state.json"), GVD_DEMO_FILE});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = json::parse(readText(tmp.file("state.json")));
    ASSERT_EQ(j["frame"]["name"], "Utility");
    // The frame keeps its own number in global value 0, the same number the progress file is
    // expected to hold as "furthest".
    EXPECT_EQ(j["globals"]["values"][0], frame);
    json picture = dumpObject(j, "Picture");
    EXPECT_EQ(picture["image"], 0);
    json table = dumpObject(j, "Best scores")["table"];
    ASSERT_EQ(table.size(), 5u);
    // Player 1's score entered the table at its rank.
    int score = j["players"]["scores"][0].get<int>();
    bool found = false;
    // Name and score have to match in the same row, and the row may be at any rank.
    for (const json& e : table) found = found || (e["name"] == "Demo" && e["score"] == score);
    EXPECT_TRUE(found) << table.dump();
    // Both files are in the game's Documents: the table's at once, the progress 50 ticks on.
    std::string documents;
    // The player picks the folder below the data folder, so it is found by the file it holds. No
    // hiscores.ini leaves the string empty, and the assertion after the loop stops the test there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.file("data")))
        if (entry.path().filename() == "hiscores.ini") documents = entry.path().parent_path().string();
    ASSERT_FALSE(documents.empty());
    EXPECT_NE(readText(documents + "/hiscores.ini").find("N0="), std::string::npos);
    EXPECT_NE(readText(documents + "/progress.ini").find("furthest=" + std::to_string(frame)), std::string::npos);

    // Drawn: the picture's first image where it stands, and the table's texts in its box only.
    r = runProgram("/usr/bin/env", {"XDG_DATA_HOME=" + tmp.file("data"), GVD_PLAYER_PATH, "--headless", "--fixed-step",
                                    "--frame", std::to_string(frame), "--ticks", "30", "--screenshot",
                                    tmp.file("shot.png"), GVD_DEMO_FILE});
    ASSERT_EQ(r.status, 0) << r.errors;
    auto image = platform::decodePngFile(tmp.file("shot.png"));
    ASSERT_TRUE(image.has_value());
    auto rgb = [&](int x, int y) {
        // Rows of 320 pixels of four bytes each: (26, 62) starts at byte (62 * 320 + 26) * 4 =
        // 79464. The fourth byte is left out of the colour.
        const uint8_t* p = &image->pixels[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(rgb(26, 62), 0x2E86C1);
    EXPECT_EQ(rgb(40, 76), 0xF4D03F);
    EXPECT_EQ(rgb(60, 100), 0x1B2631);
    // Counts the pixels that differ from the background colour 0x1B2631; x1 and y1 are outside the
    // area.
    auto inked = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += rgb(x, y) != 0x1B2631;
        return n;
    };
    // The area has 200 * 110 = 22000 pixels, so a little over 200 of them proves that text was
    // drawn without tying the test to the exact shapes of the letters.
    EXPECT_GT(inked(100, 60, 300, 170), 200);
    EXPECT_EQ(inked(100, 175, 320, 240), 0);
}

}  // namespace
}  // namespace utiltest
