// The demo's scrolling frame, as the packer writes it and as the player shows it: a frame wider than
// the window with a far layer at half speed, a wrapping layer of clouds and a ground of image
// backdrops, patterns and gradients.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Application/AppFixtures.h"
#include "CImageBank.h"
#include "COCBackground.h"
#include "COCQBackdrop.h"
#include "COIList.h"
#include "CRunFrame.h"
#include "PlayerSupport.h"
#include "PngImage.h"

namespace {

std::vector<uint8_t> demoBytes() {
    std::ifstream in(GVD_DEMO_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DemoGame, ItsScrollingFrameLoadsWithItsLayersAndBackdrops) {
    auto app = appOver(demoBytes());
    app->folders.documents = "/nonexistent-gvd-test/documents";
    ASSERT_TRUE(app->load());
    app->startApplication();
    app->startFrame = 1;
    ASSERT_TRUE(app->playApplication(false));
    ASSERT_NE(app->frame, nullptr);
    CRunFrame& f = *app->frame;
    EXPECT_EQ(f.frameName, u"Scrolling");
    EXPECT_EQ(f.leWidth, 960);
    EXPECT_EQ(f.leEditWinWidth, 320);
    EXPECT_EQ(f.leVirtualRect.right, 960);
    EXPECT_EQ(f.leVirtualRect.bottom, 240);
    ASSERT_EQ(f.layers.size(), 3u);
    EXPECT_EQ(f.layers[0]->dwOptions, 0x11);  // visible, x coefficient
    EXPECT_DOUBLE_EQ(f.layers[0]->xCoef, 0.5);
    EXPECT_EQ(f.layers[1]->dwOptions, 0x30);  // visible, wraps horizontally
    EXPECT_EQ(f.layers[2]->dwOptions, 0x10);
    EXPECT_EQ(f.layers[1]->nFirstLOIndex, f.layers[0]->nBkdLOs);

    // Every backdrop level object has its definition; the image backdrops' images are in the bank
    // with the size their definition gives.
    ASSERT_NE(f.LOList, nullptr);
    int images = 0, gradients = 0, patterns = 0, ellipses = 0;
    for (const CLO& lo : f.LOList->list) {
        if (lo.loType >= 32) continue;  // the frame's list and picture objects
        COI* oi = app->OIList->getOIFromHandle(lo.loOiHandle);
        ASSERT_NE(oi, nullptr);
        ASSERT_NE(oi->oiOC, nullptr);
        if (lo.loType == 1) {
            auto* b = static_cast<COCBackground*>(oi->oiOC.get());
            CImage* img = app->imageBank->getImageFromHandle(b->ocImage);
            ASSERT_NE(img, nullptr) << "image " << b->ocImage;
            EXPECT_EQ(img->width, b->ocCx);
            EXPECT_EQ(img->height, b->ocCy);
            images++;
        } else {
            ASSERT_EQ(lo.loType, 0);
            auto* q = static_cast<COCQBackdrop*>(oi->oiOC.get());
            if (q->ocFillType == CShapeFill::FILLTYPE_GRADIENT) gradients++;
            if (q->ocFillType == CShapeFill::FILLTYPE_MOTIF) {
                patterns++;
                EXPECT_NE(app->imageBank->getImageFromHandle(q->ocImage), nullptr);
            }
            if (q->ocShape == CShapeFill::SHAPE_ELLIPSE) ellipses++;
        }
    }
    EXPECT_EQ(images, 14);
    EXPECT_EQ(gradients, 2);
    EXPECT_EQ(patterns, 1);
    EXPECT_EQ(ellipses, 1);
}

uint32_t rgbAt(const platform::RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
}

TEST(DemoGame, ScrolledItsLayersMoveAtTheirOwnSpeedAndTheCloudsWrap) {
    TempFolder tmp;
    std::string start = tmp.file("start.png"), scrolled = tmp.file("scrolled.png");
    PlayerResult r = runPlayer({"--headless", "--ticks", "4", "--fixed-step", "--frame", "2", "--screenshot", start});
    ASSERT_EQ(r.status, 0) << r.errors;
    // Asked for 900, the window is held at 640, the frame's width less the window's.
    r = runPlayer({"--headless", "--ticks", "4", "--fixed-step", "--frame", "2", "--scroll", "900,0", "--screenshot", scrolled});
    ASSERT_EQ(r.status, 0) << r.errors;
    auto a = platform::decodePngFile(start), b = platform::decodePngFile(scrolled);
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value());
    constexpr uint32_t kCrate = 0xCC9944, kCrateEdge = 0x664411, kMountain = 0x556677, kCloud = 0xFFFFFF;
    struct Point {
        const platform::RgbaImage& image;
        int x, y;
        uint32_t rgb;
    } points[] = {
        // At 0: the crate at 120,176 of the ground, the mountain at 200,152 of the far layer (its
        // middle column at 247), and the part of the cloud at -20,20 inside the frame.
        {*a, 135, 180, kCrate},   {*a, 120, 176, kCrateEdge}, {*a, 247, 190, kMountain}, {*a, 2, 30, kCloud},
        // At 640: the ground moved by 640 (the crate at 760 is at 120), the far layer by 320 (the
        // mountain at 440 is at 120, its middle at 167), and the cloud's copy one frame width to the
        // right, at 940 - 640 = 300.
        {*b, 135, 180, kCrate},   {*b, 167, 190, kMountain},  {*b, 310, 30, kCloud},     {*b, 2, 30, 0},
    };
    for (const Point& p : points) {
        uint32_t got = rgbAt(p.image, p.x, p.y);
        if (p.rgb == 0)
            EXPECT_NE(got, kCloud) << p.x << "," << p.y;
        else
            EXPECT_EQ(got, p.rgb) << p.x << "," << p.y;
    }
}

}  // namespace
