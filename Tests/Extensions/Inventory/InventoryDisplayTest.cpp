// The inventory object's layout and drawing: the cells of its size, the pictures placed in their
// cells by the text alignment, the quantity thresholds, hidden items, sorting, the item texts, and
// on the headless ES 2 back end the cursor, the text, the scroll bar, the grid lines around a block
// and the drop highlight.
#include <gtest/gtest.h>

#include "CServices.h"
#include "CTextSurface.h"
#include "Display/RendererTestSupport.h"
#include "Extensions/Inventory/InventoryFixture.h"
#include "Support/LogCapture.h"
#include "Support/DrawingContext.h"

namespace invtest {
namespace invdisplay {

constexpr uint32_t GRID_RGB = 0x404040, CURSOR_RGB = 0xFFFF00, BAR_RGB = 0x808080;

// 0xAABBGGRR of a colour 0x00RRGGBB, as the pixel checks take it.
uint32_t abgr(uint32_t rgb) { return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

InvOptions listOf(gvdwriter::InventoryBlock b) {
    InvOptions o;
    o.inventories = {b};
    return o;
}

// Left and top of the active's box in the frame.
std::pair<int32_t, int32_t> corner(const CObject* o) { return {o->hoX - o->hoImgXSpot, o->hoY - o->hoImgYSpot}; }

TEST(InventoryDisplay, CellsOfTheObjectsSize) {
    const struct {
        int32_t width, height, columns, lines;
    } cases[] = {{100, 60, 3, 1}, {20, 20, 1, 1}, {64, 96, 2, 3}};
    for (const auto& c : cases) {
        gvdwriter::InventoryBlock b;
        b.width = c.width;
        b.height = c.height;
        InvFrame f(listOf(b));
        ASSERT_NE(f.inventory(), nullptr);
        EXPECT_EQ(f.inventory()->nColumns, c.columns);
        EXPECT_EQ(f.inventory()->nLines, c.lines);
    }
}

std::vector<uint8_t> cutBlock(size_t keep) {
    std::vector<uint8_t> b = gvdwriter::InventoryBlock{}.bytes(false);
    b.resize(keep);
    return b;
}

TEST(InventoryDisplay, BlocksThatDoNotFit) {
    using B = gvdwriter::InventoryBlock;
    B small;
    small.itemSx = -3;
    small.itemSy = 0;
    B huge;
    huge.type = 1;
    huge.width = huge.height = 0x7FFF;
    huge.itemSx = huge.itemSy = 1;
    B odd;
    odd.type = 7;
    const struct {
        const char* what;
        bool unicode;
        std::vector<uint8_t> block;
        int32_t type, columns, lines;
        size_t logLines;
        std::u16string display;
    } cases[] = {
        {"cells below 1 count as 1", false, small.bytes(false), 0, 100, 32, 0, u"%q"},
        {"a grid of too many cells shows a list", true, huge.bytes(true), 0, 0x7FFF, 0x7FFF, 1, u"%q"},
        {"a type neither list nor grid shows a list", false, odd.bytes(false), 0, 3, 1, 1, u"%q"},
        {"a block cut before its display string", false, cutBlock(110), 0, 3, 1, 1, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvOptions o;
        o.unicode = c.unicode;
        o.rawBlock = c.block;
        LogCapture log;
        InvFrame f(std::move(o));
        CRunInventory* inv = f.inventory();
        ASSERT_NE(inv, nullptr);
        EXPECT_EQ(inv->type, c.type);
        EXPECT_EQ(inv->nColumns, c.columns);
        EXPECT_EQ(inv->nLines, c.lines);
        EXPECT_EQ(log.lines.size(), c.logLines) << (log.lines.empty() ? "" : log.lines[0]);
        EXPECT_TRUE(inv->pGrid.empty());
        EXPECT_EQ(inv->pDisplayString, c.display);
        inv->addItem(u"Sword", 1);
        EXPECT_EQ(f.shown(), std::vector<std::u16string>{u"Sword"});
    }
}

TEST(InventoryDisplay, PicturesAreCentredInTheirCellsWithoutTextAndANewItemIsScrolledTo) {
    gvdwriter::InventoryBlock b;
    b.maximum = 1;  // no texts at all
    InvFrame f(listOf(b));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    for (const char16_t* n : {u"Sword", u"Shield", u"Potion"}) inv->addItem(n, 1);
    inv->displayRunObject(nullptr);
    EXPECT_EQ(corner(f.active(SWORD)), std::make_pair(10 + 8, 10 + 8));
    EXPECT_EQ(corner(f.active(SHIELD)), std::make_pair(10 + 32 + 8, 10 + 8));
    EXPECT_EQ(corner(f.active(POTION)), std::make_pair(10 + 64 + 8, 10 + 8));
    // A fourth item, past the page of three, moves the page to it.
    inv->addItem(u"Gem", 1);
    EXPECT_EQ(inv->position, 1);
    inv->bUpdateList = true;
    inv->displayRunObject(nullptr);
    EXPECT_TRUE(InvFrame::hidden(f.active(SWORD)));
    EXPECT_FALSE(InvFrame::hidden(f.active(GEM)));
    EXPECT_EQ(corner(f.active(GEM)), std::make_pair(10 + 64 + 8, 10 + 8));
}

TEST(InventoryDisplay, TheTextAlignmentPlacesThePicture) {
    using A = gvdwriter::InventoryBlock;
    // A 64 by 64 cell and a 16 by 16 picture.
    const struct {
        int32_t alignment;
        int32_t x;
        int vertical;  // 0 the text below, 8 above, 16 both centred
    } cases[] = {{0, 0, 0}, {A::RIGHT, 48, 0}, {A::HCENTER, 24, 0}, {A::TOP, 0, 8}, {A::VCENTER | A::RIGHT, 48, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        gvdwriter::InventoryBlock b;
        b.textAlignment = c.alignment;
        b.width = b.height = b.itemSx = b.itemSy = 64;
        InvFrame f(listOf(b));
        CRunInventory* inv = f.inventory();
        ASSERT_NE(inv, nullptr);
        inv->addItem(u"Sword", 3);
        inv->displayRunObject(nullptr);
        const int32_t e = inv->textHeight(u"3");
        ASSERT_GT(e, 0);
        const int32_t y = c.vertical == 16 ? 24 : c.vertical == 8 ? 32 - (16 + e + 8) / 2 + e + 8 : 32 - (e + 16 + 8) / 2;
        EXPECT_EQ(corner(f.active(SWORD)), std::make_pair(10 + c.x, 10 + y));
    }
}

TEST(InventoryDisplay, ItemTexts) {
    const struct {
        const char16_t* display;
        int32_t quantity, maximum;
        std::optional<std::u16string> text;
    } cases[] = {{u"x%q/%m", 3, 10, u"x3/10"}, {u"plain", 3, 10, std::nullopt}, {u"of %m", 3, 10, u"of 10"},
                 {u"%q%q", 2, 5, u"2%q"},       {u"%m%q", 1, 7, u"71"},          {u"", 1, 1, std::nullopt}};
    for (const auto& c : cases) {
        CInventoryItem item(0, u"A", c.quantity, c.maximum, c.display);
        EXPECT_EQ(CRunInventory::itemText(item), c.text) << textToUtf8(c.display);
    }
}

TEST(InventoryDisplay, TheQuantityShownAndTheVisibleFlag) {
    gvdwriter::InventoryBlock b;
    b.showQuantity = 2;
    InvFrame f(listOf(b));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Sword", 1);
    inv->addItem(u"Shield", 2);
    EXPECT_EQ(f.shown(), std::vector<std::u16string>{u"Shield"});
    EXPECT_TRUE(InvFrame::hidden(f.active(SWORD)));
    inv->addItem(u"Sword", 1);
    EXPECT_EQ(f.shown(), (std::vector<std::u16string>{u"Sword", u"Shield"}));
    inv->displayRunObject(nullptr);
    EXPECT_FALSE(InvFrame::hidden(f.active(SWORD)));
    // A hidden item's picture is hidden; shown again it comes back.
    f.model().SetFlags(0, u"Shield", -2, 0);
    inv->UpdateDisplayList();
    EXPECT_EQ(f.shown(), std::vector<std::u16string>{u"Sword"});
    EXPECT_TRUE(InvFrame::hidden(f.active(SHIELD)));
    // An item without an active in the frame is not shown.
    inv->addItem(u"Unpictured", 5);
    EXPECT_EQ(f.shown(), std::vector<std::u16string>{u"Sword"});
}

TEST(InventoryDisplay, SortingByNameFromThreeShownItems) {
    gvdwriter::InventoryBlock b;
    b.flags |= gvdwriter::InventoryBlock::SORT;
    InvFrame f(listOf(b));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Sword", 1);
    inv->addItem(u"Potion", 1);
    EXPECT_EQ(f.shown(), (std::vector<std::u16string>{u"Sword", u"Potion"}));
    inv->addItem(u"Gem", 1);
    EXPECT_EQ(f.shown(), (std::vector<std::u16string>{u"Gem", u"Potion", u"Sword"}));
    EXPECT_EQ(inv->objectList[0], f.active(GEM)->fixedValue());
    EXPECT_EQ(inv->objectList[2], f.active(SWORD)->fixedValue());
}

TEST(InventoryDisplay, TheGridPlacesABlockAtItsCentreLessItsCellCount) {
    gvdwriter::InventoryBlock b;
    b.type = 1;
    b.width = 96;
    b.height = 64;
    InvFrame f(listOf(b));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Bow", 1);
    inv->addItem(u"Sword", 1);
    inv->displayRunObject(nullptr);
    // The bow's block is 96 by 32: its centre (48, 16) less 3 cells and half its size.
    EXPECT_EQ(corner(f.active(BOW)), std::make_pair(10 + 48 - 3 - 35, 10 + 16 - 1 - 10));
    EXPECT_EQ(corner(f.active(SWORD)), std::make_pair(10 + 16 - 1 - 8, 10 + 32 + 16 - 1 - 8));
}

TEST(InventoryDisplay, AResizeKeepsColumnsLinesAndTheTextSurface) {
    InvFrame f;
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    CFontInfo font;
    font.lfHeight = 20;
    CRect r{0, 0, 300, 200};
    inv->setRunObjectFont(&font, &r);
    EXPECT_EQ(inv->ho->hoImgWidth, 300);
    EXPECT_EQ(inv->ho->hoImgHeight, 200);
    EXPECT_EQ(inv->nColumns, 3);
    EXPECT_EQ(inv->nLines, 1);
    EXPECT_EQ(inv->textSurface->width, 100);
    EXPECT_EQ(inv->getRunObjectFont()->lfHeight, 20);
}

// ---------------------------------------------------------------------------------------------
// Pixels

class InventoryPixels : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(false, 256, 256);
        if (!h->renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    }
    void draw(CRunInventory* inv) {
        h->renderer->clear(0, 0, 0);
        inv->displayRunObject(h->renderer.get());
    }
    // Whether a pixel of the rectangle is not black.
    bool anyLit(int x0, int y0, int x1, int y1) {
        h->renderer->flush();
        std::vector<uint8_t> p = platform::readPixelsRGBA(x0, y0, x1 - x0, y1 - y0, h->renderer->currentHeight);
        for (size_t i = 0; i + 3 < p.size(); i += 4)
            if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 0) return true;
        return false;
    }
    std::unique_ptr<HeadlessRenderer> h;
};

// Two cells of 64 by 64 whose texts are drawn from a quantity of 3.
gvdwriter::InventoryBlock twoTextCells() {
    gvdwriter::InventoryBlock b;
    b.displayQuantity = 3;
    b.width = 128;
    b.height = 64;
    b.itemSx = 64;
    b.itemSy = 64;
    return b;
}

TEST_F(InventoryPixels, TheCursorOutlineAndTheTextFromItsThreshold) {
    gvdwriter::InventoryBlock b = twoTextCells();
    b.flags |= gvdwriter::InventoryBlock::CURSOR | gvdwriter::InventoryBlock::FORCECURSOR;
    InvFrame f(listOf(b));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Sword", 3);
    inv->addItem(u"Shield", 2);
    draw(inv);
    // The outline of the first cell, 63 by 63, in the cursor's colour; its inside untouched.
    expectPixelColour(*h, 10, 10, abgr(CURSOR_RGB));
    expectPixelColour(*h, 10 + 62, 10 + 5, abgr(CURSOR_RGB));
    expectPixelColour(*h, 10 + 5, 10 + 62, abgr(CURSOR_RGB));
    expectPixelColour(*h, 10 + 63, 10 + 5, 0xFF000000);
    EXPECT_EQ(inv->pNameHilighted, std::optional<std::u16string>(u"Sword"));
    // The texts start 8 pixels right of the 16-pixel pictures: drawn for 3, not for 2.
    EXPECT_TRUE(anyLit(10 + 24, 10 + 16, 10 + 62, 10 + 62));
    EXPECT_FALSE(anyLit(10 + 64 + 24, 10 + 1, 10 + 127, 10 + 63));
}

// The last text goes from the screen when no item has one any more: its display string loses
// its "%q", or its quantity falls below the threshold.
TEST_F(InventoryPixels, TheLastTextIsClearedWhenNoItemHasOne) {
    const struct {
        const char* what;
        void (*change)(CRunInventory*);
    } cases[] = {
        {"the display string", [](CRunInventory* inv) { inv->list()->SetDisplayString(0, u"Sword", u"none"); }},
        {"the quantity", [](CRunInventory* inv) { inv->delItem(u"Sword", 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvFrame f(listOf(twoTextCells()));
        CRunInventory* inv = f.inventory();
        ASSERT_NE(inv, nullptr);
        inv->addItem(u"Sword", 3);
        draw(inv);
        ASSERT_TRUE(anyLit(10 + 24, 10 + 16, 10 + 62, 10 + 62));
        c.change(inv);
        inv->UpdateDisplayList();
        ASSERT_EQ(f.shown(), std::vector<std::u16string>{u"Sword"});
        draw(inv);
        EXPECT_FALSE(anyLit(10 + 24, 10 + 1, 10 + 127, 10 + 63));
    }
}

TEST_F(InventoryPixels, TheScrollBarShowsTheVisiblePart) {
    gvdwriter::InventoryBlock b;
    b.flags = gvdwriter::InventoryBlock::MOUSE | gvdwriter::InventoryBlock::VSCROLL;
    b.width = 32;
    b.height = 128;
    b.maximum = 1;
    InvFrame f(listOf(b));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    for (int oi = SWORD; oi <= ROPE; oi++) inv->addItem(typeNameOf(oi), 1);
    inv->position = 6;
    inv->slider->SetPosition(6, 4, 10);
    draw(inv);
    // The bar is 8 wide at the right edge: its frame, and the slider over the last 4 of 10.
    expectPixelColour(*h, 10 + 24, 10 + 2, abgr(BAR_RGB));
    expectPixelColour(*h, 10 + 27, 10 + 20, 0xFF000000);
    expectPixelColour(*h, 10 + 27, 10 + 128 * 6 / 10 + 4, abgr(BAR_RGB));
    expectPixelColour(*h, 10 + 20, 10 + 100, 0xFF000000);
}

TEST_F(InventoryPixels, GridLinesGoAroundTheBlockAndTheDropIsFilled) {
    gvdwriter::InventoryBlock b;
    b.type = 1;
    b.width = 96;
    b.height = 64;
    b.flags = gvdwriter::InventoryBlock::MOUSE | gvdwriter::InventoryBlock::DISPLAYGRID;
    InvFrame f(listOf(b));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Bow", 1);  // 70 wide: 3 columns
    const int32_t bow = f.active(BOW)->fixedValue();
    EXPECT_EQ(inv->pGrid, (std::vector<int32_t>{bow, bow, bow, 0, 0, 0}));
    draw(inv);
    expectPixelColour(*h, 10, 10 + 10, abgr(GRID_RGB));
    expectPixelColour(*h, 10 + 95, 10 + 10, abgr(GRID_RGB));
    expectPixelColour(*h, 10 + 31, 10 + 10, 0xFF000000);  // no line inside the block
    expectPixelColour(*h, 10 + 32, 10 + 10, 0xFF000000);
    expectPixelColour(*h, 10 + 31, 10 + 40, abgr(GRID_RGB));  // the cells below have theirs
    // The drop highlight fills its one cell, once.
    ASSERT_TRUE(inv->GridCanAdd(u"Sword", 1, 1, true));
    draw(inv);
    expectPixelColour(*h, 10 + 40, 10 + 40, abgr(CURSOR_RGB));
    expectPixelColour(*h, 10 + 70, 10 + 40, 0xFF000000);
    draw(inv);
    expectPixelColour(*h, 10 + 40, 10 + 40, 0xFF000000);
}

}  // namespace invdisplay
}  // namespace invtest
