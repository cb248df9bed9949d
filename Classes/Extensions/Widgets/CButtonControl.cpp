/*
 * Draws a push button and turns touches into clicks. The touch handlers keep two flags, whether a
 * touch is tracked and whether it is inside; state() derives the look from them and from enabled
 * on each call. drawControl() asks layout() for the two rectangles and fills them with the picture
 * or mark and the title. The click is decided when the touch ends.
 */
#include "Widgets/CButtonControl.h"

#include <algorithm>
#include <cmath>

#include "CRenderer.h"
#include "CServices.h"
#include "ITexture.h"

namespace buttoncontrol {

// Start and size of content of size `content` on an axis of the frame from `from`, `length` long.
void alignAxis(int32_t alignment, int32_t from, int32_t length, int32_t content, int32_t& start) {
    // With from 10, length 100 and content 40, START gives 10, END 70 and the centre 40. Content
    // longer than the axis is not cut: centred, it sticks out equally on both sides. FILL can
    // begin at the start because layout() has already stretched the picture.
    switch (alignment) {
        case CButtonControl::START:
        case CButtonControl::FILL: start = from; break;
        case CButtonControl::END: start = from + length - content; break;
        default: start = from + (length - content) / 2; break;
    }
}

constexpr uint32_t SYSTEM_BLUE = 0x007AFF;

}  // namespace buttoncontrol


CButtonControl::CButtonControl() {
    titleFont.lfHeight = TITLE_SIZE;
    titleFont.lfWeight = 700;
    titleFont.lfFaceName.clear();  // the system font
}

CButtonControl::State CButtonControl::state() const {
    // Disabled outranks a touch in progress, so a button disabled under the finger loses its
    // highlight at once.
    if (!enabled) return DISABLED;
    return tracking && touchInside ? HIGHLIGHTED : NORMAL;
}

ITexture* CButtonControl::imageOf(State s) const { return images[s] != nullptr ? images[s] : images[NORMAL]; }

void CButtonControl::layout(CRect& picture, CRect& titleBox) {
    const int32_t fx = nativecontrol::toPixel(frame[0]), fy = nativecontrol::toPixel(frame[1]);
    const int32_t fw = nativecontrol::toPixel(frame[2]), fh = nativecontrol::toPixel(frame[3]);
    ITexture* image = imageOf(state());
    int32_t pw = 0, ph = 0;
    if (image != nullptr) {
        pw = image->getWidth();
        ph = image->getHeight();
    } else if (hasMark()) {
        pw = ph = MARK_SIZE;
    }
    const int32_t tw = title.empty() ? 0 : nativecontrol::textWidth(&titleFont, title) + 2;
    const int32_t th = title.empty() ? 0 : nativecontrol::lineHeight(&titleFont);
    // The gap separates two things, so it is left out when the picture or the title is missing.
    const int32_t gap = pw > 0 && tw > 0 ? 4 : 0;
    // Filled along an axis, the picture takes what the title leaves of it.
    if (hAlign == FILL && pw > 0) pw = std::max(0, fw - tw - gap);
    if (vAlign == FILL && ph > 0) ph = fh;
    // Picture and title are aligned as one block: in a frame 100 wide, a 22-pixel mark and a
    // 40-pixel title make 22 + 4 + 40 = 66, which centred starts 17 in. With FILL the picture
    // becomes 100 - 40 - 4 = 56 wide and the block takes the full width.
    const int32_t cw = pw + gap + tw, ch = std::max(ph, th);
    int32_t x = 0, y = 0;
    buttoncontrol::alignAxis(hAlign, fx, fw, cw, x);
    buttoncontrol::alignAxis(vAlign, fy, fh, ch, y);
    picture = pw > 0 && ph > 0 ? CRect{x, y + (ch - ph) / 2, x + pw, y + (ch - ph) / 2 + ph} : CRect{};
    titleBox = tw > 0 ? CRect{x + pw + gap, y + (ch - th) / 2, x + pw + gap + tw, y + (ch - th) / 2 + th} : CRect{};
}

void CButtonControl::drawControl(CRenderer& r) {
    if (hidden) return;
    CRect picture, titleBox;
    layout(picture, titleBox);
    const State s = state();
    const bool ownImage = images[s] != nullptr;
    // What it shows is not clipped to its frame. Without an image of its own a highlighted or
    // disabled state dims its content.
    const int32_t alpha = ownImage || s == NORMAL ? 255 : s == HIGHLIGHTED ? 110 : 90;
    if (picture.right > picture.left) {
        if (ITexture* image = imageOf(s)) {
            // At full opacity no effect is passed; otherwise the alpha travels in the top byte of
            // the parameter, 110 becoming 0x6E000000.
            r.renderImage(image, picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top,
                          alpha >= 255 ? 0 : BOP_EFFECTEX, alpha >= 255 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(alpha) << 24));
        } else {
            // The circled mark: white on blue, on white for the light info mark, on dark grey for
            // the dark one.
            const uint32_t ring = kind == INFO_LIGHT ? 0xFFFFFF : kind == INFO_DARK ? 0x3A3A3C : buttoncontrol::SYSTEM_BLUE;
            const uint32_t glyph = kind == INFO_LIGHT ? buttoncontrol::SYSTEM_BLUE : 0xFFFFFF;
            nativecontrol::disc(r, picture, ring, alpha);
            const char16_t* mark = kind == DETAIL_DISCLOSURE ? u">" : kind == CONTACT_ADD ? u"+" : u"i";
            texts.draw(r, 1, picture, mark, CServices::DT_CENTER | CServices::DT_VCENTER, glyph, &titleFont, alpha);
        }
    }
    if (titleBox.right > titleBox.left)
        texts.draw(r, 0, titleBox, title, CServices::DT_CENTER | CServices::DT_VCENTER, titleColour, &titleFont, alpha);
}

void CButtonControl::controlTouchBegan(const CTouch& touch) {
    // A touch that begins on a disabled button is never tracked, so enabling the button before the
    // finger lifts gives no click.
    tracking = enabled;
    touchInside = inside(touch.x, touch.y);
}

void CButtonControl::controlTouchMoved(const CTouch& touch) { touchInside = inside(touch.x, touch.y); }

void CButtonControl::controlTouchEnded(const CTouch& touch) {
    // Decided before the flags are cleared, and tested again here because the button may have been
    // hidden or disabled during the touch. The flags are cleared before the callback runs, so the
    // callback no longer sees the highlighted state.
    const bool click = tracking && enabled && !hidden && inside(touch.x, touch.y);
    tracking = touchInside = false;
    if (click && clicked) clicked();
}

void CButtonControl::controlTouchCancelled(const CTouch&) { tracking = touchInside = false; }
