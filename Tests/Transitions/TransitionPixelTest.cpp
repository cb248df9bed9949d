// What the transitions show, on the real back ends headless with pixels read back: the cross-fade's
// levels, an object's fade from its coloured silhouette, and a fade sprite drawn into an off-screen
// target where its sprite stands.
#include <gtest/gtest.h>

#include "CImageBank.h"
#include "CMask.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRCom.h"
#include "CRSpr.h"
#include "CRenderToTexture.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSpriteGen.h"
#include "CTrans.h"
#include "CTransitionData.h"
#include "Display/RendererTestSupport.h"
#include "RunClock.h"
#include "Support/DrawingContext.h"

namespace {

constexpr uint32_t kRedRGB = 0xFF0000, kBlueRGB = 0x0000FF, kGreenRGB = 0x00FF00;

class TransitionPixels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(GetParam(), 64, 48);
        if (!h->renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context of this kind can be created here");
        app = std::make_unique<CRunApp>();
        app->renderer = h->renderer.get();
        app->imageBank = CImageBank::initWithApp(&history, nullptr);
        app->startApplication();
        app->run->setClock(&clock);
    }
    void TearDown() override {
        trans.reset();
        app.reset();
        h.reset();
    }
    std::unique_ptr<CRenderToTexture> filled(int w, int h2, uint32_t rgb) {
        auto t = std::make_unique<CRenderToTexture>(w, h2, h->renderer.get());
        t->fillWithColor(static_cast<int32_t>(rgb));
        return t;
    }
    CTransitionData record(const char* code, int32_t flags = 0, uint32_t colour = 0) {
        CTransitionData d;
        d.dllName = u"twtrans";
        d.transID = code[0] | (code[1] << 8) | (code[2] << 16) | (code[3] << 24);
        d.transDuration = 1000;
        d.transFlags = flags;
        d.transColor = colour;
        return d;
    }
    void step(double t, int flag) {
        clock.now = 1000 + t;
        h->renderer->clear(0, 0, 0);
        trans->stepDraw(flag);
    }
    std::vector<uint8_t> at(int x, int y) { return h->pixel(x, y); }

    ManualRunClock clock{1000};
    CMaskHistory history;
    std::unique_ptr<HeadlessRenderer> h;
    std::unique_ptr<CRunApp> app;
    std::unique_ptr<IObjectFade> trans;
};

TEST_P(TransitionPixels, CrossFadeMixesTheImagesByTime) {
    auto start = filled(64, 48, kRedRGB);
    auto t = app->getTransitionManager()->createTransition(record("FADE"), h->renderer.get(), start.get(),
                                                           filled(64, 48, kBlueRGB), CTrans::TYPE_FRAME);
    ASSERT_NE(t, nullptr);
    trans = std::move(t);
    struct Level {
        double t;
        int flag;
        int blueMin, blueMax;
    };
    // Fade-in: the end image over the start image at 1 - (255 - k)/2/128.
    for (Level l : {Level{0, 1, 0, 3}, Level{500, 1, 120, 136}, Level{1000, 1, 252, 255}, Level{500, 2, 120, 136},
                    Level{1000, 2, 252, 255}}) {
        step(l.t, l.flag);
        auto p = at(32, 24);
        int blue = l.flag == 1 ? p[2] : 255 - p[0];
        EXPECT_GE(blue, l.blueMin) << l.t << " " << l.flag;
        EXPECT_LE(blue, l.blueMax) << l.t << " " << l.flag;
        EXPECT_NEAR(p[0] + p[2], 255, 3);
    }
}

TEST_P(TransitionPixels, BuiltUpEffectsKeepWhatTheyCopied) {
    // ZigZag on 64 x 48 with blocks of 16: after 3 of 12 blocks the first row's first three blocks
    // show the end image, the rest the start image; at the end all of it.
    auto start = filled(64, 48, kRedRGB);
    CTransitionData d = record("ZIGZ");
    std::vector<uint8_t> params = {29, 0, 0, 0, 0, 0, 0, 0};  // 29 percent: blocks of (18 + 13) / 2 = 15
    auto file = CFile::initWithBytes(params.data(), static_cast<int32_t>(params.size()));
    app->file = file.get();
    auto t = app->getTransitionManager()->createTransition(d, h->renderer.get(), start.get(), filled(64, 48, kBlueRGB),
                                                           CTrans::TYPE_FRAME);
    app->file = nullptr;
    ASSERT_NE(t, nullptr);
    trans = std::move(t);
    // 15-pixel blocks: 5 x 4 = 20 blocks; a quarter of the time lays 5: the whole first row.
    step(0, 1);
    step(250, 1);
    for (int x : {2, 20, 35, 50, 62}) EXPECT_EQ(at(x, 5)[2], 255) << x;
    EXPECT_EQ(at(5, 20)[0], 255);
    step(1000, 1);
    for (int y : {5, 20, 35, 47}) EXPECT_EQ(at(40, y)[2], 255) << y;
    trans->end();
}

// An active of one 8 x 6 image with its hot spot at (3, 2), in the frame at (20, 10).
struct FadingActive {
    CObjectCommon oc;
    CObject ho;
    int16_t image = 0;
    FadingActive(CRunApp& app, uint32_t rgb, int32_t fadeFlags, uint32_t colour) {
        std::vector<uint32_t> pixels(48, 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
        pixels[0] = 0;  // one transparent pixel: the silhouette keeps the alpha
        auto made = CImage::initWithBitmap(8, 6, pixels.data());
        image = app.imageBank->addImage(made.get(), 3, 2, 0, 0, 1);
        oc.ocFadeIn = std::make_unique<CTransitionData>();
        oc.ocFadeIn->dllName = u"twtrans";
        oc.ocFadeIn->transID = 'F' | ('A' << 8) | ('D' << 16) | ('E' << 24);
        oc.ocFadeIn->transDuration = 1000;
        oc.ocFadeIn->transFlags = fadeFlags;
        oc.ocFadeIn->transColor = colour;
        ho.hoCommon = &oc;
        ho.hoAdRunHeader = app.run.get();
        ho.hoOEFlags = CObject::OEFLAG_ANIMATIONS;
        ho.roc = std::make_unique<CRCom>();
        ho.roc->rcImage = image;
        ho.hoImgWidth = 8, ho.hoImgHeight = 6;
    }
};

TEST_P(TransitionPixels, ObjectFadeInStartsFromItsSilhouetteWithTheImageAtTheCorner) {
    // No sprite yet, as at creation: the temporary sprite stands at the hot spot, so the whole image
    // lands in the fade's images, none of it shifted or cut.
    FadingActive a(*app, kRedRGB, 1, kGreenRGB);
    trans = app->getTransitionManager()->startObjectFade(&a.ho, false);
    ASSERT_NE(trans, nullptr);
    h->renderer->clear(0, 0, 0);
    h->renderer->setOriginX(20, 10);
    clock.now = 1000;
    trans->stepDraw(1);
    h->renderer->setOriginX(0, 0);
    // The bottom-right pixel of the image and the one after the first: the silhouette (the object
    // shows through at 1/128 at the first step).
    for (auto [x, y] : {std::pair{27, 15}, std::pair{21, 10}}) {
        auto p = at(x, y);
        EXPECT_LE(p[0], 3) << x << "," << y;
        EXPECT_GE(p[1], 250) << x << "," << y;
    }
    expectPixelColour(*h, 20, 10, 0xFF000000u);  // the transparent pixel stays transparent
    expectPixelColour(*h, 28, 15, 0xFF000000u);
    h->renderer->clear(0, 0, 0);
    h->renderer->setOriginX(20, 10);
    clock.now = 2000;
    trans->stepDraw(1);
    h->renderer->setOriginX(0, 0);
    expectPixelColour(*h, 27, 15, 0xFF0000FFu);  // the object itself at the end
    trans->end();
}

TEST_P(TransitionPixels, FadeSpriteDrawnIntoAnOffscreenTargetKeepsItsPlace) {
    FadingActive a(*app, kBlueRGB, 0, 0);
    auto fade = app->getTransitionManager()->startObjectFade(&a.ho, false);
    ASSERT_NE(fade, nullptr);
    CFadeSprite drawable(std::move(fade));
    CSprite sprite(app->imageBank.get());
    CRenderToTexture target(64, 48, h->renderer.get());
    target.fillWithColor(0);
    clock.now = 2000;
    target.bindFrameBuffer();
    drawable.spriteDraw(h->renderer.get(), &sprite, app->imageBank.get(), 30, 20);
    target.unbindFrameBuffer();
    h->renderer->clear(0, 0, 0);
    h->renderer->renderBlitFull(&target);
    expectPixelColour(*h, 31, 20, 0xFFFF0000u);
    expectPixelColour(*h, 37, 25, 0xFFFF0000u);
    expectPixelColour(*h, 2, 2, 0xFF000000u);
    drawable.trans->end();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, TransitionPixels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ES1" : "ES2"; });

}  // namespace
