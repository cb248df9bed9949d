#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "CRenderToTexture.h"
#include "Display/RendererTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/DrawingContext.h"

namespace renderer_test {

const int kW = 96, kH = 80;
const uint32_t kSrc = 0xFF3264C8;  // (200, 100, 50), opaque
const int32_t kDst = 0x00502814;   // background (20, 40, 80) as a solid-colour word (red in bits 0-7)

struct Rgb {
    int r, g, b;
};

class RendererTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(es1(), kW, kH);
        if (!h->renderer) {
            h.reset();
            HeadlessRenderer any(false, 8, 8, false);
            HeadlessRenderer fallback(true, 8, 8, false);
            if (!any.renderer && !fallback.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
            FAIL() << "the " << (es1() ? "ES 1.1" : "ES 2") << " back end cannot be created";
        }
        r = h->renderer.get();
        r->clear(0, 0, 0);
    }
    bool es1() const { return GetParam(); }
    void expectPixel(int x, int y, Rgb want, int tolerance = 2) {
        auto p = h->pixel(x, y);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_NEAR(p[0], want.r, tolerance) << "red at " << x << "," << y;
        EXPECT_NEAR(p[1], want.g, tolerance) << "green at " << x << "," << y;
        EXPECT_NEAR(p[2], want.b, tolerance) << "blue at " << x << "," << y;
    }
    void background() { r->renderSolidColor(kDst, 0, 0, kW, kH, 0, 0); }
    std::unique_ptr<HeadlessRenderer> h;
    CRenderer* r = nullptr;
};

// Left half red (yellow in its top rows), right half blue.
uint32_t halves(int x, int y) { return x < 4 ? (y < 4 ? 0xFF00FFFFu : 0xFF0000FFu) : 0xFFFF0000u; }

TEST(InkEffect, DerivesEffectAlphaAndMultipliers) {
    struct Case {
        int32_t ink, param, effect;
        float alpha, red, green, blue;
    } cases[] = {
        {1, 64, 1, 0.5f, 1, 1, 1},
        {0, 64, 0, 0.5f, 1, 1, 1},
        {0x1000, static_cast<int32_t>(0x80FF0000u), 1, 128 / 255.0f, 1, 0, 0},
        {13, 0x40000000, 1, 64 / 255.0f, 1, 1, 1},
        {0x10000009, -1, 9, 1.0f, 1, 1, 1},
        {1, 200, 1, 0.0f, 1, 1, 1},  // beyond 128: clamped, invisible
        {1, -5, 1, 1.0f, 1, 1, 1},   // below 0: clamped, opaque
    };
    for (const Case& c : cases) {
        InkState s = deriveInkEffect(c.ink, c.param);
        EXPECT_EQ(s.effect, c.effect) << c.ink;
        EXPECT_FLOAT_EQ(s.alpha, c.alpha) << c.ink << " " << c.param;
        EXPECT_FLOAT_EQ(s.red, c.red);
        EXPECT_FLOAT_EQ(s.green, c.green);
        EXPECT_FLOAT_EQ(s.blue, c.blue);
    }
}

// Each ink over the known background, for a texture and for a solid colour. Effects 2, 3, 4, 5 and 10
// change the picture only on ES 2; the solid colour on ES 1 ignores the colour multipliers.
TEST_P(RendererTest, InkEffectsOnImagesAndSolidColours) {
    struct Case {
        const char* name;
        int32_t ink, param;
        Rgb es2, es1Image, es1Solid;
        Rgb es2Solid = {-1, 0, 0};
    } cases[] = {
        {"none", 0, 0, {200, 100, 50}, {200, 100, 50}, {200, 100, 50}},
        {"none ignores its parameter", 0, 64, {200, 100, 50}, {200, 100, 50}, {200, 100, 50}, {110, 70, 65}},
        {"blend", 1, 64, {110, 70, 65}, {110, 70, 65}, {110, 70, 65}},
        {"blend clamped above", 1, 200, {20, 40, 80}, {20, 40, 80}, {20, 40, 80}},
        {"blend clamped below", 1, -5, {200, 100, 50}, {200, 100, 50}, {200, 100, 50}},
        {"alpha and multipliers", 0x1000, static_cast<int32_t>(0x80FF0000u), {110, 20, 40}, {110, 20, 40},
         {110, 70, 65}},
        {"add", 9, 0, {220, 140, 130}, {220, 140, 130}, {220, 140, 130}},
        {"subtract", 11, 0, {0, 0, 30}, {0, 0, 30}, {0, 0, 30}},
        {"invert", 2, 0, {55, 155, 205}, {200, 100, 50}, {200, 100, 50}},
        {"xor", 0x1003, static_cast<int32_t>(0xFF0F0F0Fu), {199, 107, 61}, {12, 6, 3}, {200, 100, 50}},
        {"and", 0x1004, static_cast<int32_t>(0xFFF0F0F0u), {192, 96, 48}, {188, 94, 47}, {200, 100, 50}},
        {"or", 0x1005, static_cast<int32_t>(0xFF0F0F0Fu), {207, 111, 63}, {12, 6, 3}, {200, 100, 50}},
        {"mono", 10, 0, {124, 124, 124}, {200, 100, 50}, {200, 100, 50}},
        {"alpha only", 13, 0x40000000, {65, 55, 72}, {65, 55, 72}, {65, 55, 72}},
    };
    TestTexture tex(8, 8, [](int, int) { return kSrc; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        background();
        r->renderImage(&tex, 10, 10, 8, 8, c.ink, c.param);
        r->renderSolidColor(0x3264C8, 40, 10, 8, 8, c.ink, c.param);
        expectPixel(13, 13, es1() ? c.es1Image : c.es2);
        Rgb solid = es1() ? c.es1Solid : (c.es2Solid.r >= 0 ? c.es2Solid : c.es2);
        expectPixel(43, 13, solid);
        expectPixel(30, 13, {20, 40, 80});
    }
}

TEST_P(RendererTest, ColourWordsOfLinesSolidsAndClears) {
    r->renderSolidColor(0x0000FF, 0, 0, 10, 10, 0, 0);  // red in bits 0-7
    r->renderImage(nullptr, 0, 0, 1, 1, 0, 0);
    TestTexture tex(8, 8, [](int, int) { return kSrc; });
    r->renderImage(&tex, 20, 0, 8, 8, 1, 64);  // a semi-transparent image, then an opaque line
    r->renderLineWithXA(0, 20, 60, 20, 0x00FF0000, 1);  // red in bits 16-23
    expectPixel(5, 5, {255, 0, 0});
    expectPixel(30, 20, {255, 0, 0}, 3);
    // After a colour-array draw an image without effect is not tinted by the last colour used.
    r->renderImage(&tex, 40, 40, 8, 8, 0, 0);
    expectPixel(44, 44, {200, 100, 50});

    struct App : IRendererApplication {
        bool frame = false;
        bool rendererHasFrame() override { return frame; }
        int32_t rendererFrameBackground() override { return 0x000080FF; }  // 0x00BBGGRR
        int32_t rendererBorderColour() override { return 0x00FF8000; }     // 0x00RRGGBB
    } app;
    h->view.app = &app;
    r->clear();  // no frame: the border colour, red in bits 16-23
    expectPixel(1, 1, {255, 128, 0});
    r->clear(0, 0, 0);
    app.frame = true;
    r->clear();
    expectPixel(1, 1, {255, 128, 0});
}

TEST_P(RendererTest, ClipOriginAndScaledRotatedDraws) {
    TestTexture tex(8, 8, [](int, int) { return kSrc; });
    background();
    r->setClipWithX(-10, 0, 20, 20);  // widened: keeps its full width from column 0
    r->renderSolidColor(0xFFFFFF, 0, 0, kW, kH, 0, 0);
    r->resetClip();
    expectPixel(19, 5, {255, 255, 255});
    expectPixel(21, 5, {20, 40, 80});
    expectPixel(5, 21, {20, 40, 80});

    background();
    r->setOriginX(5, 6);
    r->renderImage(&tex, 0, 0, 8, 8, 0, 0);
    r->renderSolidColor(0xFFFFFF, 30, 30, 2, 2, 0, 0);  // the solid fill ignores the origin
    r->setOriginX(0, 0);
    expectPixel(5, 6, {200, 100, 50});
    expectPixel(12, 13, {200, 100, 50});
    expectPixel(4, 6, {20, 40, 80});
    expectPixel(30, 30, {255, 255, 255});

    background();
    // Angle 0 and scales 1: the unscaled draw at the position minus the hot spot.
    r->renderScaledRotatedImage(&tex, 0, 1.0f, 1.0f, 3, 2, 20, 20, 8, 8, 0, 0);
    expectPixel(17, 18, {200, 100, 50});
    expectPixel(16, 18, {20, 40, 80});
    // Scale 2 about hot spot (0, 0) at (40, 10) covers 40..56.
    r->renderScaledRotatedImage(&tex, 0, 2.0f, 2.0f, 0, 0, 40, 10, 8, 8, 0, 0);
    expectPixel(55, 25, {200, 100, 50});
    expectPixel(57, 25, {20, 40, 80});
    // 90 degrees counter-clockwise about the top-left: an 8 x 4 picture goes up from (60, 60).
    TestTexture wide(8, 4, [](int, int) { return kSrc; });
    r->renderScaledRotatedImage(&wide, 90, 1.0f, 1.0f, 0, 0, 60, 60, 8, 4, 0, 0);
    expectPixel(62, 54, {200, 100, 50});
    expectPixel(62, 61, {20, 40, 80});
    expectPixel(66, 54, {20, 40, 80});
}

TEST_P(RendererTest, FlippingOffsetsAndWrapping) {
    TestTexture tex(8, 8, halves);
    struct Case {
        const char* name;
        float offsetX;
        bool flipX, wrap;
        Rgb left, right;
    } cases[] = {
        {"plain", 0, false, false, {255, 0, 0}, {0, 0, 255}},
        {"mirrored", 0, true, false, {0, 0, 255}, {255, 0, 0}},
        {"offset without wrap", 4, false, false, {20, 40, 80}, {255, 0, 0}},
        {"offset with wrap", 4, false, true, {0, 0, 255}, {255, 0, 0}},
        {"negative offset with wrap", -4, false, true, {0, 0, 255}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        background();
        r->renderScaledRotatedImage(&tex, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 10.0f, 10.0f, 8.0f, 8.0f, 0, 0, c.offsetX,
                                    0.0f, c.flipX, false, c.wrap);
        expectPixel(11, 16, c.left);
        expectPixel(16, 16, c.right);
    }
}

TEST_P(RendererTest, TiledDrawsAndEllipses) {
    TestTexture tex(8, 8, halves);
    background();
    r->renderPattern(&tex, 0, 0, 20, 12, 0, 0);
    expectPixel(13, 6, {0, 0, 255});   // second tile's right half
    expectPixel(17, 6, {255, 0, 0});   // the partial third tile shows the picture's left part
    expectPixel(17, 10, {255, 255, 0});  // partial last row: the picture's top part
    expectPixel(20, 6, {20, 40, 80});
    expectPixel(5, 12, {20, 40, 80});
    // A pattern far wider than the target is bounded by it; a picture of size 0 draws nothing.
    r->renderPattern(&tex, -100, 40, 100000, 8, 0, 0);
    expectPixel(86, 44, {255, 0, 0});
    TestTexture empty(0, 0, [](int, int) { return 0u; });
    background();
    r->renderPattern(&empty, 0, 0, 40, 40, 0, 0);
    r->renderPatternEllipse(&empty, 0, 0, 40, 40, 0, 0);
    expectPixel(10, 10, {20, 40, 80});

    background();
    uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    r->renderGradientEllipse(white, 10, 10, 40, 20, 0, 0);
    r->renderPatternEllipse(&tex, 50, 40, 40, 30, 0, 0);
    if (es1()) {
        expectPixel(30, 20, {20, 40, 80});
        expectPixel(70, 55, {20, 40, 80});
    } else {
        expectPixel(30, 20, {255, 255, 255});
        expectPixel(48, 20, {255, 255, 255});
        expectPixel(11, 11, {20, 40, 80});
        expectPixel(51, 41, {20, 40, 80});
        auto inside = h->pixel(70, 55);
        EXPECT_TRUE((inside[0] == 255 && inside[2] == 0) || (inside[0] == 0 && inside[2] == 255));
        expectPixel(70, 71, {20, 40, 80});
    }
}

TEST_P(RendererTest, RenderToTextureSizesBindingAndUprightDraw) {
    struct Size {
        int w, h, tw, th;
    } sizes[] = {{10, 10, 16, 16}, {17, 100, 32, 128}, {16, 16, 16, 16}, {1, 33, 16, 64}};
    for (const Size& s : sizes) {
        CRenderToTexture t(s.w, s.h, r);
        EXPECT_EQ(t.textureWidth, s.tw);
        EXPECT_EQ(t.textureHeight, s.th);
        EXPECT_FLOAT_EQ(t.getTextureCoordinates()[6], static_cast<float>(s.w) / static_cast<float>(s.tw));
    }
    {
        LogCapture log;
        CRenderToTexture big(320, 240, r);
        big.bindFrameBuffer();
        EXPECT_EQ(r->currentWidth, 320);
        EXPECT_EQ(r->currentHeight, 240);
        big.unbindFrameBuffer();
        EXPECT_EQ(r->currentWidth, kW);
        EXPECT_EQ(r->currentHeight, kH);
        EXPECT_FALSE(log.contains("Could not create framebuffer"));
    }

    // Top half red, bottom half blue, drawn into a 20 x 12 picture and shown upright on screen.
    CRenderToTexture t(20, 12, r);
    t.bindFrameBuffer();
    r->renderSolidColor(0x0000FF, 0, 0, 20, 6, 0, 0);
    r->renderSolidColor(0xFF0000, 0, 6, 20, 6, 0, 0);
    // The clip's rows count from the picture's bottom, not the screen's.
    r->setClipWithX(2, 2, 4, 2);
    r->renderSolidColor(0x00FF00, 0, 0, 20, 12, 0, 0);
    r->resetClip();
    t.unbindFrameBuffer();
    background();
    r->renderBlitFull(&t);
    expectPixel(10, 1, {255, 0, 0});
    expectPixel(10, 10, {0, 0, 255});
    expectPixel(3, 3, {0, 255, 0});
    expectPixel(3, 5, {255, 0, 0});
    expectPixel(21, 5, {20, 40, 80});
    // Part of it at another place, and the fade at both ends.
    r->renderBlit(&t, 50, 50, 0, 6, 10, 6);
    expectPixel(52, 52, {0, 0, 255});
    background();
    r->renderFade(&t, 0);
    expectPixel(10, 1, {255, 0, 0});
    background();
    r->renderFade(&t, 256);
    expectPixel(10, 1, {20, 40, 80});

    // A patterned ellipse inside the picture, where the target is shorter than the screen.
    TestTexture red(8, 8, [](int, int) { return 0xFF0000FFu; });
    CRenderToTexture small(40, 20, r);
    small.bindFrameBuffer();
    r->renderPatternEllipse(&red, 0, 0, 40, 20, 0, 0);
    auto centre = h->pixel(20, 10);
    auto corner = h->pixel(1, 1);
    small.unbindFrameBuffer();
    if (!es1()) {
        EXPECT_EQ(centre[0], 255);
        EXPECT_EQ(corner[3], 0);
    }

    // Fills of the picture's channels.
    CRenderToTexture f(16, 16, r);
    f.fillWithColor(0xFF0000);
    f.clearAlphaChannel(0.5f);
    f.bindFrameBuffer();
    auto p = h->pixel(4, 4);
    f.unbindFrameBuffer();
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[3], 128, 1);
    f.clearColorChannelWithColor(0x00FF00);
    f.bindFrameBuffer();
    p = h->pixel(4, 4);
    f.unbindFrameBuffer();
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_NEAR(p[3], 128, 1);

    // Off-screen pictures are never tracked or pruned.
    r->cleanUnused();
    r->cleanUnused();
    for (ITexture* listed : r->texturesToRemove) EXPECT_NE(listed, static_cast<ITexture*>(&t));
    EXPECT_EQ(r->usedTextures.count(&t), 0u);
}

TEST_P(RendererTest, TextureUploadCountsAndPruning) {
    TestTexture kept(8, 8, [](int, int) { return kSrc; }, 1);
    TestTexture idle(8, 8, [](int, int) { return kSrc; }, 2);
    TestTexture untracked(8, 8, [](int, int) { return kSrc; }, -1);
    r->renderImage(&kept, 0, 0, 8, 8, 0, 0);
    r->renderImage(&kept, 0, 0, 8, 8, 0, 0);
    r->renderImage(&idle, 0, 0, 8, 8, 0, 0);
    r->renderImage(&untracked, 0, 0, 8, 8, 0, 0);
    EXPECT_EQ(kept.uploads, 1);
    EXPECT_EQ(kept.usage, 2);
    EXPECT_EQ(r->usedTextures.size(), 2u);

    // The view's clean-up every 15 seconds: all were drawn since the last, so none is collected.
    r->cleanUnused();
    EXPECT_TRUE(r->texturesToRemove.empty());
    EXPECT_EQ(kept.usage, 0);
    // In the next 15 seconds only `kept` is drawn; the clean-up collects `idle`.
    r->renderImage(&kept, 0, 0, 8, 8, 0, 0);
    r->cleanUnused();
    ASSERT_EQ(r->texturesToRemove.size(), 1u);
    EXPECT_EQ(r->texturesToRemove[0], &idle);
    // Pruned within the following 15 seconds unless drawn again meanwhile.
    r->pruneTexture();
    EXPECT_EQ(idle.textureID, -1);
    EXPECT_EQ(idle.cleans, 1);
    EXPECT_EQ(r->usedTextures.count(&idle), 0u);
    EXPECT_NE(kept.textureID, -1);
    r->pruneTexture();  // empty list: nothing

    r->renderImage(&idle, 0, 0, 8, 8, 0, 0);  // uploaded again when next drawn
    EXPECT_EQ(idle.uploads, 2);
    r->cleanUnused();
    r->cleanUnused();  // both unused now
    EXPECT_EQ(r->texturesToRemove.size(), 2u);
    r->renderImage(&idle, 0, 0, 8, 8, 0, 0);  // drawn in between: kept
    r->pruneTexture();
    r->pruneTexture();
    EXPECT_NE(idle.textureID, -1);
    EXPECT_EQ(kept.textureID, -1);
    // A texture removed by its owner leaves the prune list, so a freed one is never reached.
    r->cleanUnused();
    r->cleanUnused();
    ASSERT_EQ(r->texturesToRemove.size(), 1u);
    r->removeTexture(&idle, false);
    EXPECT_TRUE(r->texturesToRemove.empty());

    r->renderImage(&kept, 0, 0, 8, 8, 0, 0);
    r->renderImage(&idle, 0, 0, 8, 8, 0, 0);
    r->cleanMemory();
    EXPECT_TRUE(r->usedTextures.empty());
    EXPECT_EQ(kept.textureID, -1);
    EXPECT_EQ(idle.textureID, -1);
    EXPECT_NE(untracked.textureID, -1);
}

TEST_P(RendererTest, ScreenshotAsPng) {
    r->renderSolidColor(0x0000FF, 0, 0, kW, kH / 2, 0, 0);
    r->flush();
    // Both back ends run side by side under CTest: each writes a file of its own.
    std::string path = ::testing::TempDir() + "renderer_shot_" + (GetParam() ? "es1" : "es2") + "_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(platform::saveTargetPNG(path, kW, kH));
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
    EXPECT_EQ(image.width, static_cast<png_uint_32>(kW));
    EXPECT_EQ(px[0], 255);                                    // top row red
    EXPECT_EQ(px[(static_cast<size_t>(kH) - 1) * kW * 4], 0);  // bottom row black
    std::remove(path.c_str());
    EXPECT_FALSE(platform::writePNG(path, 2, 2, std::vector<uint8_t>(3)));
}

TEST_P(RendererTest, AClearAgainInTheSameColourIsSentAfterAnythingTouchedTheTarget) {
    const Rgb cleared{51, 102, 153};
    TestTexture t(8, 8, [](int, int) { return kSrc; });
    CRenderToTexture offscreen(kW, kH, r);
    struct Case {
        const char* name;
        std::function<void()> between;
        std::function<void()> after;  // undoes what between did, once the pixel is read
    } cases[] = {
        {"image", [&] { r->renderImage(&t, 0, 0, kW, kH, 0, 0); }, [] {}},
        {"solid colour", [&] { background(); }, [] {}},
        {"tiles", [&] { r->renderPattern(&t, 0, 0, kW, kH, 0, 0); }, [] {}},
        {"line", [&] { r->renderLineWithXA(0, 10, kW, 10, 0xFF0000, 30); }, [] {}},
        {"clip", [&] { r->setClipWithX(0, 0, 4, 4); r->clear(0.2f, 0.4f, 0.6f); r->resetClip(); }, [] {}},
        {"another target",
         [&] {
             offscreen.fillWithColor(0x00FF00);
             offscreen.bindFrameBuffer();
         },
         [&] { offscreen.unbindFrameBuffer(); }},
    };
    for (const auto& c : cases) {
        r->clear(0, 0, 0);
        if (std::string(c.name) != "clip") r->clear(0.2f, 0.4f, 0.6f);
        c.between();
        r->clear(0.2f, 0.4f, 0.6f);
        SCOPED_TRACE(c.name);
        expectPixel(12, 10, cleared);
        expectPixel(kW - 1, kH - 1, cleared);
        c.after();
    }
}

TEST_P(RendererTest, EveryQuadGatheredIntoOneCallLandsInItsOwnPlace) {
    // Images in every third cell of a grid of 4 x 4 cells, all gathered before one read: each cell
    // shows its image or the background, whatever its rank in the call.
    TestTexture t(2, 2, [](int, int) { return kSrc; });
    background();
    auto drawn = [](int cx, int cy) { return (cx + 2 * cy) % 3 == 0; };
    for (int cy = 0; cy < kH / 4; cy++)
        for (int cx = 0; cx < kW / 4; cx++)
            if (drawn(cx, cy)) r->renderImage(&t, cx * 4 + 1, cy * 4 + 1, 2, 2, 0, 0);
    for (int cy = 0; cy < kH / 4; cy++) {
        for (int cx = 0; cx < kW / 4; cx++) {
            SCOPED_TRACE(testing::Message() << "cell " << cx << "," << cy);
            expectPixel(cx * 4 + 1, cy * 4 + 2, drawn(cx, cy) ? Rgb{200, 100, 50} : Rgb{20, 40, 80});
            expectPixel(cx * 4 + 3, cy * 4 + 2, {20, 40, 80});
        }
    }
}

TEST_P(RendererTest, EachPresentWaitsForTheFrameBeforeIt) {
    // A software rasteriser queues every frame nothing waits for, each with its geometry: both back
    // ends find fences on the headless driver, so one frame at most is left drawing.
    ASSERT_NE(r->framePacer.kind(), FramePacer::Kind::None);
    EXPECT_EQ(r->framePacer.framesInFlight(), 0);
    TestTexture t(8, 8, [](int, int) { return kSrc; });
    for (int i = 0; i < 3; i++) {
        background();
        for (int n = 0; n < 500; n++) r->renderImage(&t, n % kW, 0, 8, 8, 0, 0);
        r->swapBuffers();
        EXPECT_EQ(r->framePacer.framesInFlight(), 1);
    }
    background();
    r->renderImage(&t, 10, 10, 8, 8, 0, 0);
    expectPixel(12, 12, {200, 100, 50});
    expectPixel(30, 30, {20, 40, 80});
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RendererTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ES1" : "ES2"; });

TEST(RendererBackEnds, ProgramsLinkAndTheForcedFallbackIsES1) {
    {
        LogCapture log;
        HeadlessRenderer es2(false, 32, 32);
        if (!es2.renderer) {
            HeadlessRenderer es1(true, 32, 32);
            if (!es1.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
            FAIL() << "no ES 2 context";
        }
        auto* r = static_cast<ES2Renderer*>(es2.renderer.get());
        EXPECT_EQ(r->openGLversion, 1);
        for (CShader* s : {r->basicShader.get(), r->defaultShader.get(), r->gradientShader.get(),
                           r->defaultEllipseShader.get(), r->gradientEllipseShader.get()}) {
            r->setCurrentShader(s);  // the programs but the sprites' one are linked when first made current
            EXPECT_NE(s->program, 0u) << s->description();
            EXPECT_TRUE(r->basicShader->validateProgram(s->program)) << s->description();
        }
        // The ellipse uniforms of an 11 x 7 rectangle: centre (x + 5, y + 3), squared radii (25, 9).
        r->renderGradientEllipse(std::array<uint32_t, 4>{~0u, ~0u, ~0u, ~0u}.data(), 10, 20, 11, 7, 0, 0);
        r->flush();
        float centre[2] = {}, radius[2] = {};
        glGetUniformfv(r->gradientEllipseShader->program, r->gradientEllipseShader->uniforms[UNIFORM_CENTERPOS],
                       centre);
        glGetUniformfv(r->gradientEllipseShader->program, r->gradientEllipseShader->uniforms[UNIFORM_RADIUS],
                       radius);
        EXPECT_EQ(centre[0], 15.0f);
        EXPECT_EQ(centre[1], 23.0f);
        EXPECT_EQ(radius[0], 25.0f);
        EXPECT_EQ(radius[1], 9.0f);
        EXPECT_FALSE(log.contains("Failed"));
        EXPECT_FALSE(log.contains("Unable"));
    }
    HeadlessRenderer forced(false, 32, 32, true);
    ASSERT_TRUE(forced.renderer);
    EXPECT_EQ(forced.renderer->openGLversion, 0);
    EXPECT_NE(dynamic_cast<ES1Renderer*>(forced.renderer.get()), nullptr);
    forced.renderer->renderSolidColor(0x00FF00, 0, 0, 32, 32, 0, 0);
    auto p = forced.pixel(3, 3);
    EXPECT_EQ(p[1], 255);
}

TEST(RendererBackEnds, TheProgramsButTheSpritesOneAreLinkedWhenFirstMadeCurrent) {
    HeadlessRenderer h(false, 32, 32);
    if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no ES 2 context can be created here");
    auto* r = static_cast<ES2Renderer*>(h.renderer.get());
    auto linked = [](CShader* s) {
        GLint status = 0;
        if (s->program != 0) glGetProgramiv(s->program, GL_LINK_STATUS, &status);
        return status != 0;
    };
    EXPECT_TRUE(linked(r->basicShader.get()));
    for (CShader* s : {r->defaultShader.get(), r->gradientShader.get(), r->defaultEllipseShader.get(),
                       r->gradientEllipseShader.get()})
        EXPECT_FALSE(linked(s)) << s->description();
    // A half-transparent image over a solid colour: the gradient and default programs, each linked
    // with its uniforms found as it is first drawn with.
    TestTexture tex(8, 8, [](int, int) { return 0xFF3264C8u; });
    r->renderSolidColor(0x00502814, 0, 0, 32, 32, 0, 0);
    r->renderImage(&tex, 4, 4, 8, 8, BOP_BLEND, 64);
    r->renderImage(&tex, 20, 4, 8, 8, 0, 0);
    EXPECT_TRUE(linked(r->gradientShader.get()));
    EXPECT_TRUE(linked(r->defaultShader.get()));
    EXPECT_FALSE(linked(r->defaultEllipseShader.get()));
    for (auto [x, want] : {std::pair{7, std::array{110, 70, 65}}, {23, {200, 100, 50}}, {16, {20, 40, 80}}}) {
        auto p = h.pixel(x, 7);
        ASSERT_EQ(p.size(), 4u);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(p[static_cast<size_t>(i)], want[static_cast<size_t>(i)], 2) << x;
    }
}

TEST(RendererBackEnds, MissingAndBrokenProgramsAreLoggedAndLeftUnusable) {
    char dir[] = "/tmp/gvdshadersXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    auto write = [&](const std::string& name, const std::string& text) {
        FILE* f = std::fopen((d + "/" + name).c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    // "basic" compiles but cannot link (the stages disagree); "default" does not compile; the rest
    // are missing but for the vertex stage of "gradient".
    write("basic.vsh", "attribute vec4 position; varying vec3 v; void main(){ v = vec3(1.0); gl_Position = position; }");
    write("basic.fsh", "precision mediump float; varying vec4 v; void main(){ gl_FragColor = v; }");
    write("default.vsh", "this is not a shader");
    write("gradient.vsh", "attribute vec4 position; void main(){ gl_Position = position; }");
    CShader::setResourceFinder([&](const std::string& name, const std::string& type) {
        std::string p = d + "/" + name + "." + type;
        FILE* f = std::fopen(p.c_str(), "r");
        if (f == nullptr) return std::string();
        std::fclose(f);
        return p;
    });
    LogCapture log;
    {
        HeadlessRenderer h(false, 16, 16);
        CShader::setResourceFinder(nullptr);
        if (!h.layer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
        ASSERT_TRUE(h.renderer) << "the renderer is used with its programs unusable";
        auto* r = static_cast<ES2Renderer*>(h.renderer.get());
        EXPECT_EQ(r->basicShader->program, 0u);
        EXPECT_TRUE(log.contains("Failed to link program: "));
        EXPECT_TRUE(log.contains("Unable to compile shader"));
        EXPECT_TRUE(log.contains("Failed to compile vertex shader"));
        EXPECT_TRUE(log.contains("Failed to compile fragment shader"));
    }
    CShader::setResourceFinder(nullptr);
    for (const char* n : {"basic.vsh", "basic.fsh", "default.vsh", "gradient.vsh"}) std::remove((d + "/" + n).c_str());
    // A stage file that is found but cannot be read raises the engine's one exception.
    std::string sub = d + "/gradient.vsh";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    CShader::setResourceFinder([&](const std::string& name, const std::string& type) {
        return name == "gradient" && type == "vsh" ? sub : std::string();
    });
    EXPECT_THROW(HeadlessRenderer(false, 16, 16), std::runtime_error);
    CShader::setResourceFinder(nullptr);
    rmdir(sub.c_str());
    rmdir(dir);
}

}  // namespace renderer_test
