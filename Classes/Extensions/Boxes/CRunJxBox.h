// What the two drawn-box kinds share: a rectangle drawn by the engine itself, filled with a colour,
// showing an image and a text inside margins and framed by two border colours, every colour an RGB
// colour or one of the system palette's (BoxColors.h). The box reads its data block, registers in
// its kind's shared record (JxBoxFrameData.h), follows the container enclosing it, and answers the
// actions and expressions both kinds have. "JxBoxA" (CRunJxBoxA) adds the pointer states, docking
// and the hyperlink look; "JxBoxB" (CRunJxBoxB) is the plain twin.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CFontInfo.h"
#include "CRunExtension.h"

class CTextSurface;
class ITexture;
class JxBoxFrameData;

// The box's settings.
struct JxBoxACData {
    uint32_t dwFlags = 0;
    uint32_t fillColor = 0, borderColor1 = 0, borderColor2 = 0;
    ITexture* wImage = nullptr;  // the bank's image (not owned), or none
    int32_t wFree = 0;
    uint32_t textColor = 0;
    int16_t textMarginLeft = 0, textMarginTop = 0, textMarginRight = 0, textMarginBottom = 0;
};
// The version and the colour of a hyperlink's text while it is pressed or under the pointer.
struct JxBoxACData1 {
    uint32_t dwVersion = 0;
    uint32_t dwUnderlinedColor = 0;
};
using JxBoxBCData = JxBoxACData;
using JxBoxBCData1 = JxBoxACData1;

class CRunJxBox : public CRunExtension {
public:
    // Bits of dwFlags.
    static constexpr uint32_t FLAG_VCENTER = 0x2, FLAG_BOTTOM = 0x4, FLAG_HCENTER = 0x20, FLAG_RIGHT = 0x40,
                              FLAG_MULTILINE = 0x100, FLAG_CONTAINER = 0x1000, FLAG_FOLLOWS = 0x2000,
                              FLAG_HYPERLINK = 0x4000, FLAG_IMAGE_TOPLEFT = 0x10000, FLAG_IMAGE_CENTER = 0x20000,
                              FLAG_IMAGE_TILE = 0x40000, FLAG_BUTTON = 0x100000, FLAG_TOGGLE = 0x200000,
                              FLAG_BORDERS = 0x400000, FLAG_DOWN_IMAGE = 0x800000, FLAG_IMAGE_HIDDEN = 0x1000000,
                              FLAG_PRESSED = 0x10000000, FLAG_OVER = 0x20000000, FLAG_DISABLED = 0x40000000,
                              FLAG_CHECKED = 0x80000000;
    // Bits of dwRtFlags.
    static constexpr int32_t DOCK_LEFT = 0x1, DOCK_RIGHT = 0x2, DOCK_TOP = 0x4, DOCK_BOTTOM = 0x8, DOCKED = 0xF;

    // plain: the "JxBoxB" look (no pointer states, no button rule, no hyperlink colour, no 3DFACE
    // exception).
    explicit CRunJxBox(bool plain);
    ~CRunJxBox() override;

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    CFontInfo* getRunObjectFont() override { return &wFont; }
    void setRunObjectFont(const CFontInfo* font, const CRect* rect) override;
    int32_t getRunObjectTextColor() override;
    void setRunObjectTextColor(int32_t color) override;
    void dumpFields(DumpSink& sink) override;

    // The kind's shared record, when it exists and is of the kind's own type.
    virtual JxBoxFrameData* frameData() const = 0;
    // Box A asks its host to redraw itself, box B the run to redraw the frame.
    virtual void askRedraw() = 0;

    // Checked or pressed, unless the image shows only then (button, toggle and down-only image).
    bool isPushed() const;
    bool hasDownOnlyImage() const;
    bool isEnabled() const { return (rData.dwFlags & FLAG_DISABLED) == 0; }
    // Whether the hit test at the pointer answers the box's own slot.
    bool pointerOver() const;
    // The drawing routine, with the rectangle in window coordinates.
    void DisplayObject(CRenderer* renderer, const CRect& rect, CFontInfo& font);
    // Sets or clears bits of dwFlags; answers whether they changed (the text is then marked for
    // drawing anew).
    bool setFlags(uint32_t bits, bool on);

    CFontInfo wFont, wUnderlinedFont;
    JxBoxACData rData;
    JxBoxACData1 rData1;
    int32_t dwRtFlags = 0;
    std::u16string pText;
    int32_t rNumInObjList = -1, rNumInContList = -1, rContNum = -1;
    int16_t rContDx = 0, rContDy = 0;
    std::unique_ptr<CTextSurface> textSurface;
    bool updated = false;

protected:
    // Makes the kind's record under the host's identifier when the identifier holds none; false
    // when it holds a record of another kind (logged; the box then runs without a record).
    virtual bool makeFrameData() = 0;
    // The record of the kind T under the host's identifier; null when there is none.
    template <typename T>
    T* frameDataOf() const;
    template <typename T>
    bool makeFrameDataOf(const char* kind);
    // A colour action on a field: the stored word changes when it differs, and the box is redrawn.
    void setColor(uint32_t& field, uint32_t word, bool textLook);

    const bool plain_;

private:
    void readBlock(CFile* file, CCreateObjectInfo* cob);
    void drawText(CRenderer* renderer, const CRect& r, CFontInfo& font);
    void drawImage(CRenderer* renderer, const CRect& r);
    void fill(CRenderer* renderer, uint32_t word, int32_t x, int32_t y, int32_t w, int32_t h, bool faceRule);
};

#include "CExtension.h"
#include "CRun.h"
#include "Log.h"

template <typename T>
T* CRunJxBox::frameDataOf() const {
    return rh != nullptr && ho != nullptr ? rh->getStorage<T>(ho->hoIdentifier) : nullptr;
}

template <typename T>
bool CRunJxBox::makeFrameDataOf(const char* kind) {
    if (rh == nullptr || ho == nullptr) return false;
    if (rh->getStorage<T>(ho->hoIdentifier) != nullptr) return true;
    if (rh->getStorage(ho->hoIdentifier) != nullptr) {
        platform::logFormat(kind, std::to_string(ho->hoIdentifier));
        return false;
    }
    rh->addStorage(std::make_unique<T>(), ho->hoIdentifier);
    return true;
}
