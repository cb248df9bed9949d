// The demo's fades frame: it opens through a fade from black, makes the Ghost after half a second,
// which fades in from a white silhouette, destroys it a second later through its fade-out, and
// then goes to the title through the frame's closing effect.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"
#include "PngImage.h"

namespace {

using nlohmann::json;

using Rgb = std::array<int, 3>;
constexpr Rgb GHOST = {0x80, 0x60, 0xF0}, BACKGROUND = {0x18, 0x30, 0x48};

struct Seen {
    json dump;
    Rgb centre{};  // the screen's pixel where the Ghost stands
};

Seen after(int frame, int ticks) {
    TempFolder tmp;
    Seen seen;
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks", std::to_string(ticks),
                                "--dump", tmp.file("state.json"), "--screenshot", tmp.file("shot.png"), GVD_DEMO_FILE});
    EXPECT_EQ(r.status, 0) << r.errors;
    if (r.status != 0) return seen;
    seen.dump = json::parse(readText(tmp.file("state.json")));
    auto picture = platform::decodePngFile(tmp.file("shot.png"));
    EXPECT_TRUE(picture.has_value());
    if (!picture || picture->width < 161 || picture->height < 121) return seen;
    const uint8_t* p = &picture->pixels[(size_t{120} * static_cast<size_t>(picture->width) + 160) * 4];
    seen.centre = {p[0], p[1], p[2]};
    return seen;
}

bool hasGhost(const json& dump) {
    for (const json& o : dump["objects"])
        if (o["name"] == "Ghost") return true;
    return false;
}

TEST(DemoFades, TheFrameAndTheGhostFadeInAndOut) {
    int frame = demoFrameNumber("Fades");
    ASSERT_GT(frame, 0);
    // Ticks of 1/60 s. Under the frame's 500 ms fade-in from black: darker than the background.
    Seen s = after(frame, 10);
    EXPECT_EQ(s.dump["frame"]["name"], "Fades");
    EXPECT_EQ(s.dump["state"], 2) << "fading in";
    EXPECT_LT(s.centre[2], BACKGROUND[2]);
    EXPECT_FALSE(hasGhost(s.dump));

    // Made at 500 ms: first near its white silhouette, then nearer its own colour, then in it.
    Seen early = after(frame, 70), later = after(frame, 80), done = after(frame, 110);
    EXPECT_TRUE(hasGhost(early.dump));
    EXPECT_GT(early.centre[0], 180);
    EXPECT_GT(early.centre[1], 170);
    EXPECT_LT(later.centre[1], early.centre[1]);
    EXPECT_GT(later.centre[1], GHOST[1]);
    EXPECT_EQ(done.centre, GHOST);

    // Destroyed at 1500 ms, it stays while it fades out towards the background, then goes.
    Seen fading = after(frame, 130), gone = after(frame, 160);
    EXPECT_TRUE(hasGhost(fading.dump));
    EXPECT_LT(fading.centre[0], GHOST[0]);
    EXPECT_GT(fading.centre[0], BACKGROUND[0]);
    EXPECT_FALSE(hasGhost(gone.dump));
    EXPECT_EQ(gone.centre, BACKGROUND);

    // At 2500 ms the frame closes through its effect, then the title runs.
    Seen closing = after(frame, 195), title = after(frame, 240);
    EXPECT_EQ(closing.dump["frame"]["name"], "Fades");
    EXPECT_EQ(closing.dump["state"], 4) << "fading out";
    EXPECT_EQ(title.dump["frame"]["name"], "Title");
    EXPECT_EQ(title.dump["state"], 3);
}

}  // namespace
