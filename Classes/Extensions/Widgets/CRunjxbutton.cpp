/*
 * Builds one of several button kinds from the object's data block: a push button, an image button
 * or a switch, or no control at all. At most one of button and bswitch exists, and control() gives
 * the code a common view of it. Clicks go through the helpers shared with CRuniOSButton. Actions
 * that move or resize change the object's own fields first, and place() then carries the result to
 * the control. A switch also registers a tick callback that moves its knob.
 */
#include "Widgets/CRunjxbutton.h"

#include <algorithm>
#include <cmath>

#include "CActExtension.h"
#include "CControlLayer.h"
#include "CExtension.h"
#include "CFile.h"
#include "CFontInfo.h"
#include "CImage.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DumpSink.h"
#include "IRunAppHost.h"
#include "Widgets/CRuniOSButton.h"

CRunjxbutton::CRunjxbutton() = default;
CRunjxbutton::~CRunjxbutton() = default;

namespace jxbutton {

// The block's readers: without a block every field reads zero (a block cut short does too).
int16_t readShort(CFile* f) { return f != nullptr ? f->readAShort() : 0; }
int32_t readInt(CFile* f) { return f != nullptr ? f->readAInt() : 0; }
int32_t readColour(CFile* f) { return f != nullptr ? static_cast<int32_t>(f->readAColor()) : 0; }

}  // namespace jxbutton

bool CRunjxbutton::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    if (ho == nullptr) return false;
    // The reads follow the order of the block, and the size fields here are shorts, unlike the
    // ints of CRuniOSButton.
    ho->hoImgWidth = jxbutton::readShort(file);
    ho->hoImgHeight = jxbutton::readShort(file);
    buttonType = jxbutton::readShort(file);
    buttonCount = jxbutton::readShort(file);
    flags = jxbutton::readInt(file);
    // The font lies between the flags and the colours, so it must be read here even though
    // setUpButton does not use it.
    if (file != nullptr) font = file->readLogFont();
    if (!font) font = std::make_unique<CFontInfo>();
    foreColour = jxbutton::readColour(file);
    backColour = jxbutton::readColour(file);
    for (int16_t& image : buttonImages) image = jxbutton::readShort(file);
    text.clear();
    // Nothing is shown; the clicked count keeps its first value, 0.
    if (buttonType == NOTHING) return true;

    if (buttonType == PUSH) {
        button = std::make_unique<CButtonControl>();
    } else if (buttonType == SWITCH) {
        bswitch = std::make_unique<CSwitchControl>();
    } else if (buttonType == IMAGES_SIZED || buttonType == IMAGES_TITLED) {
        // The images are loaded before their sizes are asked for just below.
        ho->loadImageList(buttonImages.data(), 3);
        button = std::make_unique<CButtonControl>();
        if (buttonType == IMAGES_SIZED) {
            // As large as the largest image; 1 x 1 without a loaded one.
            ho->hoImgWidth = 1;
            ho->hoImgHeight = 1;
            for (int16_t h : buttonImages) {
                CImage* image = h != -1 ? ho->getImage(h) : nullptr;
                if (image == nullptr) continue;
                // Width and height grow separately: images of 32 x 40 and 64 x 16 give an object
                // of 64 x 40.
                ho->hoImgWidth = std::max(static_cast<int32_t>(ho->hoImgWidth), image->getWidth());
                ho->hoImgHeight = std::max(static_cast<int32_t>(ho->hoImgHeight), image->getHeight());
            }
        }
    }

    (void)jxbutton::readShort(file);
    (void)jxbutton::readInt(file);
    // The short and the int read just before are dropped, but they must be read for this field and
    // the text to come from the right place.
    alignImageText = jxbutton::readShort(file);
    if (file != nullptr) text = file->readAString();

    CRunApp* app = ho->getApplication();
    CControlLayer* layer = app != nullptr && app->host != nullptr ? app->host->controlLayer() : nullptr;
    // A type outside the handled ones has neither control, so it gets no handle and yet counts as
    // created.
    if (button) {
        setUpButton();
        handle = std::make_unique<CControlHandle>(layer, button.get());
        handle->add();
    } else if (bswitch) {
        setUpSwitch();
        handle = std::make_unique<CControlHandle>(layer, bswitch.get());
        handle->add();
    }
    // From here on a click has to be recorded before the clicked condition can hold.
    clickedEvent = -1;
    return true;
}

void CRunjxbutton::setUpButton() {
    CButtonControl& b = *button;
    b.kind = CButtonControl::ROUNDED;
    b.vAlign = b.hAlign = CButtonControl::CENTRE;
    // A button sized by its images starts without a title, though text still keeps the block's
    // string for the expression.
    if (buttonType != IMAGES_SIZED) b.title = text;
    b.titleColour = static_cast<uint32_t>(foreColour);
    place();
    auto imageOf = [this](int16_t h) { return h >= 0 ? ho->getImage(h) : nullptr; };
    // One image serves both the normal and the disabled state. A negative number leaves the
    // control's image for that state as it was.
    if (buttonImages[0] >= 0) b.images[CButtonControl::NORMAL] = b.images[CButtonControl::DISABLED] = imageOf(buttonImages[0]);
    if (buttonImages[1] >= 0) b.images[CButtonControl::HIGHLIGHTED] = imageOf(buttonImages[1]);
    if (buttonImages[2] >= 0) b.images[CButtonControl::SELECTED] = imageOf(buttonImages[2]);
    if ((flags & FLAG_HIDDEN) != 0) b.hidden = true;
    // Both callbacks capture this object and are cleared in destroyRunObject.
    b.clicked = [this] { buttonClicked(); };
    b.beforeDraw = [this] { place(); };
}

void CRunjxbutton::setUpSwitch() {
    CSwitchControl& s = *bswitch;
    place();
    CRunApp* app = ho->getApplication();
    // A missing application or a frame rate of zero or less counts as 60, so the step count below
    // has a usable rate.
    const int32_t rate = app != nullptr && app->gaFrameRate > 0 ? app->gaFrameRate : 60;
    // The step count grows with the frame rate so that the slide takes about the same time: 30
    // frames a second give about half the steps of 60.
    s.setStepsPerSlide(static_cast<int32_t>(std::lround(SLIDE_SECONDS * rate)));
    s.clicked = [this] { buttonClicked(); };
    s.beforeDraw = [this] { place(); };
    // The knob slides one step per tick.
    if (app != nullptr && app->host != nullptr)
        if (CTickServices* ticks = app->host->tickServices()) slide = ticks->add([this] { bswitch->step(); });
}

CControlView* CRunjxbutton::control() const {
    // The button is tried first; with neither control the result is null, which callers have to
    // test.
    if (button) return button.get();
    return bswitch.get();
}

void CRunjxbutton::place() {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    CControlView* c = control();
    if (app == nullptr || c == nullptr) return;
    app->positionUIElement(c, ho);
    // Must follow the placing, so that the switch has its own size again after being laid at the
    // object's rectangle.
    if (bswitch) bswitch->keepOwnSize();
}

void CRunjxbutton::displayRunObject(CRenderer*) { place(); }

void CRunjxbutton::destroyRunObject(bool) {
    // Goes first because the tick callback uses bswitch and this object without a test.
    slide.reset();
    if (button) button->clicked = button->beforeDraw = nullptr;
    // With the callbacks cleared, nothing the handle does while it is released can reach this
    // object.
    if (bswitch) bswitch->clicked = bswitch->beforeDraw = nullptr;
    handle.reset();
}

void CRunjxbutton::buttonClicked() { raiseButtonClicked(rh, ho, CND_CLICKED, clickedEvent); }

bool CRunjxbutton::condition(int32_t num, CCndExtension*) {
    switch (num) {
        // False for the button kinds, which have no on state.
        case CND_ON: return bswitch && bswitch->isOn();
        case CND_CLICKED: return buttonClickedNow(ho, clickedEvent, control());
        case CND_VISIBLE: {
            const CControlView* c = control();
            // An object without a control counts as visible; dumpFields applies the same rule.
            return c == nullptr || c->controlShown();
        }
        case CND_ALWAYS: return true;
        default: return false;
    }
}

void CRunjxbutton::action(int32_t num, CActExtension* act) {
    if (ho == nullptr) return;
    // Serves both kinds, and does nothing when there is no control.
    auto hide = [this](bool hidden) {
        if (button) button->hidden = hidden;
        if (bswitch) bswitch->hidden = hidden;
    };
    switch (num) {
        case ACT_SETTEXT:
            if (act == nullptr || rh == nullptr) return;
            // The text is stored for each kind, so the expression returns it even where no button
            // shows it.
            text = act->getParamExpString(rh, 0);
            if (button) button->title = text;
            return;
        case ACT_SHOW: hide(false); return;
        case ACT_HIDE: hide(true); return;
        case ACT_SWITCHON:
        case ACT_SWITCHOFF:
            if (bswitch) bswitch->setOn(num == ACT_SWITCHON, true);
            return;
        default: break;
    }
    // The actions from here on read a parameter and so need both the action and the run; those
    // above that take none have already returned.
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case ACT_SETPOSITION: {
            bool placed = false;
            const uint32_t p = act->getParamPosition(rh, 0, &placed);
            // When no position could be found, the object stays where it is.
            if (!placed) return;
            // The position packs x in the low 16 bits and y in the high 16. The casts bring the
            // sign back: 0xFFF60064 gives x 100 and y -10.
            const auto x = static_cast<int16_t>(p & 0xFFFF), y = static_cast<int16_t>(p >> 16);
            ho->hoX = nativecontrol::lessWindow(x, rh->rhWindowX);
            ho->hoY = nativecontrol::lessWindow(y, rh->rhWindowY);
            break;
        }
        case ACT_SETWIDTH: ho->hoImgWidth = act->getParamExpression(rh, 0); break;
        case ACT_SETHEIGHT: ho->hoImgHeight = act->getParamExpression(rh, 0); break;
        case ACT_SETX:
            ho->hoX = nativecontrol::lessWindow(act->getParamExpression(rh, 0), rh->rhWindowX);
            break;
        case ACT_SETY:
            ho->hoY = nativecontrol::lessWindow(act->getParamExpression(rh, 0), rh->rhWindowY);
            break;
        default: return;
    }
    // Reached by the cases that changed the position or size, so the control follows at once and
    // does not wait for the next display.
    place();
}

CValue* CRunjxbutton::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    switch (num) {
        // Size and position come from the object, not the control, so they also answer for a type
        // without one. A switch may differ from them, as it keeps its own size.
        case EXP_WIDTH: return rh->getTempValue(ho->hoImgWidth);
        case EXP_HEIGHT: return rh->getTempValue(ho->hoImgHeight);
        case EXP_X: return rh->getTempValue(ho->hoX);
        case EXP_Y: return rh->getTempValue(ho->hoY);
        case EXP_TEXT:
            ho->getExpParam();  // read and left unused
            return rh->getTempString(text);
        default: return nullptr;
    }
}

void CRunjxbutton::dumpFields(DumpSink& sink) {
    const CControlView* c = control();
    sink.openObject("control");
    sink.text("text", text);
    sink.boolean("visible", c == nullptr || c->controlShown());
    // Written for a switch alone; its absence from the dump marks the other kinds.
    if (bswitch) sink.boolean("on", bswitch->isOn());
    sink.close();
}
