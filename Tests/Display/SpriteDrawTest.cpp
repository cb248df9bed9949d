// The draw pass on the real renderer, on both back ends, checked by reading pixels back.
#include <gtest/gtest.h>

#include "Display/RendererTestSupport.h"
#include "Display/SpriteTestSupport.h"
#include "Support/DrawingContext.h"

namespace spritedraw_test {

// Colours hold alpha, blue, green and red from the top byte down, so 0xFF0000FF is opaque red and
// 0xFFFF0000 opaque blue.
constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u, kGreen = 0xFF00FF00u, kYellow = 0xFF00FFFFu,
                   kWhite = 0xFFFFFFFFu;

// The bool parameter goes to HeadlessRenderer and picks the back end; true runs are named ES1,
// false runs ES2.
class SpriteDraw : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(GetParam(), 64, 48);
        if (!h->renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context of this kind can be created here");
    }
    void TearDown() override {
        f.reset();  // the images' textures go while the context lives
        h.reset();
    }
    // Runs the three passes of a tick on a black target.
    void tick() {
        h->renderer->clear(0, 0, 0);
        // Deleted sprites must be dropped and pending positions taken over before drawing, or the
        // pixels would show the state before the test's last calls.
        f->list->spriteClear();
        f->list->spriteUpdate();
        f->list->winDrawSprites(h->renderer.get());
    }
    void expectColour(int x, int y, uint32_t abgr) { expectPixelColour(*h, x, y, abgr); }
    std::unique_ptr<HeadlessRenderer> h;
    std::unique_ptr<SpriteFixture> f = std::make_unique<SpriteFixture>();
};

TEST_P(SpriteDraw, DrawsInLayerAndZOrder) {
    int16_t red = f->solid(8, 8, 4, 4, kRed), blue = f->solid(8, 8, 0, 0, kBlue);
    int16_t green = f->solid(8, 8, 0, 0, kGreen), yellow = f->solid(8, 8, 0, 0, kYellow);
    int16_t white = f->solid(8, 8, 0, 0, kWhite);
    CSprite* a = f->list->addSprite(10, 10, red, 0, 2, 0, 0, nullptr);  // 6..13
    f->list->addSprite(12, 12, blue, 0, 1, 0, 0, nullptr);              // 12..19, under a
    f->list->addSprite(34, 10, white, 1, 0, 0, 0, nullptr);
    // Layer outranks z-order: yellow has z-order 100 but lies on layer 0, so green covers it.
    // White covers green because background sprites come first within their layer.
    f->list->addSprite(30, 10, green, 1, 0, 0, SF_BACKGROUND, nullptr);  // over layer 0, under white
    f->list->addSprite(30, 10, yellow, 0, 100, 0, 0, nullptr);
    tick();
    expectColour(7, 7, kRed);
    expectColour(13, 13, kRed);
    expectColour(15, 15, kBlue);
    expectColour(31, 11, kGreen);
    expectColour(35, 11, kWhite);
    expectColour(40, 11, kWhite);

    // At the back of its layer, a goes under blue, so (13, 13), which both cover, turns blue. At x
    // 11 it spans 7..14, and (14, 10) lies above blue's first row, 12.
    f->list->moveSpriteToBack(a);
    f->list->modifSprite(a, 11, 10, red);
    tick();
    expectColour(13, 13, kBlue);
    expectColour(14, 10, kRed);  // moved one pixel right

    f->list->showSprite(a, false);
    tick();
    expectColour(8, 8, 0xFF000000u);
    f->list->showSprite(a, true);
    f->list->delSprite(a);
    tick();
    expectColour(8, 8, 0xFF000000u);
}

TEST_P(SpriteDraw, HotSpotsScalesAndOwners) {
    int16_t red = f->solid(8, 8, 4, 4, kRed);
    f->list->addSprite(40, 4, red, 0, 0, 0, SF_NOHOTSPOT, nullptr);  // 40..47
    CSprite* scaled = f->list->addSprite(16, 16, red, 0, 0, 0, 0, nullptr);
    // The hot spot scales with the image: the left edge is 16 - 4 * 2 = 8, and column 24 is
    // already outside.
    f->list->setSpriteScale(scaled, 2, 2, false);  // 8..23
    RecordingOwner owner;
    owner.colour = 0xFF0000;  // blue (red in bits 0-7)
    CSprite* drawn = f->list->addOwnerDrawSprite(30, 30, 40, 36, 0, 1, 0, 0, nullptr, &owner);
    tick();
    expectColour(40, 4, kRed);
    expectColour(39, 4, 0xFF000000u);
    expectColour(9, 9, kRed);
    expectColour(22, 22, kRed);
    expectColour(24, 22, 0xFF000000u);
    expectColour(30, 30, kBlue);
    expectColour(39, 35, kBlue);
    expectColour(40, 35, 0xFF000000u);

    // The box changes while nothing is drawn, and the change must last: once action 4 lifts the
    // mark set by action 8, the sprite shows at (50, 40) and its old place stays black.
    f->list->modifOwnerDrawSprite(drawn, 50, 40, 52, 42);
    f->list->activeSprite(nullptr, 8, CRect{});  // nothing drawn
    tick();
    expectColour(22, 22, 0xFF000000u);
    f->list->activeSprite(nullptr, 4, CRect{});
    tick();
    expectColour(30, 30, 0xFF000000u);
    expectColour(51, 41, kBlue);
    // This draws at once, with no tick before the reads. The hot spot (4, 4) puts the image's
    // corner at (0, 36).
    f->list->pasteSpriteEffect(h->renderer.get(), red, 4, 40, 1, 0, 0);
    expectColour(0, 36, kRed);
    expectColour(7, 43, kRed);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, SpriteDraw, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ES1" : "ES2"; });

}  // namespace spritedraw_test
