// The boxes' drawing read back from the headless renderer on both back ends: fills, the 3DFACE
// rule, a button's borders in each pointer state, the three image placements and the 2-pixel move,
// the text in its colours and the text cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "Boxes/BoxColors.h"
#include "CTextSurface.h"
#include "Display/RendererTestSupport.h"
#include "Extensions/Boxes/BoxFixture.h"
#include "Support/DrawingContext.h"

namespace boxtest {
namespace drawtest {

// Checks what a box paints by setting its fields directly, drawing it into an offscreen target and
// comparing single pixels or pixel counts. The BoxDraw tests take a frameless box from looseBox()
// and pass it through draw(), which clears the target to black before calling DisplayObject. Black
// therefore means that nothing was painted there, except in the text colour test, which puts a
// fill behind the text so that black letters can be told from an empty target. The last test
// instead takes a box from a played frame and lets it work out its own rectangle.
constexpr uint32_t RED = 0xFF0000FF, GREEN = 0xFF00FF00, BLUE = 0xFFFF0000, WHITE = 0xFFFFFFFF, BLACK = 0xFF000000;
// Colours as the box's fields take them: 0x80 in the top byte, then red, green, blue. The
// constants above are pixels as read back, 0xAABBGGRR, so the byte order is reversed: a fill of
// 0x80204060 is read back as 0xFF604020. A small value without the 0x80, such as 13, is looked up
// in the palette instead.
constexpr uint32_t RGB_RED = 0x80FF0000, RGB_WHITE = 0x80FFFFFF, RGB_BLUE = 0x800000FF;
constexpr uint32_t BUTTON = CRunJxBox::FLAG_BUTTON, TOGGLE = CRunJxBox::FLAG_TOGGLE, PRESSED = CRunJxBox::FLAG_PRESSED,
                   OVER = CRunJxBox::FLAG_OVER, CHECKED = CRunJxBox::FLAG_CHECKED, DOWN_IMAGE = CRunJxBox::FLAG_DOWN_IMAGE,
                   TOP_LEFT = CRunJxBox::FLAG_IMAGE_TOPLEFT, CENTER = CRunJxBox::FLAG_IMAGE_CENTER,
                   TILE = CRunJxBox::FLAG_IMAGE_TILE;

// A box of either kind outside any frame, its fields set by the case.
template <typename Box>
std::unique_ptr<Box> looseBox() {
    auto b = std::make_unique<Box>();
    // No file and no creation record are passed, so a case has to set each field it depends on.
    b->createRunObject(nullptr, nullptr, 0);
    // With the fill and both borders off, the only paint in the picture is what the case turns on.
    b->rData.fillColor = b->rData.borderColor1 = b->rData.borderColor2 = jxbox::NO_COLOR;
    return b;
}

// The parameter picks the back end: false is ES2 and true is ES1, as the suite's name generator at
// the end spells out.
class BoxDraw : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(GetParam(), 64, 64);
        if (!h->renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context of this kind can be created here");
    }
    // The rectangle's right and bottom are exclusive: the default covers x 8 to 47 and y 8 to 31,
    // which is 40 by 24 pixels. Clearing on each call lets a test draw several times without an
    // earlier picture showing through.
    void draw(CRunJxBox& b, CRect r = {8, 8, 48, 32}) {
        h->renderer->clear(0, 0, 0);
        b.DisplayObject(h->renderer.get(), r, b.wFont);
    }
    std::unique_ptr<HeadlessRenderer> h;
    // Left half red, right half green.
    TestTexture halves{8, 8, [](int x, int) { return x < 4 ? RED : GREEN; }};
    TestTexture green{8, 8, [](int, int) { return GREEN; }};
};

// The same fill value can give different pixels by flag and kind: SYS_3DFACE turns from F0F0F0 to
// E3E3E3 on a checked box A, but stays F0F0F0 on box B.
TEST_P(BoxDraw, FillsInRgbPaletteOrNone) {
    struct Case {
        uint32_t fill, flags;
        bool plain;
        uint32_t seen;
    } cases[] = {
        {RGB_RED, 0, false, RED},
        {13, 0, false, 0xFFFF9933},              // HIGHLIGHT
        {jxbox::NO_COLOR, 0, false, BLACK},
        {99, 0, false, BLACK},                    // past the palette
        {jxbox::SYS_3DFACE, 0, false, 0xFFF0F0F0},
        {jxbox::SYS_3DFACE, CHECKED, false, 0xFFE3E3E3},
        {jxbox::SYS_3DFACE, CHECKED | BUTTON, true, 0xFFF0F0F0},  // box B has no 3DFACE rule
    };
    for (const Case& c : cases) {
        std::unique_ptr<CRunJxBox> b;
        if (c.plain) b = looseBox<CRunJxBoxB>(); else b = looseBox<CRunJxBoxA>();
        b->rData.fillColor = c.fill;
        b->rData.dwFlags = c.flags;
        draw(*b);
        SCOPED_TRACE(testing::Message() << std::hex << c.fill << " " << c.flags);
        // One pixel well inside the box, then the two just outside its opposite corners: (7, 7)
        // lies before the first pixel (8, 8), and (48, 32) after the last one (47, 31).
        expectPixelColour(*h, 20, 20, c.seen);
        expectPixelColour(*h, 7, 7, BLACK);
        expectPixelColour(*h, 48, 32, BLACK);
    }
}

// On box A the borders depend on the button's state, and a pushed look swaps the two colours; box
// B draws them as set whatever its state.
TEST_P(BoxDraw, ButtonBordersByPointerState) {
    // c1 white on the top and left, c2 blue on the bottom and right; none is 0 (no border).
    struct Case {
        uint32_t flags;
        bool plain;
        uint32_t topLeft, bottomRight;
    } cases[] = {
        {0, false, WHITE, BLUE},                         // not a button: always drawn
        {BUTTON, false, BLACK, BLACK},                   // idle
        {BUTTON | OVER, false, WHITE, BLUE},             // under the pointer
        {BUTTON | PRESSED, false, BLUE, WHITE},          // pushed: sides exchanged
        {BUTTON | TOGGLE | CHECKED, false, BLUE, WHITE},
        {BUTTON | CRunJxBox::FLAG_BORDERS, false, WHITE, BLUE},
        {BUTTON | TOGGLE | DOWN_IMAGE | CHECKED, false, WHITE, BLUE},  // down-only image: not pushed
        {BUTTON | PRESSED, true, WHITE, BLUE},           // box B: as set
        {BUTTON, true, WHITE, BLUE},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CRunJxBox> b;
        if (c.plain) b = looseBox<CRunJxBoxB>(); else b = looseBox<CRunJxBoxA>();
        b->rData.borderColor1 = RGB_WHITE;
        b->rData.borderColor2 = RGB_BLUE;
        b->rData.dwFlags = c.flags;
        draw(*b);
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << (c.plain ? " B" : " A"));
        // The corner pixels (8, 8) and (47, 31) each belong to two sides of one colour, so a
        // second point on the left side and one on the bottom side show that the border runs along
        // the edge.
        expectPixelColour(*h, 8, 8, c.topLeft);
        expectPixelColour(*h, 8, 20, c.topLeft);
        expectPixelColour(*h, 47, 31, c.bottomRight);
        expectPixelColour(*h, 30, 31, c.bottomRight);
        // No fill is set, so the inside must stay black: the borders may not spill inwards.
        expectPixelColour(*h, 20, 20, BLACK);
    }
}

// The image is 8 by 8. Centred in the 40 by 24 box it starts at x 8 + (40 - 8) / 2 = 24 and y 8 +
// (24 - 8) / 2 = 16, and so ends at (31, 23). A pushed box A adds 2 to both, so the top-left image
// covers 10 to 17. In the box 2 wide, that move puts the image's start at x 10, the exclusive
// right edge, and nothing is left to draw.
TEST_P(BoxDraw, ImagePlacementsAndThePushedMove) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool plain;
        CRect box;
        // Points that must show the image, and points that must not; the black ones sit mostly
        // right beside the image's edge, so a shift of one pixel is caught.
        std::vector<std::pair<int, int>> green, black;
    } cases[] = {
        {"top-left", TOP_LEFT, false, {8, 8, 48, 32}, {{8, 8}, {15, 15}}, {{16, 8}, {8, 16}}},
        {"pushed top-left", TOP_LEFT | BUTTON | PRESSED, false, {8, 8, 48, 32}, {{10, 10}, {17, 17}}, {{9, 9}, {18, 10}}},
        {"box B never moves", TOP_LEFT | BUTTON | PRESSED, true, {8, 8, 48, 32}, {{8, 8}, {15, 15}}, {{16, 16}}},
        {"centred", CENTER, false, {8, 8, 48, 32}, {{24, 16}, {31, 23}}, {{23, 16}, {24, 15}, {32, 23}}},
        {"down-only, idle", TOP_LEFT | BUTTON | TOGGLE | DOWN_IMAGE, false, {8, 8, 48, 32}, {}, {{8, 8}, {12, 12}}},
        {"down-only, checked: not moved", TOP_LEFT | BUTTON | TOGGLE | DOWN_IMAGE | CHECKED, false, {8, 8, 48, 32},
         {{8, 8}, {15, 15}}, {{16, 16}}},
        {"no placement bit", 0, false, {8, 8, 48, 32}, {}, {{8, 8}}},
        {"hidden", TOP_LEFT | CRunJxBox::FLAG_IMAGE_HIDDEN, false, {8, 8, 48, 32}, {}, {{8, 8}}},
        {"2 wide, clipped", TOP_LEFT, false, {8, 8, 10, 32}, {{8, 8}, {9, 15}}, {{10, 8}}},
        {"2 wide, pushed: no area", TOP_LEFT | CHECKED, false, {8, 8, 10, 32}, {}, {{8, 8}, {9, 12}, {10, 10}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CRunJxBox> b;
        if (c.plain) b = looseBox<CRunJxBoxB>(); else b = looseBox<CRunJxBoxA>();
        // The texture belongs to the fixture; the box is only pointed at it for this case.
        b->rData.wImage = &green;
        b->rData.dwFlags = c.flags;
        draw(*b, c.box);
        SCOPED_TRACE(c.name);
        for (auto [x, y] : c.green) expectPixelColour(*h, x, y, GREEN);
        for (auto [x, y] : c.black) expectPixelColour(*h, x, y, BLACK);
    }
}

// Two-coloured tiles make the phase of the pattern visible: with a plain image, a tile that
// started in the wrong column could not be told from a right one.
TEST_P(BoxDraw, RepeatedImageEndsInPartialTilesAtTheBoxEdge) {
    auto b = looseBox<CRunJxBoxA>();
    b->rData.wImage = &halves;
    b->rData.dwFlags = TILE;
    // 20 by 12: tiles start at x 8, 16 and 24 (cut after 4 columns) and y 8 and 16 (cut after 4 rows).
    draw(*b, {8, 8, 28, 20});
    // Rows 8 and 15 are the first and last of the full tile row, 16 and 19 those of the cut one.
    // In the third column of tiles only x 24 to 27 fit, which is just the red half, so no green
    // may appear there.
    for (int y : {8, 15, 16, 19}) {
        expectPixelColour(*h, 8, y, RED);
        expectPixelColour(*h, 12, y, GREEN);
        expectPixelColour(*h, 16, y, RED);
        expectPixelColour(*h, 20, y, GREEN);
        expectPixelColour(*h, 24, y, RED);
        expectPixelColour(*h, 27, y, RED);
        expectPixelColour(*h, 28, y, BLACK);
    }
    expectPixelColour(*h, 12, 20, BLACK);
    // Pushed: the same tiles from (10, 10), inside the box.
    b->rData.dwFlags = TILE | CHECKED;
    // Moved by 2, the tiles start at x 10, 18 and 26 and at y 10 and 18, still cut at 28 and 20.
    // Thus (14, 10) is the green half of the first tile, (26, 19) the start of the third, and the
    // strip at x 9 stays bare.
    draw(*b, {8, 8, 28, 20});
    expectPixelColour(*h, 9, 12, BLACK);
    expectPixelColour(*h, 10, 10, RED);
    expectPixelColour(*h, 14, 10, GREEN);
    expectPixelColour(*h, 26, 19, RED);
    expectPixelColour(*h, 28, 12, BLACK);
    // An image of no width is not repeated.
    TestTexture empty(0, 8, [](int, int) { return GREEN; });
    // With a width of 0 the step from tile to tile would also be 0 and could never cross the box,
    // so the drawing has to leave such an image out.
    b->rData.wImage = &empty;
    draw(*b, {8, 8, 28, 20});
    expectPixelColour(*h, 12, 12, BLACK);
}

// Fill, border, image and text are all switched on, so whichever of them ignored the size would
// leave a mark.
TEST_P(BoxDraw, SizesOfZeroOrBelowDrawNothing) {
    auto b = looseBox<CRunJxBoxA>();
    b->rData.fillColor = RGB_RED;
    b->rData.borderColor1 = RGB_WHITE;
    b->rData.wImage = &green;
    b->rData.dwFlags = TOP_LEFT;
    b->pText = u"W";
    // No width, no height, and a rectangle turned inside out with a size of -20 each way. The
    // points (15, 15) and (25, 25) would be painted if the last one had its corners swapped into
    // 10 to 30.
    for (CRect r : {CRect{20, 20, 20, 40}, CRect{20, 20, 40, 20}, CRect{30, 30, 10, 10}}) {
        draw(*b, r);
        for (auto [x, y] : {std::pair{20, 20}, std::pair{15, 15}, std::pair{25, 25}, std::pair{10, 10}})
            expectPixelColour(*h, x, y, BLACK);
    }
}

// Counts of the pixels of a rectangle of the target equal to each colour (0xAABBGGRR).
std::map<uint32_t, int> colours(HeadlessRenderer& h, int x, int y, int w, int ht) {
    // Pending drawing has to reach the target before its pixels are read.
    h.renderer->flush();
    std::vector<uint8_t> p = platform::readPixelsRGBA(x, y, w, ht, h.renderer->currentHeight);
    std::map<uint32_t, int> out;
    // Alpha is forced to 0xFF, so the keys match the colour constants whatever alpha the target
    // holds.
    for (size_t i = 0; i + 3 < p.size(); i += 4) out[0xFF000000u | p[i] | (p[i + 1] << 8) | (p[i + 2] << 16)]++;
    return out;
}

// Disabled text is drawn twice, so both white and the shadow colour must turn up and the text's
// own colour must not. The link colour replaces the text colour only on a box A with the hyperlink
// flag that is under the pointer or pressed.
TEST_P(BoxDraw, TextColoursDisabledTwiceAndHyperlink) {
    constexpr uint32_t SHADOW = 0xFFA0A0A0;
    struct Case {
        const char* name;
        uint32_t flags, textColor, link;
        bool plain;
        std::vector<uint32_t> present, absent;
    } cases[] = {
        {"enabled", 0, RGB_RED, RGB_BLUE, false, {RED}, {SHADOW, BLUE}},
        {"palette text", 0, 13, RGB_BLUE, false, {0xFFFF9933}, {RED}},
        {"disabled: white shifted, then shadow", CRunJxBox::FLAG_DISABLED, RGB_RED, RGB_BLUE, false, {WHITE, SHADOW}, {RED}},
        {"disabled box B", CRunJxBox::FLAG_DISABLED, RGB_RED, RGB_BLUE, true, {WHITE, SHADOW}, {RED}},
        {"hyperlink idle", CRunJxBox::FLAG_HYPERLINK, RGB_RED, RGB_BLUE, false, {RED}, {BLUE}},
        {"hyperlink under the pointer", CRunJxBox::FLAG_HYPERLINK | OVER, RGB_RED, RGB_BLUE, false, {BLUE}, {RED}},
        {"hyperlink pressed, no colour: black", CRunJxBox::FLAG_HYPERLINK | PRESSED, RGB_RED, jxbox::NO_COLOR, false, {},
         {RED, BLUE}},
        {"box B never uses the link colour", CRunJxBox::FLAG_HYPERLINK | OVER, RGB_RED, RGB_BLUE, true, {RED}, {BLUE}},
        {"no text colour", 0, jxbox::NO_COLOR, RGB_BLUE, false, {}, {RED, BLUE, SHADOW}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CRunJxBox> b;
        if (c.plain) b = looseBox<CRunJxBoxB>(); else b = looseBox<CRunJxBoxA>();
        b->rData.fillColor = 0x80000000 | 0x204060;  // neither black nor a text colour
        b->rData.dwFlags = c.flags;
        b->rData.textColor = c.textColor;
        b->rData1.dwUnderlinedColor = c.link;
        // Large bold letters have strokes thick enough to hold fully covered pixels; the counts
        // below want the exact colour, which a blended edge pixel does not have.
        b->wFont.lfHeight = 20;
        b->wFont.lfWeight = 700;
        b->pText = u"WMW";
        b->updated = true;
        draw(*b);
        SCOPED_TRACE(c.name);
        // Exactly the box's own area for draw()'s default rectangle, so the cleared target around
        // it adds no black to the counts.
        std::map<uint32_t, int> seen = colours(*h, 8, 8, 40, 24);
        // Looking up a colour that was not seen inserts it with a count of 0, so a missing colour
        // needs no check of its own.
        for (uint32_t col : c.present) EXPECT_GT(seen[col], 0) << std::hex << col;
        for (uint32_t col : c.absent) EXPECT_EQ(seen[col], 0) << std::hex << col;
        // The extra check is chosen by the word "black" in the case's name, so renaming that case
        // would silently drop it. The fill covers the whole area, so the black pixels can only be
        // text.
        if (std::string(c.name).find("black") != std::string::npos) {
            EXPECT_GT(seen[BLACK], 0);
        }
        EXPECT_GT(seen[0xFF604020], 0);  // the fill shows around the text
    }
}

// The columns and rows of the target that hold a pixel other than black, within a rectangle.
struct Extent {
    // Starts out inverted, so the first inked pixel sets all four sides; if none is found, right
    // and bottom stay at -1. The sides are inclusive.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Extent inkedExtent(HeadlessRenderer& h, int x, int y, int w, int ht) {
    h.renderer->flush();
    std::vector<uint8_t> p = platform::readPixelsRGBA(x, y, w, ht, h.renderer->currentHeight);
    Extent e;
    for (int row = 0; row < ht; row++)
        for (int col = 0; col < w; col++) {
            const uint8_t* q = &p[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)) * 4];
            // Only the colour bytes count; alpha is ignored, as a cleared pixel may have it set.
            if ((q[0] | q[1] | q[2]) == 0) continue;
            e.left = std::min(e.left, x + col), e.right = std::max(e.right, x + col);
            e.top = std::min(e.top, y + row), e.bottom = std::max(e.bottom, y + row);
        }
    return e;
}

// The box covers x 2 to 61 and y 2 to 41. A left margin of 12 puts the text at 14 or later, and a
// right margin of 6 ends it at 61 - 6 = 55 or earlier. The pushed button adds 2 to the first
// case's limits: 16 and 13. Limits and not exact places are checked, since the letters' own
// spacing depends on the font.
TEST_P(BoxDraw, MarginsAndAlignmentPlaceTheText) {
    // A box of 60 by 40 at (2, 2) with a short text in red.
    struct Case {
        const char* name;
        uint32_t flags;
        int16_t left, top, right, bottom;
        std::function<void(const Extent&)> check;
    } cases[] = {
        {"left and top margins", 0, 12, 9, 0, 0, [](const Extent& e) { EXPECT_GE(e.left, 14); EXPECT_GE(e.top, 11); EXPECT_LT(e.left, 20); }},
        {"right aligned", CRunJxBox::FLAG_RIGHT, 0, 0, 6, 0, [](const Extent& e) { EXPECT_LE(e.right, 2 + 59 - 6); EXPECT_GT(e.right, 48); EXPECT_GT(e.left, 20); }},
        {"centred", CRunJxBox::FLAG_HCENTER | CRunJxBox::FLAG_VCENTER, 0, 0, 0, 0, [](const Extent& e) {
             // The middle of x 2 to 61 is 31.5, written as 2 + 29.5. The vertical tolerance is
             // wider, because the inked part of a capital letter need not sit in the middle of its
             // line.
             EXPECT_NEAR((e.left + e.right) / 2.0, 2 + 29.5, 3.0);
             EXPECT_NEAR((e.top + e.bottom) / 2.0, 2 + 19.5, 4.0);
         }},
        {"bottom with a margin", CRunJxBox::FLAG_BOTTOM, 0, 0, 0, 5, [](const Extent& e) { EXPECT_LE(e.bottom, 2 + 39 - 5); EXPECT_GT(e.top, 15); }},
        {"pushed button moves by 2", CRunJxBox::FLAG_BUTTON | PRESSED, 12, 9, 0, 0, [](const Extent& e) { EXPECT_GE(e.left, 16); EXPECT_GE(e.top, 13); }},
    };
    for (const Case& c : cases) {
        auto b = looseBox<CRunJxBoxA>();
        b->rData.dwFlags = c.flags;
        b->rData.textColor = RGB_RED;
        b->rData.textMarginLeft = c.left, b->rData.textMarginTop = c.top;
        b->rData.textMarginRight = c.right, b->rData.textMarginBottom = c.bottom;
        b->wFont.lfHeight = 16;
        b->pText = u"HH";
        draw(*b, {2, 2, 62, 42});
        SCOPED_TRACE(c.name);
        // The whole target is searched and not just the box, so text that strays outside the box
        // shifts the extent too.
        const Extent e = inkedExtent(*h, 0, 0, 64, 64);
        // An empty extent has right and bottom at -1, which would satisfy the upper limits of the
        // right and bottom cases.
        ASSERT_GE(e.right, 0) << "no text drawn";
        c.check(e);
    }
}

// The surface's upload count tells whether the text was made again: drawing clears the box's mark,
// and later draws reuse the surface until the mark is set or the size changes.
TEST_P(BoxDraw, TextIsDrawnAnewOnlyWhenMarkedOrResized) {
    auto b = looseBox<CRunJxBoxA>();
    b->rData.textColor = RGB_RED;
    b->wFont.lfHeight = 20;
    b->pText = u"WMW";
    draw(*b);
    ASSERT_NE(b->textSurface, nullptr);
    EXPECT_EQ(b->textSurface->uploads, 1);
    EXPECT_FALSE(b->updated);
    draw(*b);
    draw(*b);
    EXPECT_EQ(b->textSurface->uploads, 1);
    b->updated = true;
    draw(*b);
    EXPECT_EQ(b->textSurface->uploads, 2);
    draw(*b, {8, 8, 40, 32});  // resized
    EXPECT_EQ(b->textSurface->uploads, 3);
    // 32 by 24, the same size as in the draw before, so the surface is kept although the place is
    // new.
    draw(*b, {10, 10, 42, 34});  // moved only
    EXPECT_EQ(b->textSurface->uploads, 3);
    // The text colour's service marks the text.
    b->setRunObjectTextColor(0x00FF00);
    draw(*b, {10, 10, 42, 34});
    EXPECT_EQ(b->textSurface->uploads, 4);
    // The service stores the plain value it is given with the 0x80 byte added, the form the
    // drawing takes as RGB.
    EXPECT_EQ(b->rData.textColor, 0x8000FF00u);
    EXPECT_GT(colours(*h, 10, 10, 32, 24)[GREEN], 0);
}

INSTANTIATE_TEST_SUITE_P(Box, BoxDraw, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ES1" : "ES2"; });

// Here displayRunObject() gets no rectangle, so it has to come from the object's position and
// size: 20 by 10 at (100, 50) covers x 100 to 119 and y 50 to 59.
TEST(BoxDrawInFrame, BoxBIsDrawnAtItsFramePositionLessTheWindow) {
    HeadlessRenderer h(false, 160, 120);
    if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    gvdwriter::BoxBlock block;
    block.width = 20, block.height = 10;
    block.fillColor = RGB_RED;
    BoxFrame f({{1, block, true}}, {{1, 100, 50}});
    ASSERT_NE(f.box(0), nullptr);
    h.renderer->clear(0, 0, 0);
    f.box(0)->displayRunObject(h.renderer.get());
    expectPixelColour(h, 100, 50, RED);
    expectPixelColour(h, 119, 59, RED);
    expectPixelColour(h, 99, 50, BLACK);
    expectPixelColour(h, 120, 59, BLACK);
}

}  // namespace
}  // namespace boxtest
