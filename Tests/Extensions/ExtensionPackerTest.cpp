// Extension objects written by the packer: the object with its data block, version and private
// value, the extension list of the names used, and events in the extension's own numbers, played
// with a probe lent the name; descriptions it cannot write are refused with one line.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "CExtLoader.h"
#include "Extensions/ExtensionFixture.h"
#include "Player/PlayerSupport.h"

namespace exttest {
namespace {

using nlohmann::json;

// The smallest game the tests share: object 5 carries every extension field and is placed in the
// frame, while object 6 only adds a second name to the extension list. The first event passes 41 +
// 1 to action 1 of object 5; the second holds that object's condition 0, which the refusal cases
// edit.
json gameWithExtension() {
    return json::parse(R"j({
        "name": "Extensions",
        "objects": [
            {"handle": 5, "name": "Probe", "type": "extension", "extension": "iif", "version": 3, "private": -9,
             "data": "0aFF7e"},
            {"handle": 6, "name": "Other", "type": "extension", "extension": "jxwctrl"}
        ],
        "frames": [{"name": "Only", "layers": [{"objects": [{"object": 5, "x": 12, "y": 34}]}],
                    "events": [
                        {"everyTick": true, "conditions": [{"number": -1}],
                         "actions": [{"object": 5, "number": 1, "params": [{"expression": [41, "+", 1]}]}]},
                        {"conditions": [{"object": 5, "number": 0}], "actions": [{"number": 0}]}
                    ]}]})j");
}

TEST(ExtensionPacker, ObjectsListAndEventsInTheExtensionsNumbers) {
    TempFolder tmp;
    {
        // The stream lives in its own block so that it is closed, and the text fully written,
        // before the packer opens the file.
        std::ofstream out(tmp.file("game.json"));
        out << gameWithExtension().dump();
    }
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    std::string bytes = readText(tmp.file("game.gvd"));
    settings() = ProbeSettings{};
    // Matches the three bytes of "0aFF7e"; set before the frame is built, because the block is
    // read while the objects are created.
    settings().blockReads = 3;
    std::vector<int32_t> read;
    // Captures the local vector by reference, so the shared settings must be reset before this
    // test returns.
    settings().onAction = [&](CRun* rh, CActExtension* act) { read.push_back(act->getParamExpression(rh, 0)); };
    {
        // The second name of the list is left without a class for the test.
        ScopedExtMaker unmade(u"jxwctrl", CExtMaker{});
        ProbeFrame f(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_NE(f.run, nullptr);
        const CExtLoader& list = *f.app->extLoader;
        // Both names count here, even though the second one gets no entry below.
        EXPECT_EQ(list.extMaxHandles, 2);
        // Extension handles start at 32, so the first name of the list is 32 and the second 33.
        ASSERT_NE(list.getEntry(32), nullptr);
        EXPECT_EQ(list.getEntry(32)->name, u"iif");
        EXPECT_EQ(list.getEntry(33), nullptr);  // in the table, but no class in the engine: no entry
        // Object 6 is described but never placed, so only object 5 has a host.
        ASSERT_EQ(f.hosts().size(), 1u);
        Probe* p = f.probe(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->block, (std::vector<uint8_t>{0x0A, 0xFF, 0x7E}));
        EXPECT_EQ(p->version, 3);
        EXPECT_EQ(p->privateAtCreate, -9);
        EXPECT_EQ(f.host(0)->hoX, 12);
        EXPECT_EQ(f.host(0)->hoY, 34);
        // Drops whatever was read while the frame was being set up, so the check covers exactly
        // one tick.
        read.clear();
        f.tick();
        EXPECT_EQ(read, std::vector<int32_t>{42});
        EXPECT_EQ(list.getNumberOfConditions(32), CONDITIONS);
    }
    // Lets go of the callback that refers to the local vector, and leaves the next test default
    // settings.
    settings() = ProbeSettings{};
}

TEST(ExtensionPacker, DescriptionsItCannotWriteAreRefused) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* says;
    };
    // "0a1" has an odd digit count, while "zz" has an even one and so can fail only on its digits.
    // Object 7 is not among the described handles, 5 and 6.
    const Case cases[] = {
        {"a name the engine does not know", [](json& g) { g["objects"][0]["extension"] = "Nothing"; },
         "extension Nothing is not one the engine knows"},
        {"data of an odd length", [](json& g) { g["objects"][0]["data"] = "0a1"; }, "hexadecimal byte pairs"},
        {"data that is not hexadecimal", [](json& g) { g["objects"][0]["data"] = "zz"; }, "hexadecimal byte pairs"},
        {"an unknown field", [](json& g) { g["objects"][0]["colour"] = 1; }, "unknown field colour"},
        {"an event of an object that is no extension",
         [](json& g) { g["frames"][0]["events"][1]["conditions"][0]["object"] = 7; },
         "object 7 is not an active, a text, a question, a counter or an extension object"},
        {"a negative number", [](json& g) { g["frames"][0]["events"][1]["conditions"][0]["number"] = -1; },
         "an extension's own numbers go from 0"},
    };
    for (const Case& c : cases) {
        // A fresh description for each case, so one case's change cannot cause the next one's
        // refusal.
        json g = gameWithExtension();
        c.change(g);
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
}  // namespace exttest
