// The demo's slides frame: a show of two steps as the player runs it. The title drops in from the
// top and the caption slides in from the left while the curtain leaves downwards; the card and the
// footer of the second step wait outside the frame for a forward action.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace {

using nlohmann::json;
using Where = std::map<std::string, std::pair<int, int>>;

TEST(DemoSlides, TheFirstStepPlaysAndTheSecondWaitsOutsideTheFrame) {
    const int frame = demoFrameNumber("Slides");
    ASSERT_GT(frame, 0);
    TempFolder tmp;
    auto at = [&](int ticks) {
        std::string dump = tmp.file("slides" + std::to_string(ticks) + ".json");
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--frame", std::to_string(frame), "--ticks",
                                    std::to_string(ticks), "--dump", dump, GVD_DEMO_FILE});
        EXPECT_EQ(r.status, 0) << r.errors;
        Where where;
        const json state = json::parse(readText(dump));
        EXPECT_EQ(state["frame"]["name"], "Slides");
        for (const json& o : state["objects"])
            where[o["name"].get<std::string>()] = {o["x"].get<int>(), o["y"].get<int>()};
        return where;
    };
    const Where early = at(6), later = at(60);
    for (const char* name : {"SlideTitle", "SlideCaption", "SlideCurtain", "SlideCard", "SlideFooter"}) {
        ASSERT_EQ(early.count(name), 1u) << name;
        ASSERT_EQ(later.count(name), 1u) << name;
    }
    // On their way: the title from above the frame at 4 pixels a tick, the caption from its left at 8,
    // the curtain down at 4.
    EXPECT_EQ(early.at("SlideTitle").first, 160);
    EXPECT_GT(early.at("SlideTitle").second, -18);
    EXPECT_LT(early.at("SlideTitle").second, 40);
    EXPECT_EQ((early.at("SlideTitle").second + 18) % 4, 0);
    EXPECT_GT(early.at("SlideCaption").first, -42);
    EXPECT_LT(early.at("SlideCaption").first, 160);
    EXPECT_EQ((early.at("SlideCaption").first + 42) % 8, 0);
    EXPECT_GT(early.at("SlideCurtain").second, 150);
    EXPECT_LT(early.at("SlideCurtain").second, 262);
    // Arrived, and gone 10 pixels past the bottom edge.
    EXPECT_EQ(later.at("SlideTitle"), (std::pair{160, 40}));
    EXPECT_EQ(later.at("SlideCaption"), (std::pair{160, 80}));
    EXPECT_EQ(later.at("SlideCurtain"), (std::pair{160, 262}));
    // The second step waits: the card past the right edge, the footer above the top one.
    for (const Where* w : {&early, &later}) {
        EXPECT_EQ(w->at("SlideCard"), (std::pair{350, 150}));
        EXPECT_EQ(w->at("SlideFooter"), (std::pair{160, -15}));
    }
}

}  // namespace
