// The image bank of a running game and the renderer that draws its images: every image the bank
// releases (a frame change, a run-time image deleted, the application's end) leaves the renderer
// first, so the renderer's clean-ups never reach a freed image; a memory warning frees the bank's
// pixel copies as well as the renderer's textures.
#include <gtest/gtest.h>

#include "CImageBank.h"
#include "CRenderer.h"
#include "CRun.h"
#include "ImageWriter.h"
#include "ObjectWriter.h"
#include "Player/LaunchedGame.h"

namespace {

using namespace gvdwriter;

// Two frames of 320 x 240: frame 0 shows image 0 (red) at 0,0 and image 1 (blue) at 32,0, frame 1
// image 1 alone at 0,0; each image is 16 x 16. Blue lives across the frame change, so the bank frees
// red without making a new image that could take its address.
AppDescription twoPictureGame() {
    AppDescription d = plainApplication(2);
    DataWriter infos;
    writeObjectInfos(infos, {{1, objtype::backdrop, 0, 0, 0, u"Red", backdropDefinition(0, 0, 16, 16, 0)},
                             {2, objtype::backdrop, 0, 0, 0, u"Blue", backdropDefinition(0, 0, 16, 16, 1)}});
    d.objectInfos = infos.bytes;
    d.frames[0].layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, 2, 0, u"Ground"}};
    d.frames[1].layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, 1, 0, u"Ground"}};
    for (auto& f : d.frames) f.background = 0;
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{0, 1, 0, 0, 0, 0, 0}, {1, 2, 32, 0, 0, 0, 0}};
    d.frames[1].levelObjects = std::vector<LevelObjectRecord>{{0, 2, 0, 0, 0, 0, 0}};
    auto picture = [](int handle, uint32_t argb) {
        return ImageRecord{handle, 0, 0, 16, 16, 0, 0, 0, 0, std::vector<uint32_t>(256, argb)};
    };
    DataWriter bank;
    writeImageBankBody(bank, 2, {picture(0, 0xFFFF0000), picture(1, 0xFF0000FF)});
    d.imageBank = bank.bytes;
    return d;
}

struct PictureGame : Launched {
    PictureGame() : Launched(twoPictureGame()) {
        if (view != nullptr) view->captureFrames = true;
    }
    CRenderer& renderer() { return *view->getRenderer(); }
    CImageBank& bank() { return *app->imageBank; }
    bool tracked(const ITexture* t) { return renderer().usedTextures.count(const_cast<ITexture*>(t)) != 0; }
    uint32_t pixel(int x, int y) const {
        const uint8_t* p = &view->capturedFrame[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
    }
    // The view's 15-second clean-up, a tick, the clean-up again (it collects every texture the tick
    // did not draw), then every prune step.
    void cleanUpUnused() {
        view->cleanEntry();
        tick();
        view->cleanEntry();
        for (size_t n = renderer().texturesToRemove.size(); n > 0; n--) renderer().pruneTexture();
    }
};

TEST(ImageBankRenderer, ReleasedImagesLeaveTheRendererBeforeTheyAreFreed) {
    PictureGame g;
    ASSERT_NE(g.app, nullptr);
    g.tick();
    ASSERT_NE(g.app->imageBank, nullptr);
    EXPECT_EQ(g.bank().renderer, &g.renderer());
    CImage* red = g.bank().getImageFromHandle(0);
    CImage* blue = g.bank().getImageFromHandle(1);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_TRUE(g.tracked(red));
    EXPECT_TRUE(g.tracked(blue));
    EXPECT_EQ(g.renderer().usedTextures.size(), 2u);
    EXPECT_EQ(g.pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(g.pixel(37, 5), 0x0000FFu);

    // The next frame drops image 0 and keeps image 1: red is no longer tracked (no image was made
    // since red was freed, so no live texture has its address), and the clean-ups of the next 30
    // seconds, the pruning and a memory warning touch only the images that live.
    g.app->run->rhQuit = CRun::LOOPEXIT_NEXTLEVEL;
    g.tick();
    ASSERT_EQ(g.app->currentFrame, 1);
    EXPECT_EQ(g.bank().getImageFromHandle(0), nullptr);
    ASSERT_EQ(g.bank().getImageFromHandle(1), blue) << "kept across the frame change";
    EXPECT_FALSE(g.tracked(red));
    EXPECT_TRUE(g.tracked(blue));
    EXPECT_EQ(g.renderer().usedTextures.size(), 1u);
    g.tick();
    EXPECT_EQ(g.pixel(5, 5), 0x0000FFu);
    g.cleanUpUnused();
    EXPECT_NE(blue->getTextureID(), -1) << "drawn every tick: kept";

    // A drawn run-time image deleted from the bank leaves the renderer too.
    const std::vector<uint32_t> green(64, 0xFF00FF00u);
    auto made = CImage::initWithBitmap(8, 8, green.data());
    int16_t handle = g.bank().addImage(made.get(), 0, 0, 0, 0, 1);
    ASSERT_GE(handle, 2);
    CImage* added = g.bank().getImageFromHandle(handle);
    ASSERT_NE(added, nullptr);
    g.renderer().renderImage(added, 200, 0, 8, 8, 0, 0);
    EXPECT_TRUE(g.tracked(added));
    EXPECT_EQ(g.renderer().usedTextures.size(), 2u);
    g.bank().delImage(handle);
    EXPECT_FALSE(g.tracked(added));
    EXPECT_EQ(g.renderer().usedTextures.size(), 1u);
    g.cleanUpUnused();

    // A memory warning frees the bank's pixel copies and masks and the renderer's textures.
    EXPECT_NE(blue->getPixel(0, 0), 0);
    ASSERT_NE(blue->getMask(0), nullptr);
    EXPECT_TRUE(blue->hasData);
    g.delegate.applicationDidReceiveMemoryWarning();
    EXPECT_FALSE(blue->hasData);
    EXPECT_EQ(blue->getTextureID(), -1);
    EXPECT_TRUE(g.renderer().usedTextures.empty());
    g.tick();
    EXPECT_EQ(g.pixel(5, 5), 0x0000FFu) << "uploaded again when next drawn";
    EXPECT_TRUE(g.tracked(blue));

    // The application's end frees the bank: the renderer, which outlives it, tracks nothing.
    CRenderer& renderer = g.renderer();
    g.delegate.applicationWillTerminate();
    EXPECT_TRUE(renderer.usedTextures.empty());
    EXPECT_TRUE(renderer.texturesToRemove.empty());
    renderer.cleanUnused();
    renderer.cleanMemory();
}

}  // namespace
