// Under --fixed-step the sounds keep the game clock: a game that waits for a sound's end ends at the
// same tick on every run, the tick the sound's length makes at the game's frame rate.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PlayerSupport.h"

namespace {

// Plays a half-second sound (with the flag given) on the first tick and ends the application on the
// first tick that finds it no longer playing.
std::string waitingGame(int flags) {
    nlohmann::json game = nlohmann::json::parse(R"j({
        "name": "Waits", "flags": 1024, "frames": [{"name": "Only", "events": [
            {"everyTick": true, "conditions": [{"number": -6}],
             "actions": [{"object": "sound", "number": 0, "params": [{"sound": 0}]}]},
            {"everyTick": true, "conditions": [{"object": "sound", "number": -1, "params": [{"sound": 0}]}],
             "actions": [{"object": "frame", "number": 4}]}]}],
        "sounds": [{"handle": 0, "name": "half", "synth": "music", "seconds": 0.5}]})j");
    game["frames"][0]["events"][0]["actions"][0]["params"][0]["flags"] = flags;
    return game.dump();
}

TEST(FixedStepSound, AGameThatWaitsForASoundsEndEndsAtTheSameTickEachRun) {
    for (int flags : {0, 8, 4}) {  // the default player, decoded for OpenAL, the streaming player
        SCOPED_TRACE(flags);
        TempFolder tmp;
        PlayerResult packed = packGame(tmp, waitingGame(flags));
        ASSERT_EQ(packed.status, 0) << packed.errors;
        std::vector<long long> ends;
        for (int run = 0; run < 2; run++) {
            PlayerResult played = runPlayer({"--headless", "--fixed-step", "--ticks", "3000", "--dump",
                                             tmp.file("d.json"), tmp.file("game.gvd")});
            ASSERT_EQ(played.status, 0) << played.errors;
            nlohmann::json dump = nlohmann::json::parse(readText(tmp.file("d.json")), nullptr, false);
            ASSERT_FALSE(dump.is_discarded());
            ends.push_back(dump["ticks"].get<long long>());
        }
        EXPECT_EQ(ends[0], ends[1]);
        // Half a second at 60 ticks a second, and a tick or two for the mixer's period.
        EXPECT_GE(ends[0], 30);
        EXPECT_LE(ends[0], 36);
    }
}

// The sound device is opened when the first sound plays: a sound first played five seconds into the
// game still lasts its half second of the game clock, the time before it is not mixed into it.
TEST(FixedStepSound, ASoundFirstPlayedLateLastsItsLengthOfTheGameClock) {
    nlohmann::json game = nlohmann::json::parse(R"j({
        "name": "Late", "flags": 1024, "frames": [{"name": "Only", "events": [
            {"everyTick": true, "conditions": [{"object": "timer", "number": -3, "params": [{"time": 5000}]}],
             "actions": [{"object": "sound", "number": 0, "params": [{"sound": 0}]}]},
            {"everyTick": true, "conditions": [{"object": "timer", "number": -1, "params": [{"time": 5000}]},
                                               {"object": "sound", "number": -1, "params": [{"sound": 0}]}],
             "actions": [{"object": "frame", "number": 4}]}]}],
        "sounds": [{"handle": 0, "name": "half", "synth": "music", "seconds": 0.5}]})j");
    for (int flags : {0, 8, 4}) {
        SCOPED_TRACE(flags);
        game["frames"][0]["events"][0]["actions"][0]["params"][0]["flags"] = flags;
        TempFolder tmp;
        PlayerResult packed = packGame(tmp, game.dump());
        ASSERT_EQ(packed.status, 0) << packed.errors;
        PlayerResult played = runPlayer({"--headless", "--fixed-step", "--ticks", "3000", "--dump", tmp.file("d.json"),
                                         tmp.file("game.gvd")});
        ASSERT_EQ(played.status, 0) << played.errors;
        nlohmann::json dump = nlohmann::json::parse(readText(tmp.file("d.json")), nullptr, false);
        ASSERT_FALSE(dump.is_discarded());
        // Played at tick 301 (5 s at 60 ticks a second), it ends about 30 ticks later.
        const long long ticks = dump["ticks"].get<long long>();
        EXPECT_GE(ticks, 330);
        EXPECT_LE(ticks, 338);
    }
}

}  // namespace
