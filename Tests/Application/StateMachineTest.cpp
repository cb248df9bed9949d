#include <gtest/gtest.h>

#include "Application/AppFixtures.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "Support/LogCapture.h"

namespace {

// Plays one tick after setting the running frame's quit code, as the game's events would.
bool tickWithQuit(CRunApp& app, int16_t code, int32_t param = 0) {
    app.run->rhQuit = code;
    app.run->rhQuitParam = param;
    return app.playApplication(false);
}

std::unique_ptr<CRunApp> started(const AppDescription& d) {
    auto app = loadedApp(d);
    if (app) app->startApplication();
    return app;
}

TEST(StateMachine, QuitCodesChooseTheNextFrame) {
    AppDescription d = plainApplication(3);
    d.frameHandles = std::vector<int>{2, -1, 0, 7};
    struct Step {
        int16_t code;
        int32_t param;
        int wantFrame;  // -1: the application has ended
    };
    const std::vector<std::vector<Step>> scripts = {
        {{1, 0, 1}, {1, 0, 2}, {1, 0, -1}},                  // next to the end
        {{2, 0, 0}, {1, 0, 1}, {2, 0, 0}},                   // previous, floored at 0
        {{3, 0x8005, 2}, {3, 0x8000, 0}},                    // go to frame by index, clamped
        {{3, 0, 2}, {3, 2, 0}, {3, 1, 1}, {3, 9, 2}},        // by handle; -1 or out of range: next
        {{3, 3, -1}},                                        // a handle whose entry is beyond the frames
        {{1, 0, 1}, {4, 0, 0}},                              // restart the application
        {{-2, 0, -1}}, {{100, 0, -1}}, {{1, 0, 1}, {101, 0, 1}, {1, 0, 2}},
        {{5, 0, 0}, {0, 0, 0}, {1, 0, 0}},                   // pause keeps the frame; quit codes wait
    };
    for (size_t s = 0; s < scripts.size(); s++) {
        auto app = started(d);
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->playApplication(false));
        EXPECT_EQ(app->currentFrame, 0);
        EXPECT_EQ(app->appRunningState, CRunApp::SL_FRAMELOOP);
        for (const auto& step : scripts[s]) {
            bool going = tickWithQuit(*app, step.code, step.param);
            if (step.wantFrame < 0) {
                EXPECT_FALSE(going) << "script " << s << " code " << step.code;
                EXPECT_EQ(app->appRunningState, CRunApp::SL_QUIT);
                break;
            }
            EXPECT_TRUE(going) << "script " << s << " code " << step.code;
            EXPECT_EQ(app->currentFrame, step.wantFrame) << "script " << s << " code " << step.code;
            EXPECT_EQ(app->frame->frameName, u"Frame " + std::u16string(1, u'1' + step.wantFrame));
        }
    }
}

TEST(StateMachine, RestartsAndReloads) {
    AppDescription d = plainApplication(2);
    d.globalValues = {5};
    auto app = started(d);
    ASSERT_NE(app, nullptr);
    // True on a new application performs the restart only.
    EXPECT_TRUE(app->playApplication(true));
    EXPECT_EQ(app->appRunningState, CRunApp::SL_STARTFRAME);
    EXPECT_EQ(app->frame, nullptr);
    EXPECT_TRUE(app->playApplication(false));
    EXPECT_EQ(app->currentFrame, 0);
    EXPECT_EQ(app->newGetCptVBL(), 2);

    // Previous on frame 0 starts the same frame again without reading it.
    CRunFrame* loaded = app->frame.get();
    EXPECT_TRUE(tickWithQuit(*app, 2));
    EXPECT_EQ(app->frame.get(), loaded);
    // Restart: global values come back to their initial values.
    app->setGlobalValueAt(0, CValue(99));
    EXPECT_TRUE(tickWithQuit(*app, 4));
    EXPECT_EQ(app->getGlobalValueAt(0)->getInt(), 5);
    EXPECT_EQ(app->currentFrame, 0);
}

TEST(StateMachine, EndsAfterTheFirstFrameWithFlag4) {
    AppDescription d = plainApplication(3);
    d.header.newFlags = 0x4;
    auto app = started(d);
    ASSERT_TRUE(app->playApplication(false));
    EXPECT_FALSE(tickWithQuit(*app, 1));
}

TEST(StateMachine, MissingFramesEndTheApplication) {
    // The header counts 3 frames, the file holds 2: moving to the third ends the application.
    AppDescription d = plainApplication(2);
    d.header.nbFrames = 3;
    auto app = started(d);
    ASSERT_TRUE(app->playApplication(false));
    EXPECT_TRUE(tickWithQuit(*app, 1));
    EXPECT_EQ(app->currentFrame, 1);
    EXPECT_FALSE(tickWithQuit(*app, 3, 0x8002));

    // A file without any frame: the failed load ends the application with a log line.
    AppDescription none = plainApplication(0);
    none.header.nbFrames = 2;
    auto empty = started(none);
    ASSERT_NE(empty, nullptr);
    LogCapture log;
    EXPECT_FALSE(empty->playApplication(false));
    EXPECT_TRUE(log.contains("Could not load frame 0"));
    EXPECT_EQ(empty->run->running, false);
}

TEST(StateMachine, DamagedFrameDoesNotStartARun) {
    AppDescription d = plainApplication(1);
    auto bytes = writeApplication(d);
    // Break the frame's inner list after load: its header chunk claims more than the file holds.
    auto app = appOver(bytes);
    ASSERT_TRUE(app->load());
    app->startApplication();
    auto& mutableBytes = const_cast<uint8_t&>(app->file->pData[app->frameOffsets[0] + 4]);
    mutableBytes = 0xFF;
    LogCapture log;
    EXPECT_FALSE(app->playApplication(false));
    EXPECT_FALSE(app->run->running);
    EXPECT_TRUE(log.contains("Could not load frame"));
}

struct FakeTransition : ITransitionRun {
    int* steps;
    int remaining;
    bool* ended;
    bool isCompleted() override { return remaining <= 0; }
    void stepDraw(int flag) override {
        steps[flag]++;
        remaining--;
    }
    void end() override { *ended = true; }
};

struct FakeHost : IRunAppHost {
    bool makeTransitions = true;
    int created = 0, images = 0;
    int steps[3] = {0, 0, 0};
    bool ended = false;
    void viewSize(double& w, double& h) override { w = 320, h = 240; }
    void screenSize(double& w, double& h) override { w = 320, h = 240; }
    std::unique_ptr<ITexture> createBackingImage() override {
        images++;
        return nullptr;
    }
    std::unique_ptr<ITransitionRun> createFade(CRunApp&, CRunFrame&, const CChunkRef& record, bool,
                                               ITexture&) override {
        if (!makeTransitions || !record.present()) return nullptr;
        created++;
        auto t = std::make_unique<FakeTransition>();
        t->steps = steps;
        t->remaining = 2;
        t->ended = &ended;
        return t;
    }
};

TEST(StateMachine, FadesWithoutStartImageOrTransitionRunAtOnce) {
    AppDescription d = plainApplication(2);
    d.frames[0].fadeIn = std::vector<uint8_t>{1, 2, 3};
    d.frames[0].fadeOut = std::vector<uint8_t>{4, 5};
    for (bool withHost : {false, true}) {
        auto app = started(d);
        FakeHost host;
        host.makeTransitions = false;
        if (withHost) app->setView(&host);
        ASSERT_TRUE(app->playApplication(false));
        EXPECT_EQ(app->appRunningState, CRunApp::SL_FRAMELOOP);
        EXPECT_EQ(app->run->rhGameFlags & CRun::GAMEFLAGS_FIRSTLOOPFADEIN, 0);  // held-back objects made
        EXPECT_EQ(app->run->rhLoopCount, 2);  // the loop before the fade-in, then the first tick
        EXPECT_TRUE(tickWithQuit(*app, 1));
        EXPECT_EQ(app->currentFrame, 1);
        EXPECT_EQ(host.created, 0);
    }
}

class ImageHost : public FakeHost {
public:
    struct Image : ITexture {
        int32_t getHandle() override { return -1; }
        int32_t uploadTexture() override { return 0; }
        int32_t deleteTexture() override { return 0; }
        int32_t getTextureID() override { return -1; }
        int32_t getWidth() override { return 320; }
        int32_t getHeight() override { return 240; }
        int32_t getTextureWidth() override { return 512; }
        int32_t getTextureHeight() override { return 256; }
        const float* getTextureCoordinates() override { return nullptr; }
        void generateMipMaps() override {}
        int32_t getUsageCount() override { return 0; }
        void resetCount() override {}
        void incrementCount() override {}
        void cleanMemory() override {}
        void setResampling(bool) override {}
        bool getResampling() override { return false; }
    };
    std::unique_ptr<ITexture> createBackingImage() override {
        images++;
        return std::make_unique<Image>();
    }
};

TEST(StateMachine, FadeInAndFadeOutStepUntilComplete) {
    AppDescription d = plainApplication(2);
    d.frames[0].fadeIn = std::vector<uint8_t>{1};
    d.frames[0].fadeOut = std::vector<uint8_t>{2};
    auto app = started(d);
    ImageHost host;
    app->setView(&host);
    // The first frame's fade-in starts from a blank image of the backing size.
    ASSERT_TRUE(app->playApplication(false));
    EXPECT_EQ(host.images, 1);
    EXPECT_EQ(app->appRunningState, CRunApp::SL_FRAMEFADEINLOOP);
    // The held-back objects wait for the end of the fade-in.
    EXPECT_EQ(app->run->rhGameFlags & CRun::GAMEFLAGS_FIRSTLOOPFADEIN, CRun::GAMEFLAGS_FIRSTLOOPFADEIN);
    ASSERT_TRUE(app->playApplication(false));
    ASSERT_TRUE(app->playApplication(false));
    EXPECT_EQ(host.steps[1], 2);
    ASSERT_TRUE(app->playApplication(false));  // complete: ends, the frame runs in the same call
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(app->appRunningState, CRunApp::SL_FRAMELOOP);
    EXPECT_EQ(app->frame->pTrans, nullptr);
    EXPECT_EQ(app->run->rhGameFlags & CRun::GAMEFLAGS_FIRSTLOOPFADEIN, 0);

    // Leaving the frame plays its fade-out from the kept image, then the next frame starts.
    host.ended = false;
    EXPECT_TRUE(tickWithQuit(*app, 1));
    EXPECT_EQ(app->appRunningState, CRunApp::SL_FRAMEFADEOUTLOOP);
    EXPECT_EQ(host.steps[2], 1);
    EXPECT_TRUE(app->playApplication(false));
    EXPECT_TRUE(app->playApplication(false));
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(app->currentFrame, 1);
    EXPECT_EQ(app->appRunningState, CRunApp::SL_FRAMELOOP);
    EXPECT_EQ(app->oldFrameImage, nullptr);  // a frame without a fade-in drops the kept image
}

}  // namespace
