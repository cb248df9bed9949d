// Software bitmaps and text surfaces: sizes, fills within the clip, the cache that redraws and sends
// the bitmap to the texture only on a change, and the text as the renderer shows it.
#include <gtest/gtest.h>

#include <memory>

#include "CBitmap.h"
#include "CFontInfo.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "Display/RendererTestSupport.h"
#include "Support/DrawingContext.h"

namespace {

// Width and height are each brought into 1 to 1024 on their own: {3000, 0} gives 1024 by 1. The
// clip's right and bottom edges follow the clamped size, not the one asked for.
TEST(Bitmap, SizesAreClampedAndTheBitmapStartsClear) {
    struct Case {
        int32_t w, h, width, height;
    };
    for (const Case& c : {Case{0, 2000, 1, 1024}, Case{-5, 7, 1, 7}, Case{1024, 1, 1024, 1}, Case{3000, 0, 1024, 1}}) {
        auto b = CBitmap::initWithWidth(c.w, c.h);
        EXPECT_EQ(b->width, c.width);
        EXPECT_EQ(b->height, c.height);
        EXPECT_EQ(b->clipX2, c.width);
        EXPECT_EQ(b->clipY2, c.height);
        ASSERT_EQ(b->data.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
        for (uint32_t p : b->data) ASSERT_EQ(p, 0u);
    }
}

TEST(Bitmap, FillsStayInsideTheClipAndRowsAreStoredBottomUp) {
    auto b = CBitmap::initWithWidth(8, 4);
    b->fillRect(2, 1, 3, 2, 0x112233);
    // The picture's line 1 is memory row 2; the fourth byte is 0.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) {
            bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(b->data[static_cast<size_t>(3 - y) * 8 + x], inside ? 0x00332211u : 0u) << x << "," << y;
        }
    auto before = b->data;
    // The clip now holds columns 4 and 5, its right edge being exclusive. The rectangles below
    // miss it or are empty: the first ends just before column 4, the second starts at column 6,
    // and INT32_MAX plus its width would overflow an int32. The CRect fields carry width and
    // height here, not right and bottom edges.
    b->clipX1 = 4, b->clipX2 = 6;
    for (const CRect r : {CRect{0, 0, 4, 4}, CRect{6, 0, 2, 4}, CRect{-10, -10, 5, 5}, CRect{8, 4, 100, 100},
                          CRect{INT32_MAX, 0, INT32_MAX, 4}, CRect{0, 0, 0, 4}})
        b->fillRect(r.left, r.top, r.right, r.bottom, 0xFFFFFF);
    EXPECT_EQ(b->data, before);
    // Far larger than the bitmap, so the clip alone limits it: columns 4 and 5 are filled from row
    // 0 to row 3, and their neighbours 3 and 6 stay 0.
    b->fillRect(-100, -100, 1000, 1000, 0xFFFFFF);
    EXPECT_EQ(b->line(0)[3], 0u);
    EXPECT_EQ(b->line(0)[4], 0x00FFFFFFu);
    EXPECT_EQ(b->line(3)[5], 0x00FFFFFFu);
    EXPECT_EQ(b->line(3)[6], 0u);
}

TEST(TextSurface, SizesAreClampedAndASameSizeKeepsTheBitmap) {
    auto s = CTextSurface::initWidthWidth(0, 2000);
    EXPECT_EQ(s->width, 1);
    EXPECT_EQ(s->height, 1024);
    EXPECT_EQ(s->textBitmap->width, 1);
    EXPECT_EQ(s->textBitmap->height, 1024);
    EXPECT_EQ(s->rect.right, 1);
    EXPECT_EQ(s->rect.bottom, 1024);
    CBitmap* bitmap = s->textBitmap.get();
    EXPECT_FALSE(s->setSizeWithWidth(1, 1024));
    EXPECT_EQ(s->textBitmap.get(), bitmap);
    EXPECT_TRUE(s->setSizeWithWidth(50, 20));
    EXPECT_EQ(s->textBitmap->width, 50);
    EXPECT_EQ(s->rect.right, 1);  // kept as it was
}

// A text surface drawn by a headless renderer of either back end (true: ES 1).
class TextSurfaceDrawTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(GetParam(), 128, 64);
        if (!h->renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context of this kind can be created here");
        font.lfFaceName = u"Liberation Sans";
        font.lfHeight = 40;
        surface = CTextSurface::initWidthWidth(96, 48);
    }
    void frame() {
        // Black behind the text, then the surface at (16, 8): bitmap pixel (x, y) shows at (16 +
        // x, 8 + y), and 96 x 48 fits inside 128 x 64.
        h->renderer->clear(0, 0, 0);
        surface->draw(h->renderer.get(), 16, 8, 0, 0);
    }
    std::unique_ptr<HeadlessRenderer> h;
    CFontInfo font;
    std::unique_ptr<CTextSurface> surface;
};

TEST_P(TextSurfaceDrawTest, TheTextIsDrawnAgainAndSentOnlyOnAChange) {
    surface->setText(u"Hi", 0, 0xFFFFFF, &font);
    frame();
    surface->setText(u"Hi", 0, 0xFFFFFF, &font);
    frame();
    EXPECT_EQ(surface->uploads, 1);
    struct Change {
        const char* what;
        std::u16string text;
        int16_t flags;
        int32_t color;
        IFont* font;
    };
    // Equal in its fields but at another address: the cache goes by the font pointer, so the last
    // row below counts as a change.
    CFontInfo sameDescription = font;
    // Each row differs in one thing from the state the row before it left, so the order matters: a
    // row moved elsewhere could change two things or none.
    const Change changes[] = {
        {"the colour", u"Hi", 0, 0xFF0000, &font},
        {"the flags", u"Hi", 1, 0xFF0000, &font},
        {"the text", u"Ho", 1, 0xFF0000, &font},
        {"another font object of the same description", u"Ho", 1, 0xFF0000, &sameDescription},
    };
    int expected = 1;
    for (const Change& c : changes) {
        surface->setText(c.text, c.flags, c.color, c.font);
        surface->setText(c.text, c.flags, c.color, c.font);
        frame();
        frame();
        EXPECT_EQ(surface->uploads, ++expected) << c.what;
    }
    EXPECT_EQ(surface->prevText, u"Ho");
    EXPECT_EQ(surface->prevColor, 0xFF0000);
    EXPECT_EQ(surface->prevFlags, 1);
    EXPECT_EQ(surface->prevFont, &sameDescription);
}

TEST_P(TextSurfaceDrawTest, CoveredPixelsShowTheTextColourAndTheRestTheBackground) {
    surface->setText(u"H", 0, 0x33CC66, &font);
    frame();
    const CBitmap& b = *surface->textBitmap;
    int checkedFull = 0, checkedEmpty = 0;
    for (int y = 0; y < b.height; y++)
        for (int x = 0; x < b.width; x++) {
            // Rows are stored bottom up, hence the turned row index; the top byte is how far the
            // text covers the pixel.
            uint32_t alpha = b.data[static_cast<size_t>(b.height - 1 - y) * static_cast<size_t>(b.width) + x] >> 24;
            // Partly covered pixels are left out, as they show a blend with the background. The
            // text colour 0x33CC66 reads back as 0xFF66CC33, red in the lowest byte.
            if (alpha == 255 && checkedFull < 20) {
                expectPixelColour(*h, 16 + x, 8 + y, 0xFF66CC33u);
                checkedFull++;
            } else if (alpha == 0 && (x + y) % 37 == 0 && checkedEmpty < 20) {
                expectPixelColour(*h, 16 + x, 8 + y, 0xFF000000u);
                checkedEmpty++;
            }
        }
    // Both samples must be full, or the loop could have passed without comparing anything.
    EXPECT_EQ(checkedFull, 20);
    EXPECT_EQ(checkedEmpty, 20);
    // Outside the surface: the background.
    expectPixelColour(*h, 8, 4, 0xFF000000u);
}

TEST_P(TextSurfaceDrawTest, ManualDrawingComposesLinesAndSendsThemOnce) {
    // Both halves are drawn before the single upload, and the two frames after it must not add
    // another.
    surface->manualClear(0xFFFFFF);
    surface->manualDrawText(u"A", 0, CRect{0, 0, 48, 48}, 0xFFFFFF, &font);
    surface->manualDrawText(u"B", 0, CRect{48, 0, 96, 48}, 0xFFFFFF, &font);
    surface->manualUploadTexture();
    frame();
    frame();
    EXPECT_EQ(surface->uploads, 1);
    bool left = false, right = false;
    const CBitmap& b = *surface->textBitmap;
    for (int y = 0; y < b.height; y++)
        for (int x = 0; x < b.width; x++)
            if ((b.data[static_cast<size_t>(y) * b.width + x] >> 24) != 0) (x < 48 ? left : right) = true;
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, TextSurfaceDrawTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ES1" : "ES2"; });

}  // namespace
