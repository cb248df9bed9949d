// Images drawn by the renderer while their textures change between draws: a change of filtering,
// mipmaps, a re-upload of new pixels or a texture of a new size binds the image's texture, and the
// draws gathered before, and the sprites of other images after, must still show their own pixels.
#include <gtest/gtest.h>

#include <functional>

#include "CFile.h"
#include "CImage.h"
#include "Display/RendererTestSupport.h"
#include "ImageWriter.h"
#include "Support/DrawingContext.h"

namespace {

const int kW = 128, kH = 32;
const uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u, kGreen = 0xFF00FF00u;  // 0xAABBGGRR

std::vector<uint32_t> filled(int w, int h, uint32_t abgr) { return std::vector<uint32_t>(static_cast<size_t>(w) * h, abgr); }

// A blue 8 x 8 image read from a data file, so that its colours can be replaced.
struct FileImage {
    DataWriter bytes;
    std::unique_ptr<CFile> file;
    CImage image;
    FileImage() {
        ImageRecord r;
        r.handle = 1, r.width = 8, r.height = 8;
        r.argb.assign(64, 0xFF0000FFu);  // 0xAARRGGBB: blue
        bytes.zeros(4);
        writeImageRecord(bytes, r);
        file = CFile::initWithBytes(bytes.bytes.data(), static_cast<int32_t>(bytes.size()));
        file->seek(4);
        loaded = image.load(*file);
    }
    bool loaded = false;
};

class ImageDrawTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(GetParam(), kW, kH);
        if (!h->renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context of this back end here");
        r = h->renderer.get();
        r->clear(0, 0, 0);
    }
    std::unique_ptr<HeadlessRenderer> h;
    CRenderer* r = nullptr;
};

TEST_P(ImageDrawTest, ChangesOfOneImageLeaveTheDrawsOfEveryImageTheirOwnPixels) {
    struct Case {
        const char* name;
        // Changes the blue image b between draws; answers the colour b shows afterwards.
        std::function<uint32_t(CRenderer&, CImage& b)> change;
        int drawnAt = -1;  // column of a draw the change made, which shows b's blue
    } cases[] = {
        {"smooth filtering", [](CRenderer&, CImage& b) { b.setResampling(true); return kBlue; }},
        {"mipmaps", [](CRenderer&, CImage& b) { b.generateMipMaps(); return kBlue; }},
        {"drawn at half size",
         [](CRenderer& rr, CImage& b) {
             rr.renderScaledRotatedImage(&b, 0, 0.5f, 0.5f, 0, 0, 120, 0, 8, 8, 0, 0);
             return kBlue;
         },
         121},
        {"new pixels",
         [](CRenderer&, CImage& b) {
             auto green = filled(8, 8, kGreen);
             b.loadBitmap(8, 8, green.data());
             return kGreen;
         }},
        {"a new size",
         [](CRenderer&, CImage& b) {
             auto green = filled(16, 8, kGreen);
             b.loadBitmap(16, 8, green.data());
             return kGreen;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto red = filled(8, 8, kRed), blue = filled(8, 8, kBlue);
        auto a = CImage::initWithBitmap(8, 8, red.data());
        auto b = CImage::initWithBitmap(8, 8, blue.data());
        r->clear(0, 0, 0);
        r->renderImage(b.get(), 20, 0, 8, 8, 0, 0);
        r->renderImage(a.get(), 0, 0, 8, 8, 0, 0);
        uint32_t after = c.change(*r, *b);
        r->renderImage(a.get(), 40, 0, 8, 8, 0, 0);
        r->renderImage(b.get(), 60, 0, 8, 8, 0, 0);
        r->renderImage(a.get(), 80, 0, 8, 8, 0, 0);
        expectPixelColour(*h, 2, 2, kRed);
        expectPixelColour(*h, 22, 2, kBlue);
        expectPixelColour(*h, 42, 2, kRed);
        expectPixelColour(*h, 62, 2, after);
        expectPixelColour(*h, 82, 2, kRed);
        if (c.drawnAt >= 0) expectPixelColour(*h, c.drawnAt, 1, kBlue);
    }
}

TEST_P(ImageDrawTest, ReplacedColoursShowInTheNextDrawOnly) {
    FileImage f;
    ASSERT_TRUE(f.loaded);
    auto red = filled(8, 8, kRed);
    auto a = CImage::initWithBitmap(8, 8, red.data());
    r->renderImage(&f.image, 20, 0, 8, 8, 0, 0);
    r->renderImage(a.get(), 0, 0, 8, 8, 0, 0);
    f.image.replacedColors->push_back({0, 0, 255, 0, 255, 0, 0});
    f.image.replaceColors();
    r->renderImage(a.get(), 40, 0, 8, 8, 0, 0);
    r->renderImage(&f.image, 60, 0, 8, 8, 0, 0);
    expectPixelColour(*h, 2, 2, kRed);
    expectPixelColour(*h, 22, 2, kBlue);
    expectPixelColour(*h, 42, 2, kRed);
    expectPixelColour(*h, 62, 2, kGreen);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ImageDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES1" : "ES2"; });

}  // namespace
