// A push button over the game: a picture (the image of its state, or the circled mark of its kind)
// and its title in the system's bold 15-pixel font, laid out in the frame by the two alignments,
// over a clear background. A touch that ends inside a shown, enabled button clicks it; while the
// touch stays inside the button shows its highlighted state. A state without an image shows the
// normal one; a button without image dims its content while highlighted or disabled.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "CControlLayer.h"
#include "CFontInfo.h"
#include "Widgets/NativeControlDrawing.h"

class ITexture;

class CButtonControl : public CControlView {
public:
    // Kinds: the rounded rectangle (any code outside 1..4 too), then the circled marks.
    enum Kind : int32_t { ROUNDED = 0, DETAIL_DISCLOSURE = 1, INFO_LIGHT = 2, INFO_DARK = 3, CONTACT_ADD = 4 };
    enum State : int32_t { NORMAL = 0, HIGHLIGHTED = 1, SELECTED = 2, DISABLED = 3 };
    // Content alignment, both axes: top (left), centre, bottom (right), fill.
    enum Alignment : int32_t { START = 0, CENTRE = 1, END = 2, FILL = 3 };
    static constexpr int32_t MARK_SIZE = 22;
    static constexpr int32_t TITLE_SIZE = 15;

    CButtonControl();

    int32_t kind = ROUNDED;
    std::u16string title;
    uint32_t titleColour = 0;  // 0x00RRGGBB
    int32_t vAlign = CENTRE, hAlign = CENTRE;
    std::array<ITexture*, 4> images{};  // by state; plain references to the bank's images
    bool enabled = true;
    bool hidden = false;
    // Called once per click (a touch up inside).
    std::function<void()> clicked;

    State state() const;
    // The image the state shows: its own, else the normal one; null for none.
    ITexture* imageOf(State s) const;
    // Where the picture and the title go in the frame (rectangles in run-view points); empty
    // rectangles for what the button does not show.
    void layout(CRect& picture, CRect& titleBox);

    bool controlShown() const override { return !hidden; }
    void drawControl(CRenderer& renderer) override;
    void controlTouchBegan(const CTouch& touch) override;
    void controlTouchMoved(const CTouch& touch) override;
    void controlTouchEnded(const CTouch& touch) override;
    void controlTouchCancelled(const CTouch& touch) override;

private:
    bool hasMark() const { return kind >= DETAIL_DISCLOSURE && kind <= CONTACT_ADD; }
    CFontInfo titleFont;
    nativecontrol::TextPainter texts;
    bool tracking = false, touchInside = false;
};
