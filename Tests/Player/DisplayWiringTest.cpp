// The display of a running game: the application's sprite list and renderer reach the run, each
// frame's backdrops become sprites drawn by the tick, the background collision mask is made when
// the frame needs one, and a frame's end lets go of its sprites and run-time backdrops.
#include <gtest/gtest.h>

#include "Application/AppFixtures.h"
#include "CBkd2.h"
#include "CColMask.h"
#include "CEventProgram.h"
#include "CLayer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CRunView.h"
#include "CSpriteGen.h"
#include "Display/RendererTestSupport.h"
#include "ObjectWriter.h"
#include "LaunchedGame.h"
#include "PlayerSupport.h"
#include "RuntimeIPhoneAppDelegate.h"
#include "Support/LogCapture.h"

namespace {

using namespace gvdwriter;

// Two frames of 320 x 240 on #000000. Frame 0: a red obstacle (handle 1, 40 x 20 at 10,10) and a
// blue decoration (handle 2, 20 x 20 at 100,50) on one layer. Frame 1: the decoration alone.
AppDescription backdropGame() {
    AppDescription d = plainApplication(2);
    auto quick = [](int obstacle, int32_t cx, int32_t cy, uint32_t colour) {
        QuickBackdrop q;
        q.obstacleType = obstacle;
        q.cx = cx, q.cy = cy;
        q.color1 = colour;
        return q.bytes();
    };
    DataWriter infos;
    writeObjectInfos(infos, {{1, objtype::quickBackdrop, 0, 0, 0, u"Wall", quick(1, 40, 20, 0xFF0000)},
                             {2, objtype::quickBackdrop, 0, 0, 0, u"Flower", quick(0, 20, 20, 0x0000FF)}});
    d.objectInfos = infos.bytes;
    d.frames[0].layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, 2, 0, u"Ground"}};
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{0, 1, 10, 10, 0, 0, 0}, {1, 2, 100, 50, 0, 0, 0}};
    d.frames[1].layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, 1, 0, u"Ground"}};
    d.frames[1].levelObjects = std::vector<LevelObjectRecord>{{0, 2, 100, 50, 0, 0, 0}};
    for (auto& f : d.frames) f.background = 0;
    return d;
}

struct Game : Launched {
    explicit Game(const AppDescription& description) : Launched(description) {
        if (view != nullptr) view->captureFrames = true;
    }
    uint32_t pixel(int x, int y) const {
        const uint8_t* p = &view->capturedFrame[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
    }
    void quit(int16_t code, int32_t param = 0) {
        app->run->rhQuit = code;
        app->run->rhQuitParam = param;
        tick();
    }
};

TEST(DisplayWiring, TheFramesBackdropsAreDrawnThroughTheApplicationsSpriteList) {
    Game g(backdropGame());
    ASSERT_NE(g.app, nullptr);
    ASSERT_NE(g.app->spriteGen, nullptr);
    EXPECT_EQ(g.app->renderer, g.view->getRenderer());
    EXPECT_EQ(g.app->run->spriteGen, g.app->spriteGen.get());
    EXPECT_EQ(g.app->run->renderer, g.view->getRenderer());
    g.tick();
    CSpriteGen& sprites = *g.app->spriteGen;
    EXPECT_EQ(sprites.frame, g.app->frame.get());
    EXPECT_EQ(sprites.bank, g.app->imageBank.get());
    EXPECT_EQ(sprites.colMode, 1);
    EXPECT_EQ(sprites.getNSprites(), 2);
    ASSERT_EQ(g.view->capturedWidth, 320);
    EXPECT_EQ(g.pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(g.pixel(49, 29), 0xFF0000u);
    EXPECT_EQ(g.pixel(50, 29), 0x000000u);
    EXPECT_EQ(g.pixel(100, 50), 0x0000FFu);
    EXPECT_EQ(g.pixel(119, 69), 0x0000FFu);
    EXPECT_EQ(g.pixel(120, 70), 0x000000u);
    // The obstacle is in the frame's collision mask, the decoration is not.
    ASSERT_NE(g.app->frame->colMask, nullptr);
    EXPECT_TRUE(g.app->frame->bkdCol_TestPoint(20, 15, 0, 0));
    EXPECT_FALSE(g.app->frame->bkdCol_TestPoint(110, 60, 0, 0));
    g.tick();  // the next ticks draw the same
    EXPECT_EQ(g.pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(sprites.getNSprites(), 2);

    // The next frame has no obstacle, so no collision mask, and only its own sprite.
    g.quit(CRun::LOOPEXIT_NEXTLEVEL);
    ASSERT_EQ(g.app->currentFrame, 1);
    EXPECT_EQ(g.app->frame->colMask, nullptr);
    EXPECT_EQ(sprites.frame, g.app->frame.get());
    EXPECT_EQ(sprites.getNSprites(), 1);
    EXPECT_EQ(g.pixel(10, 10), 0x000000u);
    EXPECT_EQ(g.pixel(100, 50), 0x0000FFu);
}

TEST(DisplayWiring, AGameThatResignsActiveShowsItsFrameNotOnlyItsBackground) {
    AppDescription d = backdropGame();
    d.frames[0].background = 0x336699;
    Game g(d);
    ASSERT_NE(g.app, nullptr);
    g.delegate.applicationDidBecomeActive();
    g.tick();
    g.view->capturedFrame.clear();
    // The last picture before the pause: one more loop, then the frame drawn without a tick.
    g.delegate.applicationWillResignActive();
    ASSERT_EQ(g.app->run->rh2PauseCompteur, 1);
    ASSERT_EQ(g.view->capturedWidth, 320);
    ASSERT_FALSE(g.view->capturedFrame.empty());
    EXPECT_EQ(g.pixel(10, 10), 0xFF0000u) << "the obstacle";
    EXPECT_EQ(g.pixel(100, 50), 0x0000FFu) << "the decoration";
    EXPECT_EQ(g.pixel(200, 200), 0x336699u) << "the background";
}

TEST(DisplayWiring, AFrameStartedAgainKeepsNoSpriteOrRunTimeBackdropOfItsLastRun) {
    Game g(backdropGame());
    ASSERT_NE(g.app, nullptr);
    g.tick();
    auto paste = [&] {
        auto* pasted = new CBkd2(g.app->run.get());
        pasted->x = 200, pasted->y = 100;
        g.app->run->addBackdrop2(pasted);
        ASSERT_NE(g.app->frame->layers[0]->pBkd2, nullptr);
    };
    // Restarted in place, and then started again by going to itself: the loaded frame is used again.
    struct Case {
        int16_t code;
        int32_t param;
    } cases[] = {{CRun::LOOPEXIT_RESTART, 0}, {CRun::LOOPEXIT_GOTOLEVEL, 0x8000}};
    for (const Case& c : cases) {
        paste();
        CRunFrame* before = g.app->frame.get();
        g.quit(c.code, c.param);
        ASSERT_EQ(g.app->frame.get(), before) << c.code;
        EXPECT_EQ(g.app->frame->layers[0]->pBkd2, nullptr) << c.code;
        EXPECT_EQ(g.app->spriteGen->getNSprites(), 2) << c.code;
        EXPECT_EQ(g.pixel(10, 10), 0xFF0000u) << c.code;
        EXPECT_TRUE(g.app->frame->bkdCol_TestPoint(20, 15, 0, 0)) << c.code;
    }
}

TEST(DisplayWiring, LayersNamingBackdropsPastTheLevelObjectsFailTheFrame) {
    for (LayerRecord layer : {LayerRecord{0x10, 1.0, 1.0, 3, 0, u""}, LayerRecord{0x10, 1.0, 1.0, 1, 2, u""},
                              LayerRecord{0x10, 1.0, 1.0, 0x7FFFFFFF, 0x7FFFFFFF, u""},
                              LayerRecord{0x10, 1.0, 1.0, 1, -1, u""}, LayerRecord{0x10, 1.0, 1.0, -1, 0, u""}}) {
        AppDescription d = backdropGame();
        d.frames[0].layers = std::vector<LayerRecord>{layer};
        auto app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        app->startApplication();
        LogCapture log;
        EXPECT_FALSE(app->playApplication(false)) << layer.nBkdLOs << " from " << layer.firstLOIndex;
        EXPECT_TRUE(log.contains("Frame 0: its chunks are damaged"));
    }
}

}  // namespace
