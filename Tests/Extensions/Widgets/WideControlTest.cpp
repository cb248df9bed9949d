// Controls wider than one text surface: a field's text and a picker's rows and band are drawn over
// the whole frame, not cut where the first surface ends; and only the surfaces the window shows
// are made, as they come into view, so a control far larger than the window holds what the window
// shows of it.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "CBitmap.h"
#include "CControlLayer.h"
#include "CFontInfo.h"
#include "Display/RendererTestSupport.h"
#include "Support/DrawingContext.h"
#include "Widgets/CPickerControl.h"
#include "Widgets/CTextEditControl.h"
#include "Widgets/NativeControlDrawing.h"

namespace {

constexpr int WIDE = 1380, HIGH = 120;

struct Rows : IPickerSource {
    int32_t pickerRowCount() const override { return 3; }
    std::u16string pickerRowTitle(int32_t row) const override { return u"Row " + std::u16string(1, char16_t(u'0' + row)); }
    void pickerPicked(int32_t) override {}
};

// Whether a pixel of the row between the columns is dark (text drawn in black on white).
bool darkBetween(HeadlessRenderer& h, int from, int to, int y) {
    for (int x = from; x < to; x++) {
        const std::vector<uint8_t> p = h.pixel(x, y);
        if (p.size() == 4 && p[0] < 128 && p[1] < 128 && p[2] < 128) return true;
    }
    return false;
}

TEST(WideControls, AFieldAndAPickerAreDrawnOverTheirWholeWidth) {
    for (bool es1 : {false, true}) {
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        HeadlessRenderer h(es1, WIDE + 20, HIGH);
        if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
        ASSERT_GT(WIDE, CBitmap::MAX_SIZE + 300);
        CFontInfo font;
        font.lfHeight = 24;
        CControlLayer layer;
        CTextEditControl field;
        field.font = &font;
        field.alignment = 2;  // right: the text stands past the first surface
        field.model.setText(u"MMMM");
        field.frame[0] = 0, field.frame[1] = 0, field.frame[2] = WIDE, field.frame[3] = 40;
        Rows rows;
        CPickerControl picker(&rows, nullptr);
        picker.frame[0] = 0, picker.frame[1] = 40, picker.frame[2] = WIDE, picker.frame[3] = 80;
        picker.setBackground(0xFFFFFF);
        CControlHandle a(&layer, &field), b(&layer, &picker);
        a.add();
        b.add();
        layer.draw(*h.renderer);
        EXPECT_TRUE(darkBetween(h, WIDE - 80, WIDE, 20)) << "the field's text at its right end";
        EXPECT_FALSE(darkBetween(h, 0, 400, 20)) << "and nowhere else";
        // The band's edges run to the picker's right end.
        const int band = 40 + (80 - CPickerControl::ROW_HEIGHT) / 2;
        const std::vector<uint8_t> edge = h.pixel(WIDE - 10, band);
        ASSERT_EQ(edge.size(), 4u);
        EXPECT_EQ(edge[0], 0x80);
        const std::vector<uint8_t> beside = h.pixel(WIDE - 10, band + 5);
        ASSERT_EQ(beside.size(), 4u);
        EXPECT_EQ(beside[0], 0xFF) << "the background runs there too";
    }
}

TEST(WideControls, TilesAreMadeAsTheyComeIntoViewAndFreedAsTheyLeave) {
    constexpr int32_t SIDE = CBitmap::MAX_SIZE;
    nativecontrol::TextTiles tiles;
    EXPECT_TRUE(tiles.cover(8000, 8000));
    EXPECT_EQ(tiles.tileCount(), 0u) << "none before one is seen";
    const struct {
        const char* what;
        CRect seen;
        size_t tiles;
    } views[] = {
        {"a window at its top-left", {0, 0, 640, 480}, 1},
        {"a window across a corner of four tiles", {SIDE - 10, SIDE - 10, SIDE + 630, SIDE + 470}, 4},
        {"a window ending on a tile's edge", {SIDE - 640, 0, SIDE, 480}, 1},
        {"a window at its bottom-right end, past it", {7700, 7700, 8340, 8180}, 1},
        {"a window beside it", {8000, 0, 8640, 480}, 0},
        {"a window above it", {0, -480, 640, 0}, 0},
        {"the whole of it", {-5, -5, 9000, 9000}, 64},
    };
    for (const auto& v : views) {
        tiles.show(v.seen);
        EXPECT_EQ(tiles.tileCount(), v.tiles) << v.what;
    }
    tiles.show({0, 0, 640, 480});
    tiles.upload();
    EXPECT_FALSE(tiles.waiting()) << "painted";
    tiles.show({0, 0, 640, 480});
    EXPECT_FALSE(tiles.waiting()) << "the same view keeps its tiles as they were";
    tiles.show({SIDE - 320, 0, SIDE + 320, 480});
    EXPECT_EQ(tiles.tileCount(), 2u);
    EXPECT_TRUE(tiles.waiting()) << "the tile come into view waits for its painting";
    tiles.upload();
    tiles.repaint();
    EXPECT_TRUE(tiles.waiting());
    EXPECT_FALSE(tiles.cover(8000, 8000)) << "the same size";
    EXPECT_EQ(tiles.tileCount(), 2u);
    EXPECT_TRUE(tiles.cover(8000, 4000));
    EXPECT_EQ(tiles.tileCount(), 0u) << "a new size drops the tiles";
}

// The bytes the heap hands out, the large blocks it maps included.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(WideControls, AHugeControlHoldsWhatTheWindowShowsOfIt) {
    for (bool es1 : {false, true}) {
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        HeadlessRenderer h(es1, 640, 480);
        if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
        CFontInfo font;
        font.lfHeight = 24;
        CControlLayer layer;
        // A field as wide as a surface may go, its text at its right end, far outside the window.
        CTextEditControl field;
        field.font = &font;
        field.alignment = 2;
        field.model.setText(u"MMMM");
        field.frame[0] = 0, field.frame[1] = 0, field.frame[2] = 8000, field.frame[3] = 40;
        // And a text view of 8000 x 8000 holding lines all down it.
        CTextEditControl view;
        view.font = &font;
        view.model.multiline = true;
        std::u16string lines;
        for (int i = 0; i < 400; i++) lines += u"A line of the text view\n";
        view.model.setText(lines);
        view.frame[0] = 0, view.frame[1] = 40, view.frame[2] = 8000, view.frame[3] = 8000;
        // The field over the view, drawn after it.
        CControlHandle a(&layer, &view), b(&layer, &field);
        a.add();
        b.add();
        const size_t before = heapInUse();
        layer.draw(*h.renderer);
        EXPECT_FALSE(darkBetween(h, 0, 640, 20)) << "the field's text is not in the window";
        EXPECT_TRUE(darkBetween(h, 0, 200, 52)) << "the view's first line is";
        // Each 1024 x 1024 tile takes 4 MiB, and as much again for its texture: the two controls'
        // whole frames would take over 500 MiB.
        constexpr size_t MIB = size_t{1} << 20;
        EXPECT_LT(heapInUse() - std::min(heapInUse(), before), 40 * MIB)
            << "at " << (heapInUse() - before) / MIB << " MiB";
        // The window now shows the controls' right ends: the tiles there are made and drawn, though
        // no text changed, and those that left are freed.
        field.frame[0] = view.frame[0] = 640 - 8000;
        view.frame[1] = 480 - 8000;
        layer.draw(*h.renderer);
        EXPECT_TRUE(darkBetween(h, 640 - 80, 640, 20)) << "the field's text, come into view";
        EXPECT_FALSE(darkBetween(h, 0, 400, 20)) << "and nowhere else on its row";
        EXPECT_LT(heapInUse() - std::min(heapInUse(), before), 40 * MIB)
            << "at " << (heapInUse() - before) / MIB << " MiB";
        // The view's lines run down to 24 x 400 pixels past its top: past the window here, which
        // shows the view's empty bottom.
        EXPECT_FALSE(darkBetween(h, 0, 640, 300)) << "the view's empty bottom";
    }
}

}  // namespace

namespace {

// Lines of marks, one line in three, across the whole of a 3000 x 3000 box.
std::u16string markedLines(char16_t mark) {
    std::u16string lines;
    for (int i = 0; i < 120; i++) lines += std::u16string(150, i % 3 == 0 ? mark : u' ') + u"\n";
    return lines;
}

// Rows of marks as wide as the box.
struct MarkedRows : IPickerSource {
    int32_t pickerRowCount() const override { return 200; }
    std::u16string pickerRowTitle(int32_t) const override { return std::u16string(150, u'M'); }
    void pickerPicked(int32_t) override {}
};

// A control that draws a text through a painter over its whole frame, as the controls do.
struct PaintedText : CControlView {
    nativecontrol::TextPainter texts;
    std::u16string text;
    IFont* font = nullptr;
    bool controlShown() const override { return true; }
    void drawControl(CRenderer& r) override {
        const CRect box{nativecontrol::toPixel(frame[0]), nativecontrol::toPixel(frame[1]),
                        nativecontrol::toPixel(frame[0] + frame[2]), nativecontrol::toPixel(frame[1] + frame[3])};
        texts.draw(r, 0, box, text, 0, 0x000000, font);
    }
};

// Controls of 3000 x 3000 moved about the window, and their texts changed while the window shows
// only some of their tiles: at every step the window shows what a control made afresh there shows,
// whether the control paints the tiles come into view alone (a painted text, a picker) or all of
// them again (an edit box, laid out again when it moves).
TEST(WideControls, AMovedControlShowsWhatAFreshOneShows) {
    constexpr int SIDE = 3000;
    CFontInfo font;
    font.lfHeight = 24;
    MarkedRows rows;
    const struct {
        const char* what;
        std::function<std::unique_ptr<CControlView>(char16_t mark)> make;
        std::function<void(CControlView&, char16_t mark)> retext;
    } kinds[] = {
        {"a painted text",
         [&](char16_t mark) {
             auto c = std::make_unique<PaintedText>();
             c->font = &font;
             c->text = markedLines(mark);
             return std::unique_ptr<CControlView>(std::move(c));
         },
         [](CControlView& c, char16_t mark) { static_cast<PaintedText&>(c).text = markedLines(mark); }},
        {"a picker",
         [&](char16_t) {
             auto c = std::make_unique<CPickerControl>(&rows, nullptr);
             c->setBackground(0xFFFFFF);
             return std::unique_ptr<CControlView>(std::move(c));
         },
         nullptr},
        {"an edit box",
         [&](char16_t mark) {
             auto c = std::make_unique<CTextEditControl>();
             c->font = &font;
             c->model.multiline = true;
             c->model.setText(markedLines(mark));
             return std::unique_ptr<CControlView>(std::move(c));
         },
         [](CControlView& c, char16_t mark) { static_cast<CTextEditControl&>(c).model.setText(markedLines(mark)); }},
    };
    const struct {
        int x, y;
        char16_t mark;  // 0: the text kept
    } steps[] = {{0, 0, 0},         {-700, -300, 0},    {-1000, -1000, u'W'}, {-2600, -2700, 0},
                 {300, 200, 0},     {-1024, -1024, 0},  {-2999, -2999, 0},    {640, 0, 0},
                 {-1000, -1000, 0}, {-1500, 100, u'X'}, {100, -1500, 0},      {-400, -2000, 0}};
    for (bool es1 : {false, true}) {
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        HeadlessRenderer h(es1, 640, 480);
        if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
        const auto shown = [&](CControlView& control, int x, int y) {
            control.frame[0] = x, control.frame[1] = y, control.frame[2] = SIDE, control.frame[3] = SIDE;
            CControlLayer layer;
            CControlHandle handle(&layer, &control);
            handle.add();
            h.renderer->clear(0.5f, 0.5f, 0.5f);
            layer.draw(*h.renderer);
            h.renderer->flush();
            return platform::readPixelsRGBA(0, 0, 640, 480, h.renderer->currentHeight);
        };
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.what);
            char16_t mark = u'M';
            std::unique_ptr<CControlView> moved = kind.make(mark);
            size_t inked = 0;
            for (const auto& s : steps) {
                SCOPED_TRACE(std::to_string(s.x) + ", " + std::to_string(s.y));
                if (s.mark != 0 && kind.retext) kind.retext(*moved, mark = s.mark);
                const std::vector<uint8_t> got = shown(*moved, s.x, s.y);
                std::unique_ptr<CControlView> fresh = kind.make(mark);
                const std::vector<uint8_t> want = shown(*fresh, s.x, s.y);
                ASSERT_EQ(got.size(), want.size());
                size_t differing = 0;
                for (size_t i = 0; i < got.size(); i += 4) {
                    differing += std::memcmp(&got[i], &want[i], 4) != 0;
                    inked += want[i] < 100;
                }
                EXPECT_EQ(differing, 0u);
            }
            EXPECT_GT(inked, 1000u) << "the texts were drawn";
        }
    }
}

}  // namespace
