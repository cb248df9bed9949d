// The packer writes the data extensions' blocks from their named fields, refuses fields it cannot
// write with one line naming them, and the objects it writes play with those settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Data/CRunJxArray.h"
#include "Data/CRunjxclock.h"
#include "Data/CRunparser.h"
#include "Extensions/Data/DataFrame.h"
#include "Player/PlayerSupport.h"

namespace datatest {
namespace {

using nlohmann::json;

// Packs games described in JSON and checks the outcome from three sides: the settings the created
// objects hold, the errors for fields that are refused, and the picture the demo's stopwatch frame
// gives. game() is the valid description that the first two tests start from, and pack() writes it
// into a temporary folder, which has to live until the packed file has been read. The order of its
// objects matters, since the tests address them by position: 0 the array, 1 the clock, 2 the
// parser.
json game() {
    return json::parse(R"j({
        "name": "Data",
        "unicode": true,
        "objects": [
            {"handle": 5, "name": "Grid", "type": "extension", "extension": "jxarray", "dimensionX": 3,
             "dimensionY": 2, "texts": true, "oneBased": true, "global": true},
            {"handle": 6, "name": "Watch", "type": "extension", "extension": "jxclock", "kind": "digital",
             "mode": "countdown", "width": 120, "height": 30, "digitalType": 2, "countdownMinutes": 2,
             "colour": "#FF8000", "fontFace": "Liberation Sans"},
            {"handle": 7, "name": "Words", "type": "extension", "extension": "parser", "source": "a b\u20AC",
             "caseSensitive": true, "wildcards": true}
        ],
        "frames": [{"name": "Only", "layers": [{"objects": [{"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 4, "y": 8},
                                                          {"object": 7, "x": 0, "y": 0}]}]}]})j");
}

PlayerResult pack(const json& g, TempFolder& tmp) {
    return packGame(tmp, g.dump());
}

TEST(DataPacker, TheThreeKindsAreWrittenFromTheirFields) {
    TempFolder tmp;
    PlayerResult packed = pack(game(), tmp);
    ASSERT_EQ(packed.status, 0) << packed.errors;
    std::string bytes = readText(tmp.file("game.gvd"));
    auto app = appOver(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    app->folders.documents = "/nonexistent-gvd-test/documents";
    ASSERT_TRUE(app->load());
    // The order matters: the run is reached only after the application has started, and it gets
    // the manual clock before the first tick is played.
    app->startApplication();
    ManualRunClock clock(1000);
    app->run->setClock(&clock);
    ASSERT_TRUE(app->playApplication(false));
    std::vector<CRunExtension*> exts;
    // The extensions are collected in object list order, which is expected to follow the placement
    // in the frame: 5, 6, 7.
    for (CObject* ho : app->run->rhObjectList)
        if (auto* e = dynamic_cast<CExtension*>(ho)) exts.push_back(e->ext.get());
    // Fatal on a mismatch, because the lines below index exts directly.
    ASSERT_EQ(exts.size(), 3u);
    auto* array = dynamic_cast<CRunJxArray*>(exts[0]);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->pArray->lDimensionX, 3);
    EXPECT_EQ(array->pArray->lDimensionY, 2);
    // Compares the whole flag word, so a flag the description did not ask for would fail too.
    EXPECT_EQ(array->pArray->lFlags, JxArrayData::FLAG_TEXTS | JxArrayData::FLAG_ONEBASED | JxArrayData::FLAG_GLOBAL);
    auto* watch = dynamic_cast<CRunjxclock*>(exts[1]);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->sType, CRunjxclock::TYPE_DIGITAL);
    EXPECT_EQ(watch->sClockMode, CRunjxclock::MODE_COUNTDOWN);
    EXPECT_EQ(watch->sDigitalClockType, 2);
    // The colour keeps red in the high byte: #FF8000 is held as 0xFF8000.
    EXPECT_EQ(watch->crFont, 0xFF8000);
    // The countdown is held in seconds: 2 minutes x 60 = 120.
    EXPECT_EQ(watch->countdownStart, 120.0);
    EXPECT_EQ(watch->ho->getWidth(), 120);
    // The position comes from the frame's placement (x 4), while the width above comes from the
    // object's own fields.
    EXPECT_EQ(watch->ho->getX(), 4);
    auto* words = dynamic_cast<CRunparser*>(exts[2]);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->source, u"a b\u20AC");
    EXPECT_TRUE(words->caseSensitive);
    EXPECT_TRUE(words->wildcards);
}

TEST(DataPacker, FieldsItCannotWriteAreRefusedByName) {
    struct Case {
        // Position in the description's objects list, not the object's handle.
        int object;
        const char* field;
        json value;
    };
    // Covers values out of range, values of the wrong JSON type, names outside the known choices,
    // a field the array does not have ("size") and a text of 1025 characters.
    const Case cases[] = {
        {0, "dimensionX", 0},
        {0, "dimensionY", 1 << 25},
        {0, "texts", "yes"},
        {0, "size", 3},
        {1, "kind", "sundial"},
        {1, "mode", 4},
        {1, "digitalType", 4},
        {1, "calendarFormat", 7},
        {1, "colour", "red"},
        {2, "source", std::string(1025, 'x')},
        {2, "wildcards", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh description for each case, so the one changed field is the only difference from
        // the game that packs without error.
        json g = game();
        g["objects"][c.object][c.field] = c.value;
        TempFolder tmp;
        PlayerResult packed = pack(g, tmp);
        EXPECT_NE(packed.status, 0);
        // A failing status alone is not enough: the message must name the field.
        EXPECT_NE(packed.errors.find(c.field), std::string::npos) << packed.errors;
    }
}

// The demo's stopwatch frame, played with --fixed-step: the wall clock moves a frame period per tick
// from a fixed instant, so the stopwatch started with the frame shows the same after the same ticks,
// and more after more.
TEST(DataPacker, TheDemosStopwatchRunsOnTheFixedStepWallClock) {
    std::ifstream in(std::filesystem::path(GVD_RESOURCES_DIR).parent_path() / "Demo" / "demo.json");
    // With exceptions switched off, a missing or malformed file gives a discarded value, which the
    // next line turns into a test failure.
    json demo = json::parse(in, nullptr, false);
    ASSERT_FALSE(demo.is_discarded());
    // The number passed to --frame counts from 1, so 0 is free to mean that no frame is named
    // Stopwatch.
    int frame = 0;
    for (size_t k = 0; k < demo["frames"].size(); k++)
        if (demo["frames"][k].value("name", "") == "Stopwatch") frame = static_cast<int>(k + 1);
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    // Plays the frame for the given number of ticks and returns the screenshot's bytes. The check
    // inside is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    auto shot = [&](int ticks, const std::string& name) {
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(ticks), "--frame",
                                    std::to_string(frame), "--screenshot", tmp.file(name)});
        EXPECT_EQ(r.status, 0) << r.errors;
        return readText(tmp.file(name));
    };
    const std::string first = shot(150, "a.png"), again = shot(150, "b.png"), early = shot(30, "c.png");
    // Without this, two missing screenshots would compare as equal.
    ASSERT_FALSE(first.empty());
    // Comparing inside EXPECT_TRUE keeps the raw image bytes out of the failure message, where
    // EXPECT_EQ would print them.
    EXPECT_TRUE(first == again);
    EXPECT_TRUE(first != early);  // 00:00:02 against 00:00:00
}

}  // namespace
}  // namespace datatest
