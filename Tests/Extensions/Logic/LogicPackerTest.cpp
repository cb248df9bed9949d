// The packer's Mersenne Twister block ("seeds": ten integers, or none for the clock), and the demo's
// "Logic" frame: a for-each loop numbers its actives and a seeded twister places the pick.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Extensions/Logic/LogicFixture.h"
#include "Logic/CRunMTRandom.h"
#include "Player/PlayerSupport.h"
#include "Support/ScopedWallClock.h"

namespace logictest {
namespace {

using nlohmann::json;

// The fields text is spliced in right after the extension's name, inside the same JSON object, so
// it must be empty or start with its own comma: `, "seed": 5` keeps the JSON valid.
std::string gameWithTwister(const std::string& fields) {
    return R"({"name": "Twister", "objects": [{"handle": 5, "name": "Twister", "type": "extension", "extension": "MTRandom")" +
           fields + R"(}], "frames": [{"name": "Only", "layers": [{"objects": [{"object": 5, "x": 0, "y": 0}]}]}]})";
}

// The packed game's twister, taken out of its frame.
std::unique_ptr<MTRandomMersenne> packedTwister(const std::string& fields) {
    // The packer and the loader both work on files in this folder, which is why the game is
    // written, packed and read back before anything is loaded.
    TempFolder tmp;
    {
        // The inner scope closes and flushes the stream before the packer opens the file, which
        // could otherwise be read incomplete.
        std::ofstream out(tmp.file("game.json"));
        out << gameWithTwister(fields);
    }
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    EXPECT_EQ(packed.status, 0) << packed.errors;
    std::string bytes = readText(tmp.file("game.gvd"));
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    auto app = appOver(file);
    if (!app->load()) return nullptr;
    app->startApplication();
    ManualRunClock clock{1000};
    app->run->setClock(&clock);
    if (!app->playApplication(false)) return nullptr;
    for (CObject* ho : app->run->rhObjectList) {
        CExtension* host = ho != nullptr ? ho->extensionHost() : nullptr;
        // The twister is recognised by its class, so empty slots and objects of other kinds are
        // passed over.
        auto* kind = host != nullptr ? dynamic_cast<CRunMTRandom*>(host->ext.get()) : nullptr;
        // The generator is moved out of its host because the application is destroyed on return. A
        // null result means that loading, starting or finding a twister failed, so callers must
        // check it.
        if (kind != nullptr && kind->rand) return std::move(kind->rand);
    }
    return nullptr;
}

TEST(LogicPacker, TheTwistersSeedsOrTheClock) {
    // The clock is fixed before packing and loading because the twister without seeds takes its
    // seed as its object is created.
    platform::ManualWallClock wall(4242);
    ScopedWallClock shown(&wall);
    auto seeded = packedTwister(R"(, "seeds": [1, 2, 3, 4, 5, 6, 7, 8, 9, 4294967295])");
    ASSERT_NE(seeded, nullptr);
    // The last key is the largest 32-bit value, so a reader that clamped to the signed range would
    // give 0x7FFFFFFF and another sequence.
    const uint32_t keys[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFFFFFFu};
    MTRandomMersenne expected;
    expected.setSeed(std::span<const uint32_t>(keys));
    EXPECT_EQ(seeded->nextWord(), expected.nextWord());
    auto clocked = packedTwister("");
    ASSERT_NE(clocked, nullptr);
    expected.setSeed(4242u);
    EXPECT_EQ(clocked->nextWord(), expected.nextWord());
}

// The third list has the right count but ends in 2^32, one above the largest seed. A misspelt
// field is refused by name, not silently treated as a request for the clock.
TEST(LogicPacker, SeedsOtherThanTenIntegersAreRefused) {
    expectPackerRefuses(gameWithTwister(R"(, "seeds": [1, 2, 3])"), "three seeds", "field seeds");
    expectPackerRefuses(gameWithTwister(R"(, "seeds": [1, 2, 3, 4, 5, 6, 7, 8, 9, 0.5])"), "a real", "field seeds");
    expectPackerRefuses(gameWithTwister(R"(, "seeds": [1, 2, 3, 4, 5, 6, 7, 8, 9, 4294967296])"), "too large", "field seeds");
    expectPackerRefuses(gameWithTwister(R"(, "seed": 5)"), "an unknown field", "unknown field seed");
}

TEST(LogicDemo, ALoopNumbersTheActivesAndTheTwisterPlacesThePick) {
    int frame = demoFrameNumber("Logic");
    ASSERT_GT(frame, 0);
    std::vector<json> dumps;
    // Two separate player runs with the same fixed steps and 60 ticks are compared below, which
    // shows that nothing in the frame depends on the clock.
    for (int run = 0; run < 2; run++) {
        TempFolder tmp;
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks", "60", "--dump",
                                    tmp.file("state.json"), GVD_DEMO_FILE});
        ASSERT_EQ(r.status, 0) << r.errors;
        dumps.push_back(json::parse(readText(tmp.file("state.json"))));
    }
    std::vector<int> numbers, xs;
    // This stays -1 when the dump has no Pick, so the search among the counted actives' positions
    // is then expected to fail.
    int pickX = -1;
    for (const json& o : dumps[0]["objects"]) {
        if (o["name"] == "Counted") {
            numbers.push_back(o["values"][0].get<int>());
            xs.push_back(o["x"].get<int>());
        }
        if (o["name"] == "Pick") pickX = o["x"].get<int>();
    }
    // Sorting removes the dump's order from the check: what matters is that each number from 1 to
    // 4 was given exactly once.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
    // Beside one of the four, and the same on every run of the seeded frame.
    EXPECT_NE(std::find(xs.begin(), xs.end(), pickX), xs.end());
    EXPECT_EQ(dumps[0]["objects"], dumps[1]["objects"]);
}

}  // namespace
}  // namespace logictest
