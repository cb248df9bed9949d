// Sounds written by the packer: synthesised into the sound bank in each format, named by the sound
// object's actions of a frame (which load them with their flags), and descriptions it cannot write
// refused with one line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Banks/SoundFixtures.h"
#include "PlayerSupport.h"

namespace {

using nlohmann::json;

// Leaves the outcome in result without asserting, since one test needs success and the other a
// refusal. The path is returned even when the packer failed, so the caller must check the status
// before opening it.
std::string pack(const TempFolder& tmp, const json& game, PlayerResult& result) {
    std::string in = tmp.file("game.json"), out = tmp.file("game.gvd");
    {
        // The block closes the file before the packer is started on it.
        std::ofstream f(in);
        f << game.dump();
    }
    result = runProgram(GVD_PACKER_PATH, {in, out});
    return out;
}

// Takes both parts as they come, without checking them, so that a test can pass something wrong,
// even an object in place of the list of sounds.
json soundGameJson(const json& sounds, const json& actions) {
    json game = json::parse(R"j({"name": "Sounds", "flags": 1024, "frames": [{"name": "Only"}]})j");
    game["sounds"] = sounds;
    // json::array is spelled out because nested braces alone could be read as an object when their
    // entries look like pairs of a key and a value. The result is one event with one condition and
    // the given actions.
    game["frames"][0]["events"] = json::array({{{"conditions", json::array({{{"number", -1}}})}, {"actions", actions}}});
    return game;
}

TEST(PackerSounds, SynthesisedSoundsLoadWithTheFlagsOfTheActionsThatNameThem) {
    // Handle 1 is left out and handle 4 is named by no action, so the bank has both a gap and a
    // sound that the frame does not need.
    json sounds = json::parse(R"j([
        {"handle": 0, "name": "click", "synth": "click"},
        {"handle": 2, "name": "tune", "synth": "music", "seconds": 1.5, "format": "flac"},
        {"handle": 3, "name": "loop", "synth": "music", "seconds": 1, "format": "ogg"},
        {"handle": 4, "name": "unused", "synth": "click"}])j");
    // The flags are written on the sound parameter of each action, and differ from sound to sound:
    // none, 8 and 5.
    json actions = json::parse(R"j([
        {"object": "sound", "number": 0, "params": [{"sound": 0}]},
        {"object": "sound", "number": 11, "params": [{"sound": 2, "flags": 8}, {"expression": [3]}]},
        {"object": "sound", "number": 4, "params": [{"sound": 3, "flags": 5}, {"expression": [0]}]}])j");
    TempFolder tmp;
    PlayerResult r;
    std::string file = pack(tmp, soundGameJson(sounds, actions), r);
    ASSERT_EQ(r.status, 0) << r.errors;

    // The loopback output plays to no device; the test draws the mixed samples from it by calling
    // render.
    TestAudio audio(TestAudio::Loopback, 44100, 2);
    auto app = CRunApp::initWithPath(file);
    ASSERT_TRUE(app->load());
    app->startApplication();
    // The bank is looked at only after this call, as the sounds of a frame are loaded for the
    // actions that name them.
    ASSERT_TRUE(app->playApplication(false));
    CSoundBank& bank = *app->soundBank;
    // The handle table reaches to the largest handle, 4, plus one, whereas the count beneath it
    // takes in only the three sounds that actions name.
    EXPECT_EQ(bank.nHandlesReel, 5);
    EXPECT_EQ(bank.nSounds, 3);
    struct Expected {
        int16_t handle;
        const char16_t* name;
        int32_t duration;
        bool streams;
    };
    // Durations are in milliseconds, so 1.5 seconds of music is 1500. Only the ogg sound is
    // expected to stream.
    for (Expected e : {Expected{0, u"click", 40, false}, Expected{2, u"tune", 1500, false}, Expected{3, u"loop", 1000, true}}) {
        SCOPED_TRACE(e.handle);
        CSound* sound = bank.getSoundFromHandle(e.handle);
        // Asserted rather than expected, because the lines after it dereference the pointer.
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->name, e.name);
        EXPECT_EQ(sound->getDuration(), e.duration);
        // Together with the next check this holds each sound to exactly one way of playing: a
        // streamed one has a player and no buffer, a loaded one has a buffer and no player.
        EXPECT_EQ(sound->AVPlayer != nullptr, e.streams);
        EXPECT_EQ(sound->bufferID != 0, !e.streams);
        app->soundPlayer->play(e.handle, 1, -1, false);
    }
    // Handle 4 lies within the table but no action names it, so its slot stays empty.
    EXPECT_EQ(bank.getSoundFromHandle(4), nullptr);
    // The first 735 frames, a sixtieth of a second at 44100, are thrown away, and the level is
    // measured on the next 735.
    audio.render(735);
    EXPECT_GT(rms(audio.render(735)), 1000);
    app->endApplication();
}

TEST(PackerSounds, SoundsItCannotWriteAreRefusedWithOneLine) {
    // A valid action, used wherever the fault of a case lies in its sounds. The other cases turn
    // this round, with an empty list of sounds and a faulty action.
    json play = json::parse(R"j([{"object": "sound", "number": 0, "params": [{"sound": 0}]}])j");
    // Some cases would also name a sound that is not in the list, such as handle 0 when only
    // handle 1 is given. The expected text therefore matters: it shows which complaint the packer
    // makes first.
    struct Case {
        const char* what;
        json sounds, actions;
        const char* says;
    } cases[] = {
        {"sounds not a list", json::object(), play, "sounds must be an array"},
        {"an unknown synth", json::parse(R"j([{"handle": 0, "synth": "bell"}])j"), play, "synth is \"click\" or \"music\""},
        {"an unknown format", json::parse(R"j([{"handle": 0, "synth": "click", "format": "mp3"}])j"), play, "format is"},
        {"a handle used twice", json::parse(R"j([{"handle": 1, "synth": "click"}, {"handle": 1, "synth": "click"}])j"), play,
         "sound handle 1 is used twice"},
        {"a negative handle", json::parse(R"j([{"handle": -1, "synth": "click"}])j"), play, "sound handles go from 0"},
        {"too long", json::parse(R"j([{"handle": 0, "synth": "music", "seconds": 600}])j"), play, "at most 60 seconds"},
        {"an unknown field", json::parse(R"j([{"handle": 0, "synth": "click", "loud": true}])j"), play, "unknown field loud of a sound"},
        {"a sound action beyond the table", json::array(), json::parse(R"j([{"object": "sound", "number": 34}])j"), "no sound action 34"},
        {"another object", json::array(), json::parse(R"j([{"object": "player", "number": 0}])j"), "object is \"sound\""},
        {"a timer action beyond the table", json::array(), json::parse(R"j([{"object": "timer", "number": 1}])j"),
         "no timer action 1"},
        {"a frame action beyond the table", json::array(), json::parse(R"j([{"object": "frame", "number": 37}])j"),
         "no frame action 37"},
        {"a click that is neither", json::array(),
         json::parse(R"j([{"object": "keyboard", "number": 0, "params": [{"click": "triple"}]}])j"), "click is"},
        {"a zone of three edges", json::array(),
         json::parse(R"j([{"object": "keyboard", "number": 0, "params": [{"zone": [0, 0, 5]}]}])j"), "zone is"},
        {"a position beyond 16 bits", json::array(),
         json::parse(R"j([{"object": "frame", "number": 7, "params": [{"position": {"parent": 9, "x": 40000}}]}])j"),
         "x is a 16-bit coordinate"},
        {"a sound parameter's handle", json::array(),
         json::parse(R"j([{"object": "sound", "number": 0, "params": [{"sound": 40000}]}])j"), "sound handles go from 0"},
        {"a sound parameter's field", json::array(),
         json::parse(R"j([{"object": "sound", "number": 0, "params": [{"sound": 0, "loops": 2}]}])j"),
         "a sound parameter is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        PlayerResult r;
        pack(tmp, soundGameJson(c.sounds, c.actions), r);
        // A refusal is status 1 exactly, so a packer that ended in some other way does not pass
        // for one that refused.
        EXPECT_EQ(r.status, 1);
        // One line, so that neither a second complaint nor a trace follows the first message.
        EXPECT_EQ(r.errorLines(), 1) << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    }
}

}  // namespace
