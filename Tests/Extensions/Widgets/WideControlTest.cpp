// Controls wider than one text surface: a field's text and a picker's rows and band are drawn over
// the whole frame, not cut where the first surface ends.
#include <gtest/gtest.h>

#include <string>

#include "CBitmap.h"
#include "CControlLayer.h"
#include "CFontInfo.h"
#include "Display/RendererTestSupport.h"
#include "Support/DrawingContext.h"
#include "Widgets/CPickerControl.h"
#include "Widgets/CTextEditControl.h"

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
    HeadlessRenderer h(false, WIDE + 20, HIGH);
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

}  // namespace
