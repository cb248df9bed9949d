// The packer's fields of the direction kinds: AdvDir's number of directions becomes its block, and
// a missing or out-of-range one is refused with one line naming it; jxdirect takes no field.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Extensions/Motion/DirectionFixture.h"
#include "Motion/CRunAdvDir.h"
#include "Player/PlayerSupport.h"

namespace directiontest {
namespace {

using nlohmann::json;

// Both objects are declared in the game, but the frame places only handle 5, so the AdvDir object
// must keep that handle; jxdirect's fields are still given to the packer.
PlayerResult pack(const TempFolder& tmp, const json& advDir, const json& jxdirect) {
    json game = {{"name", "Directions"},
                 {"objects", {advDir, jxdirect}},
                 {"frames", {{{"name", "Only"}, {"layers", {{{"objects", {{{"object", 5}, {"x", 0}, {"y", 0}}}}}}}}}}};
    return packGame(tmp, game.dump());
}

// A null leaves the field out altogether, which makes the missing case; any other value, such as 0
// or the string "32", is written as given.
json advDir(const json& directions) {
    json o = {{"handle", 5}, {"name", "Ranks"}, {"type", "extension"}, {"extension", "AdvDir"}};
    if (!directions.is_null()) o["directions"] = directions;
    return o;
}
const json JXDIRECT = {{"handle", 6}, {"name", "Turns"}, {"type", "extension"}, {"extension", "jxdirect"}};

TEST(DirectionPacker, DirectionsBecomeTheBlock) {
    TempFolder tmp;
    PlayerResult packed = pack(tmp, advDir(360), JXDIRECT);
    ASSERT_EQ(packed.status, 0) << packed.errors;
    std::string bytes = readText(tmp.file("game.gvd"));
    std::unique_ptr<CRunApp> app = appOver(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(app->load());
    app->startApplication();
    ManualRunClock clock{1000};
    app->run->setClock(&clock);
    ASSERT_TRUE(app->playApplication(false));
    CRunAdvDir* kind = nullptr;
    // The table can hold null slots and objects without an extension host; the first match is
    // kept, and kind stays null when there is none.
    for (CObject* ho : app->run->rhObjectList)
        if (CExtension* host = ho != nullptr ? ho->extensionHost() : nullptr)
            kind = kind != nullptr ? kind : dynamic_cast<CRunAdvDir*>(host->ext.get());
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->NumDir, 360);
}

TEST(DirectionPacker, BadFieldsAreRefusedByName) {
    // says is matched as a substring of the errors, so only the missing case pins the object's
    // handle and kind as well as the field.
    struct Case {
        const char* what;
        json advDir, jxdirect;
        const char* says;
    } const cases[] = {
        {"missing", advDir(nullptr), JXDIRECT, "field directions of extension object 5 (AdvDir) is missing"},
        {"zero", advDir(0), JXDIRECT, "field directions"},
        {"a string", advDir("32"), JXDIRECT, "field directions"},
        {"beyond 32 bits", advDir(4294967296LL), JXDIRECT, "field directions"},
        {"a field jxdirect lacks", advDir(32), [] {
             // The shared constant is copied before step is added, and directions is a valid 32
             // here, leaving step as the only cause for refusal.
             json j = JXDIRECT;
             j["step"] = 1;
             return j;
         }(), "unknown field step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one case's output from being seen by the next one's
        // check that no game.gvd exists.
        TempFolder tmp;
        PlayerResult packed = pack(tmp, c.advDir, c.jxdirect);
        EXPECT_NE(packed.status, 0);
        EXPECT_NE(packed.errors.find(c.says), std::string::npos) << packed.errors;
        EXPECT_FALSE(std::ifstream(tmp.file("game.gvd")).good());
    }
}

}  // namespace
}  // namespace directiontest
