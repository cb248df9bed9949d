// The demo's last frame, as the packer writes it: the window follows the Runner, which the pointer
// moves; a click plays the click sound and makes a spark at the pointer; after 30 seconds the frame goes back to the title.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "Application/AppFixtures.h"
#include "Banks/SoundFixtures.h"
#include "CObject.h"
#include "CRunFrame.h"
#include "PlayerSupport.h"
#include "RunClock.h"

namespace {

TEST(DemoFollow, TheWindowFollowsTheRunnerAClickPlaysAndTheTimerGoesBackToTheTitle) {
    std::ifstream in(GVD_DEMO_FILE, std::ios::binary);
    auto app = appOver({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    app->folders.documents = "/nonexistent-gvd-test/documents";
    ASSERT_TRUE(app->load());
    ManualRunClock clock(1000);
    app->startApplication();
    app->run->setClock(&clock);
    app->startFrame = 5;
    ASSERT_TRUE(app->playApplication(false));
    ASSERT_NE(app->frame, nullptr);
    EXPECT_EQ(app->frame->frameName, u"Follow");
    CRun* rh = app->run.get();
    CObject* runner = nullptr;
    for (CObject* ho : rh->rhObjectList)
        if (ho != nullptr && ho->hoOi == 80) runner = ho;
    ASSERT_NE(runner, nullptr);

    // The pointer held at the right of the window drags the Runner right, and the window with it,
    // until the Runner reaches the end of its box (x 940) and the window the end of the frame.
    auto tick = [&] {
        clock.advance(1000.0 / 60);
        return app->playApplication(false);
    };
    int32_t lastWindow = rh->rhWindowX;
    for (int t = 0; t < 40; t++) {
        app->mouseMoved(300, 150);
        ASSERT_TRUE(tick());
        EXPECT_GE(rh->rhWindowX, lastWindow);
        lastWindow = rh->rhWindowX;
    }
    EXPECT_EQ(runner->hoX, 940);
    EXPECT_EQ(rh->rhWindowX, 640);
    // At the left, back to the start of the frame.
    for (int t = 0; t < 40; t++) {
        app->mouseMoved(0, 150);
        ASSERT_TRUE(tick());
    }
    EXPECT_EQ(runner->hoX, 10);
    EXPECT_EQ(rh->rhWindowX, 0);
    // In the middle of the frame the window is centred on the Runner.
    app->mouseMoved(480, 150);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    EXPECT_EQ(rh->rhWindowX, runner->hoX - 160);

    // A click plays the click sound and makes a Spark at the pointer, above the Runner it drags.
    auto sparks = [&] {
        std::vector<CObject*> found;
        for (CObject* ho : rh->rhObjectList)
            if (ho != nullptr && ho->hoOi == 83) found.push_back(ho);
        return found;
    };
    ASSERT_EQ(sparks().size(), 1u) << "the frame's own Spark";
    ASSERT_NE(app->soundPlayer, nullptr);
    EXPECT_FALSE(app->soundPlayer->isSamplePlaying(0));
    app->mouseClicked(1);
    ASSERT_TRUE(tick());
    EXPECT_TRUE(app->soundPlayer->isSamplePlaying(0));
    std::vector<CObject*> made = sparks();
    ASSERT_EQ(made.size(), 2u);
    CObject* spark = made[0]->hoX == 8 ? made[1] : made[0];
    EXPECT_EQ(spark->hoX, runner->hoX);
    EXPECT_EQ(spark->hoY, runner->hoY - 24);

    for (int t = 0; t < 30 * 60 + 10 && app->frame != nullptr && app->frame->frameName == u"Follow"; t++) ASSERT_TRUE(tick());
    ASSERT_NE(app->frame, nullptr);
    EXPECT_EQ(app->frame->frameName, u"Title");
    app->endApplication();
}

}  // namespace
