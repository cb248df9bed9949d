/*
 * Reads a button's settings from the object's data block, copies them into a CButtonControl and
 * hands that control to the host's control layer through a handle. The control reports back
 * through two callbacks: clicked raises the event, and beforeDraw lays the control over the object
 * again. Actions and conditions work on the control's own enabled and hidden fields, so there is
 * no second copy to keep in step. The two free functions hold the click bookkeeping, which
 * CRunjxbutton uses as well.
 */
#include "Widgets/CRuniOSButton.h"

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

CRuniOSButton::CRuniOSButton() = default;
CRuniOSButton::~CRuniOSButton() = default;

int32_t CRuniOSButton::alignmentOf(int32_t code) {
    static constexpr int32_t table[4] = {CButtonControl::CENTRE, CButtonControl::START, CButtonControl::END,
                                         CButtonControl::FILL};
    // The range test comes before the lookup, so a stray code such as 4 or -1 gives CENTRE and
    // never indexes outside the table.
    return code >= 0 && code < 4 ? table[code] : CButtonControl::CENTRE;
}

bool CRuniOSButton::createRunObject(CFile* file, CCreateObjectInfo*, int32_t version) {
    if (ho == nullptr) return false;
    if (file != nullptr) {
        // A block cut short reads zeros from where it ends.
        ho->hoImgWidth = file->readAInt();
        ho->hoImgHeight = file->readAInt();
        type = file->readAShort();
        // A version 0 block has no flags field. Reading one there would shift the fields that
        // follow.
        if (version > 0) flags = file->readAShort();
        fontColor = static_cast<int32_t>(file->readAColor());
        vAlign = file->readAShort();
        hAlign = file->readAShort();
        for (int16_t& image : images) image = file->readAShort();
        fontInfo = file->readLogFont();
        text = file->readAString();
    }
    // Covers both a missing block and a font read that gives nothing, so fontInfo is not null from
    // here on.
    if (!fontInfo) fontInfo = std::make_unique<CFontInfo>();
    ho->loadImageList(images.data(), 4);
    button.kind = type;
    button.vAlign = alignmentOf(vAlign);
    button.hAlign = alignmentOf(hAlign);
    button.title = text;
    button.titleColour = static_cast<uint32_t>(fontColor);
    // An image that is not loaded leaves its state without one.
    for (size_t i = 0; i < images.size(); i++) button.images[i] = images[i] >= 0 ? ho->getImage(images[i]) : nullptr;
    // Both callbacks capture this object, which is why destroyRunObject clears them.
    button.clicked = [this] { buttonClicked(); };
    button.beforeDraw = [this] { place(); };
    place();
    // No click has been recorded yet; buttonClicked replaces this with the event count.
    clickCount = -1;
    CRunApp* app = ho->getApplication();
    // Without an application or a host the layer is null, and the handle is made all the same.
    handle = std::make_unique<CControlHandle>(app != nullptr && app->host != nullptr ? app->host->controlLayer() : nullptr,
                                              &button);
    handle->add();
    return true;
}

void CRuniOSButton::place() {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app != nullptr) app->positionUIElement(&button, ho);
}

void CRuniOSButton::displayRunObject(CRenderer*) { place(); }

void CRuniOSButton::destroyRunObject(bool) {
    // The callbacks go first, so that giving up the handle cannot call back into an object being
    // destroyed.
    button.clicked = nullptr;
    button.beforeDraw = nullptr;
    handle.reset();
}

void raiseButtonClicked(CRun* rh, CExtension* ho, int32_t condition, int32_t& clickedAt) {
    if (rh == nullptr || ho == nullptr) return;
    // The resume must come before the test. If the pause counter is still not zero afterwards, the
    // click is dropped and clickedAt keeps its old value.
    rh->resume();
    if (rh->rh2PauseCompteur != 0) return;
    // Stored before the event is pushed, so a condition tested on that event already finds the
    // right count.
    clickedAt = ho->getEventCount();
    ho->pushEvent(condition, 0);
}

bool buttonClickedNow(CExtension* ho, int32_t clickedAt, const CControlView* control) {
    if (ho == nullptr || !ho->eventHoldsNow(clickedAt)) return false;
    if (CRunApp* app = ho->getApplication())
        for (int i = 0; i < 4; i++) app->lastInteraction[i] = control != nullptr ? control->frame[i] : 0;
    return true;
}

void CRuniOSButton::buttonClicked() { raiseButtonClicked(rh, ho, CND_CLICKED, clickCount); }

bool CRuniOSButton::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_CLICKED: return buttonClickedNow(ho, clickCount, &button);
        case CND_ENABLED: return button.enabled;
        case CND_VISIBLE: return !button.hidden;
        default: return false;
    }
}

void CRuniOSButton::action(int32_t num, CActExtension* act) {
    switch (num) {
        case ACT_ENABLE: button.enabled = true; break;
        case ACT_DISABLE: button.enabled = false; break;
        case ACT_SETTEXT:
            if (act == nullptr || rh == nullptr) return;
            text = act->getParamExpString(rh, 0);
            // The title and text change together: the control shows the title, while the
            // expression and the dump answer from text.
            button.title = text;
            break;
        case ACT_SHOW: button.hidden = false; break;
        case ACT_HIDE: button.hidden = true; break;
        default: break;
    }
}

CValue* CRuniOSButton::expression(int32_t num) {
    if (num != EXP_TEXT || rh == nullptr) return nullptr;
    return rh->getTempString(text);
}

void CRuniOSButton::dumpFields(DumpSink& sink) {
    sink.openObject("control");
    sink.text("text", text);
    sink.boolean("visible", !button.hidden);
    sink.boolean("enabled", button.enabled);
    sink.close();
}
