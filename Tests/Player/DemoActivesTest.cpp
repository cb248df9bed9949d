// The demo's third frame, as the packer writes it and the player plays it: the Walker appears
// through its animation 3 and then stands on its one-frame animation 0; the Pacer, whose only
// animation is the walking one, walks on the spot, since its standing slot falls back to walking.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"
#include "PngImage.h"

namespace {

using nlohmann::json;

TEST(DemoActives, WalkerAppearsThenStandsWhilePacerWalksOnTheSpot) {
    // Appearing: 4 frames at a step of 25 from creation, one frame every fourth tick.
    struct Case {
        int ticks;
        int walkerAnimation, walkerFrame, pacerFrame;
    } cases[] = {{3, 3, 0, 0}, {5, 3, 1, 1}, {10, 3, 2, 0}, {17, 0, 0, 0}, {40, 0, 0, 0}, {44, 0, 0, 1}};
    for (const Case& c : cases) {
        TempFolder tmp;
        std::string dump = tmp.file("actives.json");
        PlayerResult r = runPlayer(
            {"--headless", "--fixed-step", "--frame", "3", "--ticks", std::to_string(c.ticks), "--dump", dump});
        ASSERT_EQ(r.status, 0) << r.errors;
        json j = json::parse(readText(dump));
        ASSERT_EQ(j["frame"]["name"], "Actives");
        json walker = dumpObject(j, "Walker"), pacer = dumpObject(j, "Pacer");
        ASSERT_TRUE(walker.is_object() && pacer.is_object()) << c.ticks;
        EXPECT_EQ(walker["animation"], c.walkerAnimation) << c.ticks;
        EXPECT_EQ(walker["animationFrame"], c.walkerFrame) << c.ticks;
        EXPECT_EQ(walker["direction"], 0) << c.ticks;
        EXPECT_EQ(pacer["animation"], 0) << c.ticks;
        EXPECT_EQ(pacer["animationFrame"], c.pacerFrame) << c.ticks;
    }
}

TEST(DemoActives, TheirImagesAreDrawnWhereTheyStand) {
    TempFolder tmp;
    std::string shot = tmp.file("actives.png");
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", "3", "--ticks", "30", "--screenshot", shot});
    ASSERT_EQ(r.status, 0) << r.errors;
    auto image = platform::decodePngFile(shot);
    ASSERT_TRUE(image.has_value());
    auto rgb = [&](int x, int y) {
        const uint8_t* p = &image->pixels[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The bodies at the hot spots: the standing Walker is blue, the walking Pacer yellow; their noses
    // point right (direction 0); between them the frame's background.
    EXPECT_EQ(rgb(100, 120), 0x80C0E0);
    EXPECT_EQ(rgb(220, 120), 0xE0B040);
    EXPECT_EQ(rgb(105, 119), 0xD04020);
    EXPECT_EQ(rgb(160, 120), 0x223344);
}

}  // namespace
