/*
 * Keeps a text control lying over its game object and turns the start and end of editing into
 * events of that object. setUp copies the fields read from the block into the control, hooks its
 * callbacks and attaches it to the host's layer and focus. The callbacks then drive the slide,
 * push the events and lay the control over the object again before each draw. destroyRunObject
 * unhooks them before it detaches the control.
 */
#include "Widgets/CNativeEditBox.h"

#include "CControlFocus.h"
#include "CControlLayer.h"
#include "CExtension.h"
#include "CFile.h"
#include "CFontInfo.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DumpSink.h"
#include "Helpers.h"
#include "IRunAppHost.h"

CNativeEditBox::CNativeEditBox() = default;
CNativeEditBox::~CNativeEditBox() = default;

// Needs the block's fields to be read first, as it copies them. The masks drop the top byte of a
// colour: -1 becomes 0xFFFFFF. Without an application or host the control is attached to a null
// layer and focus.
void CNativeEditBox::setUp(bool multiline) {
    if (!font) font = std::make_unique<CFontInfo>();
    control.model.multiline = multiline;
    control.model.digitsOnly = keyboard == KEYBOARD_NUMBER_PAD;
    control.model.setText(text);
    control.font = font.get();
    control.backColour = static_cast<uint32_t>(backColor) & 0xFFFFFF;
    control.textColour = static_cast<uint32_t>(textColor) & 0xFFFFFF;
    control.alignment = align;
    control.hidden = (flags & FLAG_VISIBLE) == 0;
    control.editingBegan = [this] { editingBegan(); };
    control.editingEnded = [this] { editingEnded(); };
    control.beforeDraw = [this] { place(); };
    place();
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    IRunAppHost* host = app != nullptr ? app->host : nullptr;
    control.attach(host != nullptr ? host->controlLayer() : nullptr, host != nullptr ? host->controlFocus() : nullptr);
    // No editing has begun or ended yet, so neither count names an event.
    enterEditCount = quitEditCount = -1;
}

// The order and widths of these reads are the block's layout; swapping two would shift every field
// after them.
void CNativeEditBox::readReturnKeyToFont(CFile& file) {
    ret = file.readAShort();
    align = file.readAShort();
    flags = file.readAShort();
    slide.gotoX = file.readAInt();
    slide.gotoY = file.readAInt();
    slide.gotoSpeed = file.readAShort();
    font = file.readLogFont();
}

void CNativeEditBox::place() {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app == nullptr) return;
    // Over the object, scaled and cut by the sub-applications it stands in.
    app->positionUIElement(&control, ho);
    // The Done bar goes along the bottom of the root application's view.
    const CRunApp* root = app;
    while (root->parentApp != nullptr) root = root->parentApp;
    control.viewWidth = root->gaCxWin;
    control.viewHeight = root->gaCyWin;
}

// Takes a count stored by editingBegan or editingEnded, and is false without an object.
bool CNativeEditBox::triggered(int32_t storedCount) const { return ho != nullptr && ho->eventHoldsNow(storedCount); }

// The slide starts before bBlockEvents is looked at, so blocking silences the event but not the
// movement.
void CNativeEditBox::editingBegan() {
    if (ho == nullptr) return;
    if ((flags & FLAG_SLIDE) != 0) {
        const CRunApp* app = ho->getApplication();
        slide.begin(ho->hoX, ho->hoY, ho->hoImgWidth, ho->hoImgHeight, app != nullptr ? app->gaCxWin : 0,
                    app != nullptr ? app->gaCyWin : 0);
    }
    if (bBlockEvents) return;
    ho->pushEvent(beganCondition(), 0);
    // Stored after the push, so that it belongs to the event just raised.
    enterEditCount = ho->getEventCount();
}

void CNativeEditBox::editingEnded() {
    if (ho == nullptr) return;
    if ((flags & FLAG_SLIDE) != 0) slide.end(ho->hoX, ho->hoY);
    if (bBlockEvents) return;
    ho->pushEvent(endedCondition(), 0);
    quitEditCount = ho->getEventCount();
}

// beforeSlide runs even when there is no object or nothing to slide. A redisplay is asked for only
// when the slide yields a new position.
int32_t CNativeEditBox::handleRunObject() {
    beforeSlide();
    int32_t x = 0, y = 0;
    if (ho == nullptr || !slide.step(x, y)) return 0;
    ho->setPosition(x, y);
    return REFLAG_DISPLAY;
}

void CNativeEditBox::displayRunObject(CRenderer*) { place(); }

// The callbacks hold a bare pointer to this object, so they are cleared, and events blocked,
// before detaching: an end of editing set off by the detach finds nothing to call.
void CNativeEditBox::destroyRunObject(bool) {
    bBlockEvents = true;
    control.editingBegan = control.editingEnded = control.beforeDraw = nullptr;
    control.detach();
}

CValue* CNativeEditBox::expression(int32_t num) {
    if (num != 0 || rh == nullptr) return nullptr;
    return rh->getTempString(currentText());
}

void CNativeEditBox::setRunObjectFont(const CFontInfo* given, const CRect* rect) {
    setEditControlFont(control, font, given, ho, rect);
}

// textColor keeps the value as given, while the control gets its low 24 bits: 0xFF112233 is drawn
// as 0x112233.
void CNativeEditBox::setRunObjectTextColor(int32_t color) {
    textColor = color;
    control.textColour = static_cast<uint32_t>(color) & 0xFFFFFF;
}

void CNativeEditBox::setBackColor(int32_t color) {
    backColor = color;
    control.backColour = static_cast<uint32_t>(color) & 0xFFFFFF;
}

void CNativeEditBox::dumpFields(DumpSink& sink) {
    sink.openObject("control");
    // A secure box's text is nobody's to read.
    sink.text("text", control.model.secure ? std::u16string() : currentText());
    // Taken from the control, not from the block's flags, which give just the starting state.
    sink.boolean("visible", !control.hidden);
    sink.boolean("enabled", dumpEnabled());
    sink.close();
}
