/*
 * Reads a box from its creation block and draws it as fill, image, text and borders. Creation
 * enters the box into a list kept in the frame data, which pointerOver later asks about the mouse,
 * and destruction takes it out again. The flag bits in rData choose the pushed look, the image's
 * visibility and the text's colour and font. Text is drawn into a surface that is reused until its
 * size changes or updated is set, so a change to the text's look must set updated.
 */
#include "Boxes/CRunJxBox.h"

#include "Boxes/BoxColors.h"
#include "Boxes/JxBoxFrameData.h"
#include "CBitmap.h"
#include "CCreateObjectInfo.h"
#include "CFile.h"
#include "CRenderer.h"
#include "CRunApp.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "DumpSink.h"
#include "Helpers.h"
#include "ITexture.h"

using jxbox::wrapAdd;

namespace {

// The block's fixed part: the text size lies at 128 (8-bit strings) or 208 (unicode), the text
// after it.
constexpr int32_t TEXT_SIZE_AT_8BIT = 128, TEXT_SIZE_AT_UNICODE = 208;

// The width or height of a rectangle's sides, wrapping as the engine's coordinates do.
int32_t span(int32_t from, int32_t to) { return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from)); }

}  // namespace

// A plain box ignores the button, hyperlink, checked and pressed looks when it draws, whatever its
// flags say.
CRunJxBox::CRunJxBox(bool plain) : plain_(plain) {}
CRunJxBox::~CRunJxBox() = default;

// ---- Creation

bool CRunJxBox::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    // The block is read before the box is registered, because its flags decide whether the box
    // joins the containers and whether it follows one.
    const bool haveList = makeFrameData();
    readBlock(file, cob);
    JxBoxFrameData* list = haveList ? frameData() : nullptr;
    if (list != nullptr) {
        rNumInObjList = list->AddObject(this);
        if ((rData.dwFlags & FLAG_CONTAINER) != 0) rNumInContList = list->AddContainer(this);
        if ((rData.dwFlags & FLAG_FOLLOWS) != 0 && ho != nullptr) {
            const int32_t slot = list->GetContainer(this);
            if (const CRunJxBox* k = list->container(slot)) {
                rContNum = slot;
                // The offset to the container keeps only its low 16 bits: a distance of 40000 is
                // stored as -25536. The unsigned subtraction wraps where a signed one would be
                // undefined on overflow.
                rContDx = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(ho->getX()) - static_cast<uint32_t>(k->ho->getX())));
                rContDy = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(ho->getY()) - static_cast<uint32_t>(k->ho->getY())));
            }
        }
    }
    updated = true;
    return false;
}

void CRunJxBox::readBlock(CFile* file, CCreateObjectInfo* cob) {
    int32_t width = 0, height = 0;
    if (file != nullptr) {
        width = file->readAShort();
        height = file->readAShort();
    }
    if (ho != nullptr) {
        ho->placeAtCreation(cob);
        ho->hoImgXSpot = ho->hoImgYSpot = 0;
        ho->setWidth(width);
        ho->setHeight(height);
    }
    textSurface = CTextSurface::initWidthWidth(width, height);
    if (file == nullptr) return;
    rData.dwFlags = static_cast<uint32_t>(file->readAInt());
    rData.fillColor = static_cast<uint32_t>(file->readAInt());
    rData.borderColor1 = static_cast<uint32_t>(file->readAInt());
    rData.borderColor2 = static_cast<uint32_t>(file->readAInt());
    const int16_t image = file->readAShort();
    if (image != -1 && ho != nullptr) {
        ho->loadImageList(&image, 1);
        rData.wImage = ho->getImage(image);
    }
    rData.wFree = file->readAShort();
    rData.textColor = static_cast<uint32_t>(file->readAInt());
    rData.textMarginLeft = file->readAShort();
    rData.textMarginTop = file->readAShort();
    rData.textMarginRight = file->readAShort();
    rData.textMarginBottom = file->readAShort();
    std::unique_ptr<CFontInfo> font = file->bUnicode ? file->readLogFont() : file->readLogFont16();
    // Without a face name the fonts stay as they were. The underlined copy is made only for a
    // hyperlink that is not plain, the one case that draws with it.
    if (font && !font->lfFaceName.empty()) {
        wFont = *font;
        if (!plain_ && (rData.dwFlags & FLAG_HYPERLINK) != 0) {
            wUnderlinedFont = *font;
            wUnderlinedFont.lfUnderline = 1;
        }
    }
    dwRtFlags = 0;
    // The 40 characters after the font record are skipped and the size lies at the next multiple
    // of 8 from the block's start.
    const int32_t sizeAt = file->bUnicode ? TEXT_SIZE_AT_UNICODE : TEXT_SIZE_AT_8BIT;
    file->seek(sizeAt);
    const int32_t size = file->readAInt();
    const int32_t textAt = sizeAt + 4;
    // A size below 0 or past the block gives no text, and leaves the version and hyperlink colour
    // unread.
    if (size < 0 || size > file->maxLength - textAt) return;
    if (size > 0) {
        std::u16string text = file->readAStringWithSize(file->bUnicode ? size / 2 : size);
        // Cut before the last backslash-n pair.
        if (const size_t cut = text.rfind(u"\\n"); cut != std::u16string::npos) text.resize(cut);
        pText = std::move(text);
    }
    // Places the reader right after the text by its byte size, however much the string read
    // consumed, so that the version and colour are read from their own place.
    file->seek(int64_t{textAt} + size);
    rData1.dwVersion = static_cast<uint32_t>(file->readAInt());
    rData1.dwUnderlinedColor = static_cast<uint32_t>(file->readAInt());
}

// The list was given this box's address at creation, so the box must leave it before it goes. Only
// then can IsEmpty tell whether the list itself is to be given up.
void CRunJxBox::destroyRunObject(bool) {
    if (JxBoxFrameData* list = frameData()) {
        list->RemoveObjectFromList(this);
        if ((rData.dwFlags & FLAG_CONTAINER) != 0) list->RemoveContainer(this);
        // The box drops its own record only: others under the identifier stay.
        if (list->IsEmpty() && rh != nullptr) rh->takeStorage(list);
    }
    textSurface.reset();
    pText.clear();
}

// ---- States

bool CRunJxBox::isPushed() const {
    // A button whose image shows only while it is down is left out: the image appearing is its
    // down look, so nothing is shifted and the borders are not swapped.
    return (rData.dwFlags & (FLAG_CHECKED | FLAG_PRESSED)) != 0 && !hasDownOnlyImage();
}

bool CRunJxBox::hasDownOnlyImage() const {
    constexpr uint32_t all = FLAG_BUTTON | FLAG_TOGGLE | FLAG_DOWN_IMAGE;
    return (rData.dwFlags & all) == all;
}

bool CRunJxBox::pointerOver() const {
    const JxBoxFrameData* list = frameData();
    if (list == nullptr || rh == nullptr) return false;
    const int32_t x = wrapAdd(rh->rh2MouseX, -rh->rhWindowX), y = wrapAdd(rh->rh2MouseY, -rh->rhWindowY);
    return list->isObjectUnder(rNumInObjList, x, y);
}

// True only if a bit really changed. A change marks the text for redrawing, because flags choose
// its place, colour and font; askRedraw is not called here.
bool CRunJxBox::setFlags(uint32_t bits, bool on) {
    const uint32_t was = rData.dwFlags;
    rData.dwFlags = on ? (was | bits) : (was & ~bits);
    if (rData.dwFlags == was) return false;
    updated = true;
    return true;
}

// ---- Fonts and colours

void CRunJxBox::setRunObjectFont(const CFontInfo* font, const CRect* rect) {
    if (font != nullptr) {
        wFont = *font;
        if (!plain_ && (rData.dwFlags & FLAG_HYPERLINK) != 0) {
            wUnderlinedFont = *font;
            wUnderlinedFont.lfUnderline = 1;
        }
    }
    if (rect != nullptr && (rect->left != 0 || rect->top != 0 || rect->bottom != 0) && ho != nullptr) {
        ho->setWidth(rect->right);
        ho->setHeight(rect->bottom);
    }
    updated = true;
    askRedraw();
}

int32_t CRunJxBox::getRunObjectTextColor() {
    return static_cast<int32_t>(jxbox::resolveColor(rData.textColor, jxbox::Marking::stored));
}

void CRunJxBox::setRunObjectTextColor(int32_t color) {
    // Without the mark the value would be taken for a palette index: 0x00000F would read as entry
    // 15, the grey 0xF0F0F0, instead of a nearly black blue.
    rData.textColor = (static_cast<uint32_t>(color) & 0xFFFFFFu) | jxbox::COLOR_MARK;
    updated = true;
    askRedraw();
}

// textLook tells whether the colour appears on the text surface. Fill and borders are painted
// afresh on each draw, so for them a redraw request is enough.
void CRunJxBox::setColor(uint32_t& field, uint32_t word, bool textLook) {
    if (field == word) return;
    field = word;
    if (textLook) updated = true;
    askRedraw();
}

// ---- Drawing

void CRunJxBox::displayRunObject(CRenderer* renderer) {
    if (renderer == nullptr || ho == nullptr) return;
    CFontInfo* font = &wFont;
    if (!plain_ && !pText.empty() && rData.textColor != jxbox::NO_COLOR && (rData.dwFlags & FLAG_HYPERLINK) != 0 &&
        (rData.dwFlags & (FLAG_PRESSED | FLAG_OVER)) != 0)
        font = &wUnderlinedFont;
    // The host's rectangle in window coordinates.
    const int32_t x = wrapAdd(ho->hoX, rh != nullptr ? -rh->rhWindowX : 0);
    const int32_t y = wrapAdd(ho->hoY, rh != nullptr ? -rh->rhWindowY : 0);
    DisplayObject(renderer, CRect{x, y, wrapAdd(x, ho->hoImgWidth), wrapAdd(y, ho->hoImgHeight)}, *font);
}

void CRunJxBox::fill(CRenderer* renderer, uint32_t word, int32_t x, int32_t y, int32_t w, int32_t h, bool faceRule) {
    if (word == jxbox::NO_COLOR || w <= 0 || h <= 0) return;
    // Only the background passes faceRule: a checked box filled with the face colour (entry 15,
    // 0xF0F0F0) takes the light one (entry 22, 0xE3E3E3) instead.
    if (faceRule && !plain_ && word == jxbox::SYS_3DFACE && (rData.dwFlags & FLAG_CHECKED) != 0) word = jxbox::SYS_3DLIGHT;
    const uint32_t rgb = jxbox::resolveColor(word, jxbox::Marking::stored);
    // The renderer takes red in the low byte.
    renderer->renderSolidColor(static_cast<int32_t>(swapRedBlue(rgb)), x, y, w, h, 0, 0);
}

void CRunJxBox::DisplayObject(CRenderer* renderer, const CRect& r, CFontInfo& font) {
    if (renderer == nullptr) return;
    const int32_t x = r.left, y = r.top;
    const int32_t w = span(r.left, r.right), h = span(r.top, r.bottom);
    // A box of no area draws nothing.
    if (w <= 0 || h <= 0) return;
    fill(renderer, rData.fillColor, x, y, w, h, true);
    drawImage(renderer, r);
    drawText(renderer, r, font);
    // Borders, over the text.
    uint32_t c1 = rData.borderColor1, c2 = rData.borderColor2;
    if (!plain_ && (rData.dwFlags & FLAG_BUTTON) != 0) {
        // A button with none of these flags set ends here without borders. Below, a pushed one
        // exchanges its two edge colours, which makes it look sunken.
        if ((rData.dwFlags & (FLAG_BORDERS | FLAG_CHECKED | FLAG_PRESSED | FLAG_OVER)) == 0) return;
        if (isPushed()) std::swap(c1, c2);
    }
    // The second colour owns the top right and bottom left corners. In a 10 x 6 box the top covers
    // x 0 to 8 and the left y 0 to 4, while the right covers y 0 to 5, so the two colours never
    // overlap.
    fill(renderer, c1, x, y, w - 1, 1, false);
    fill(renderer, c1, x, y, 1, h - 1, false);
    fill(renderer, c2, x, wrapAdd(y, h - 1), w - 1, 1, false);
    fill(renderer, c2, wrapAdd(x, w - 1), y, 1, h, false);
}

void CRunJxBox::drawImage(CRenderer* renderer, const CRect& r) {
    ITexture* image = rData.wImage;
    if (image == nullptr || (rData.dwFlags & FLAG_IMAGE_HIDDEN) != 0) return;
    const int32_t w = span(r.left, r.right), h = span(r.top, r.bottom);
    int32_t ax = r.left, ay = r.top, aw = w, ah = h;
    if (!plain_) {
        if (hasDownOnlyImage() && (rData.dwFlags & (FLAG_CHECKED | FLAG_PRESSED)) == 0) return;
        // The pushed look moves the area 2 pixels right and down and shrinks it by as much, so its
        // far edges stay on those of the box.
        if (isPushed()) ax = wrapAdd(ax, 2), ay = wrapAdd(ay, 2), aw = w - 2, ah = h - 2;
    }
    if (aw <= 0 || ah <= 0) return;
    const int32_t iw = image->getWidth(), ih = image->getHeight();
    const uint32_t placement = rData.dwFlags & (FLAG_IMAGE_TOPLEFT | FLAG_IMAGE_CENTER | FLAG_IMAGE_TILE);
    if (placement == 0) return;
    renderer->setClipWithX(ax, ay, aw, ah);
    if ((placement & FLAG_IMAGE_TOPLEFT) != 0) {
        renderer->renderImage(image, ax, ay, iw, ih, 0, 0);
    } else if ((placement & FLAG_IMAGE_CENTER) != 0) {
        // Centred on the full box size, not the shrunk area, so a pushed image moves by the whole
        // 2 pixels: 40 wide in a box of 100, it starts at 30, or at 32 when pushed. A larger image
        // starts outside the area and is clipped.
        const int64_t cx = int64_t{ax} + (int64_t{w} - iw) / 2, cy = int64_t{ay} + (int64_t{h} - ih) / 2;
        renderer->renderImage(image, saturate32(cx), saturate32(cy), iw, ih, 0, 0);
    } else if (iw > 0 && ih > 0) {
        // Whole tiles from the area's corner, every i with i × width below w and j with j × height
        // below h, cut by the clip to the area: the pattern over the area draws the same pixels.
        renderer->renderPattern(image, ax, ay, aw, ah, 0, 0);
    }
    // Undoes the clip set above, which would otherwise still apply to what is drawn next, starting
    // with this box's own text.
    renderer->resetClip();
}

void CRunJxBox::drawText(CRenderer* renderer, const CRect& r, CFontInfo& font) {
    // This early return leaves updated set, so a box that gets its text later still draws it.
    if (pText.empty() || rData.textColor == jxbox::NO_COLOR || !textSurface) return;
    const int32_t w = span(r.left, r.right), h = span(r.top, r.bottom);
    // The surface keeps its sides within 1..MAX_SIZE: a box past that keeps the size it has.
    const bool resized = textSurface->setSizeWithWidth(clampInt(w, 1, CBitmap::MAX_SIZE), clampInt(h, 1, CBitmap::MAX_SIZE));
    if (resized || updated) {
        const uint32_t flags = rData.dwFlags;
        textSurface->manualClear(0);
        const int32_t push = !plain_ && (flags & FLAG_BUTTON) != 0 && isPushed() ? 2 : 0;
        // The right and bottom are the box's last pixel less the margin: a width of 100 with a
        // margin of 5 gives 94. The push does not move them.
        const CRect t{rData.textMarginLeft + push, rData.textMarginTop + push,
                      saturate32(int64_t{w} - 1 - rData.textMarginRight), saturate32(int64_t{h} - 1 - rData.textMarginBottom)};
        int16_t dt = 0;
        if ((flags & FLAG_HCENTER) != 0) dt |= CServices::DT_CENTER;
        if ((flags & FLAG_RIGHT) != 0) dt |= CServices::DT_RIGHT;
        if ((flags & FLAG_VCENTER) != 0) dt |= CServices::DT_VCENTER;
        if ((flags & FLAG_BOTTOM) != 0) dt |= CServices::DT_BOTTOM;
        if ((flags & FLAG_MULTILINE) == 0) dt |= 0x20;  // single line: the text service wraps all the same
        // The surface's text drawing takes the colour as 0x00RRGGBB.
        CFontInfo* f = &font;
        if ((flags & FLAG_DISABLED) != 0) {
            // Disabled text is drawn twice: a light copy one pixel right and down, then the grey
            // one over it, for an engraved look. The order matters, as the grey copy must lie on
            // top.
            const CRect raised{t.left + 1, t.top + 1, saturate32(int64_t{t.right} + 1), saturate32(int64_t{t.bottom} + 1)};
            textSurface->manualDrawText(pText, dt, raised, static_cast<int32_t>(jxbox::sysColor(jxbox::SYS_3DHIGHLIGHT)), f);
            textSurface->manualDrawText(pText, dt, t, static_cast<int32_t>(jxbox::sysColor(jxbox::SYS_3DSHADOW)), f);
        } else {
            uint32_t word = rData.textColor;
            if (!plain_ && (flags & FLAG_HYPERLINK) != 0 && (flags & (FLAG_PRESSED | FLAG_OVER)) != 0)
                word = rData1.dwUnderlinedColor;
            textSurface->manualDrawText(pText, dt, t, static_cast<int32_t>(jxbox::resolveColor(word, jxbox::Marking::stored)), f);
        }
        textSurface->manualUploadTexture();
    }
    textSurface->draw(renderer, r.left, r.top, 0, 0);
    updated = false;
}

// ---- Dump

void CRunJxBox::dumpFields(DumpSink& sink) {
    // Docked comes from the run-time flags, which reading the block resets, the other two states
    // from the flags stored in the block.
    sink.text("text", pText);
    sink.boolean("checked", (rData.dwFlags & FLAG_CHECKED) != 0);
    sink.boolean("disabled", (rData.dwFlags & FLAG_DISABLED) != 0);
    sink.boolean("docked", (dwRtFlags & DOCKED) != 0);
}
