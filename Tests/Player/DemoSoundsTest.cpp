// The demo's sounds, synthesised by the packer: its title frame names a click and a music loop, so
// they load (the click decoded for OpenAL, the music for the streaming player) and play through the
// sample player; the player's dump shows the sound on each channel.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Banks/SoundFixtures.h"
#include "PlayerSupport.h"

namespace {

TEST(DemoSounds, TheTitleFrameLoadsTheClickAndTheMusicLoopAndTheyPlay) {
    TestAudio audio(TestAudio::Loopback, 44100, 2);
    auto app = CRunApp::initWithPath(GVD_DEMO_FILE);
    ASSERT_TRUE(app->load());
    app->startApplication();
    ASSERT_TRUE(app->playApplication(false));
    CSoundBank& bank = *app->soundBank;
    EXPECT_EQ(bank.nSounds, 2);
    CSound* click = bank.getSoundFromHandle(0);
    CSound* music = bank.getSoundFromHandle(1);
    ASSERT_NE(click, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(click->name, u"click");
    EXPECT_EQ(click->getDuration(), 40);
    EXPECT_NE(click->bufferID, 0u);
    EXPECT_EQ(music->name, u"music");
    EXPECT_EQ(music->getDuration(), 4000);
    ASSERT_NE(music->AVPlayer, nullptr);  // flagged for the long-sound player by the frame's events

    CSoundPlayer& player = *app->soundPlayer;
    player.play(1, 0, -1, false);
    player.play(0, 1, -1, false);
    EXPECT_EQ(player.getChannel(u"music"), 0);
    EXPECT_EQ(player.getChannel(u"click"), 1);
    audio.render(735);
    EXPECT_GT(rms(audio.render(735)), 1000);
    // Five seconds on, the click has ended and the music has looped.
    for (int t = 0; t < 300; t++) {
        audio.render(735);
        player.checkPlaying();
    }
    EXPECT_EQ(player.getChannel(u"click"), -1);
    EXPECT_TRUE(player.isChannelPlaying(0));
    EXPECT_NEAR(player.getPositionChannel(0), 1000, 50);
    EXPECT_GT(rms(audio.render(735)), 500);
    app->endApplication();
}

TEST(DemoSounds, TheDumpShowsTheSoundOnEachChannel) {
    TempFolder tmp;
    std::string dump = tmp.file("state.json");
    PlayerResult r = runPlayer({"--headless", "--ticks", "3", "--fixed-step", "--dump", dump});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    nlohmann::json j = nlohmann::json::parse(readText(dump));
    // The title frame's events start the music loop (handle 1) on the first channel and the click
    // (handle 0) on the next, which may have ended already; the others stay free.
    ASSERT_EQ(j["channels"].size(), 32u);
    EXPECT_EQ(j["channels"][0], 1);
    EXPECT_TRUE(j["channels"][1] == 0 || j["channels"][1] == -1) << j["channels"][1];
    for (size_t c = 2; c < 32; c++) EXPECT_EQ(j["channels"][c], -1) << c;
}

}  // namespace
