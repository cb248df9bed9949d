// Drawing of extension objects on the headless ES 2 back end: a surface the extension answers is
// drawn over the host's rectangle, otherwise the extension draws itself, from the quick-display
// draw and from its owner-drawn sprite alike.
#include <gtest/gtest.h>

#include "CExtension.h"
#include "Display/RendererTestSupport.h"
#include "Support/DrawingContext.h"

namespace {

constexpr uint32_t GREEN = 0xFF00FF00, RED = 0xFF0000FF, BLACK = 0xFF000000;

class Painter : public CRunExtension {
public:
    TestTexture* surface = nullptr;
    int displays = 0;
    ITexture* getRunObjectSurface() override { return surface; }
    void displayRunObject(CRenderer* renderer) override {
        displays++;
        if (renderer != nullptr) renderer->renderSolidColor(0x0000FF, 40, 40, 10, 10, 0, 0);
    }
};

TEST(ExtensionDraw, SurfaceOverTheRectangleOrTheObjectsOwnDrawing) {
    HeadlessRenderer h(false, 64, 64);
    if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    CRenderer* r = h.renderer.get();
    TestTexture green(16, 16, [](int, int) { return GREEN; });
    CExtension host;
    auto* painter = new Painter;
    host.ext.reset(painter);
    host.hoRect = {8, 8, 24, 24};

    painter->surface = &green;
    r->clear(0, 0, 0);
    host.draw(r);
    expectPixelColour(h, 16, 16, GREEN);
    expectPixelColour(h, 4, 4, BLACK);
    expectPixelColour(h, 45, 45, BLACK);
    EXPECT_EQ(painter->displays, 0);

    painter->surface = nullptr;
    r->clear(0, 0, 0);
    host.draw(r);
    expectPixelColour(h, 45, 45, RED);
    expectPixelColour(h, 16, 16, BLACK);

    r->clear(0, 0, 0);
    host.spriteDraw(r, nullptr, nullptr, 0, 0);
    expectPixelColour(h, 45, 45, RED);
    EXPECT_EQ(painter->displays, 2);

    // Freeing the sprite leaves the extension object to the host.
    host.spriteKill(nullptr);
    EXPECT_EQ(host.ext.get(), painter);
}

}  // namespace
