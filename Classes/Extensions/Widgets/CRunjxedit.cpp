/*
 * Drives a native text control laid over the game from a run object, as a single-line field or a
 * multi-line view depending on the flags. createRunObject reads the object's block, sets up the
 * control and its callbacks, then attaches it to the host's layer. From then on the object owns
 * position and size, and place() copies them to the control whenever it draws or is resized.
 * Beginning and ending an edit start and reverse a slide, which handleRunObject advances one step
 * per call by moving the object. The text lives only in the control's model, where actions,
 * conditions and expressions all reach it.
 */
#include "Widgets/CRunjxedit.h"

#include <string>

#include "ByteBuffer.h"
#include "CActExtension.h"
#include "CControlFocus.h"
#include "CControlLayer.h"
#include "CExtension.h"
#include "CFile.h"
#include "CFontInfo.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSystemRoutines.h"
#include "CValue.h"
#include "DumpSink.h"
#include "IRunAppHost.h"
#include "Log.h"
#include "StringUtilities.h"
#include "Widgets/TextFileDecoding.h"

CRunjxedit::CRunjxedit() {
    slide.gotoX = slide.gotoY = ControlSlide::AUTOMATIC;
    slide.gotoSpeed = SLIDE_SPEED;
}
CRunjxedit::~CRunjxedit() = default;

bool CRunjxedit::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    if (ho == nullptr) return false;
    if (file != nullptr) {
        // A block cut short reads zeros from where it ends.
        ho->hoImgWidth = file->readAShort();
        ho->hoImgHeight = file->readAShort();
        // The width of the file's characters decides which form the font record has. Reading the
        // wrong form would shift every field after it.
        font = file->bUnicode ? file->readLogFont() : file->readLogFont16();
        file->skipBytes(64);
        // Only the low 24 bits are kept, so 0xFF102030 becomes 0x102030.
        textColor = static_cast<int32_t>(file->readAColor() & 0xFFFFFF);
        backColor = static_cast<int32_t>(file->readAColor() & 0xFFFFFF);
        file->skipBytes(file->bUnicode ? 80 : 40);  // 40 characters, not used
        // Has to be read before the control is set up below, because multiline() and the other
        // options are tests on these bits.
        flags = file->readAInt();
    }
    // Without a block there is no font yet. A default one keeps the control from being given a
    // null pointer.
    if (!font) font = std::make_unique<CFontInfo>();
    slide.gotoX = slide.gotoY = ControlSlide::AUTOMATIC;
    slide.gotoSpeed = SLIDE_SPEED;
    control.model.multiline = multiline();
    control.model.secure = (flags & FLAG_SECURE) != 0;
    control.model.setText(u"");
    // Each kind reads only its own options. With flags 0x30 the box is multi-line and not
    // editable, and border bits are ignored; on a single-line box the read-only and scrolling bits
    // are ignored instead.
    if (multiline()) {
        scrolling = (flags & FLAG_SCROLLING) != 0;
        control.scrolls = scrolling;
        control.editable = (flags & FLAG_READONLY) == 0;
    } else {
        // The bezel wins when both border bits are set.
        control.border = (flags & FLAG_BEZEL_BORDER) != 0 ? CTextEditControl::BEZEL
                         : (flags & FLAG_LINE_BORDER) != 0 ? CTextEditControl::LINE
                                                           : CTextEditControl::NO_BORDER;
    }
    // The control only borrows the font, which this object owns. Members are destroyed in reverse
    // order, so the control goes before the font it points to.
    control.font = font.get();
    control.textColour = static_cast<uint32_t>(textColor);
    control.backColour = static_cast<uint32_t>(backColor);
    control.hidden = (flags & FLAG_HIDDEN) != 0;
    // The callbacks capture this, so destroyRunObject has to clear them before the object goes.
    control.editingBegan = [this] { editingBegan(); };
    control.editingEnded = [this] { editingEnded(); };
    control.beforeDraw = [this] { place(); };
    // Gives the control its frame before it joins the layer.
    place();
    CRunApp* app = ho->getApplication();
    IRunAppHost* host = app != nullptr ? app->host : nullptr;
    control.attach(host != nullptr ? host->controlLayer() : nullptr, host != nullptr ? host->controlFocus() : nullptr);
    bModified = bEditing = false;
    return true;
}

// Without an application the control keeps the frame it had.
void CRunjxedit::place() {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app != nullptr) app->positionUIElement(&control, ho);
}

// Hands the slide the object's rectangle and the window size, from which it works out where to go.
// Only the multi-line view records that it is being edited, so CND_EDITING stays false for a
// single-line box.
void CRunjxedit::editingBegan() {
    if (multiline()) bEditing = true;
    if (ho == nullptr) return;
    const CRunApp* app = ho->getApplication();
    slide.begin(ho->hoX, ho->hoY, ho->hoImgWidth, ho->hoImgHeight, app != nullptr ? app->gaCxWin : 0,
                app != nullptr ? app->gaCyWin : 0);
}

// Marks the text modified whenever an edit ends, without comparing it to the text before. The
// slide back starts from where the object is now, which may be partway to the target.
void CRunjxedit::editingEnded() {
    if (multiline()) bEditing = false;
    bModified = true;
    if (ho != nullptr) slide.end(ho->hoX, ho->hoY);
}

int32_t CRunjxedit::handleRunObject() {
    // A tap on the game view ends the view's editing.
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (multiline() && bEditing && app != nullptr && app->mouseClick > 0) control.endEditing();
    int32_t x = 0, y = 0;
    // A false step means there is nothing to move, so no redisplay is asked for.
    if (ho == nullptr || !slide.step(x, y)) return 0;
    ho->setPosition(x, y);
    return REFLAG_DISPLAY;
}

// Nothing is drawn through the renderer; the control only needs to follow the object.
void CRunjxedit::displayRunObject(CRenderer*) { place(); }

void CRunjxedit::destroyRunObject(bool) {
    // Cleared before detaching, so that an edit ended by the detach cannot call back into an
    // object being destroyed.
    control.editingBegan = control.editingEnded = control.beforeDraw = nullptr;
    control.detach();
}

// Only the beginning is judged: "  - 5x" and "12abc" pass, while ".5" and "+" fail. Only the space
// character is skipped, not tabs.
bool CRunjxedit::textIsNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') i++;
    // An empty or blank text stops here, before text[i] would read past the end.
    if (i == text.size()) return false;
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (digit(text[i])) return true;
    if (text[i] != u'+' && text[i] != u'-') return false;
    i++;
    while (i < text.size() && text[i] == u' ') i++;
    return i < text.size() && digit(text[i]);
}

// Testing a condition changes nothing, so bModified holds until an action clears it. Numbers 2 and
// 6 are within the declared count but have no case and are false.
bool CRunjxedit::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_VISIBLE: return !control.hidden;
        case CND_ENABLED: return multiline() || control.enabled;
        case CND_MODIFIED: return bModified;
        // Nothing marks a single-line box as being edited.
        case CND_EDITING: return bEditing;
        case CND_NUMBER: return textIsNumber(text());
        default: return false;
    }
}

bool CRunjxedit::loadTextFile(std::u16string_view name) {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app == nullptr) return false;
    std::shared_ptr<ByteBuffer> data = app->loadResourceData(name);
    if (!data || data->length() == 0) return false;
    std::optional<std::u16string> decoded = textfile::decode(*data);
    // The model is touched only after decoding succeeded, so a failed load keeps the current text.
    // bModified is left alone either way.
    if (!decoded) return false;
    control.model.setText(*decoded);
    return true;
}

bool CRunjxedit::saveTextFile(std::u16string_view name) {
    if (ho == nullptr) return false;
    // Kept in a local because the span passed to saveFile only points into it.
    const std::string bytes = textToUtf8(text());
    std::string error;
    // Written whole through a temporary file, so a failure leaves the old file as it was.
    if (ho->saveFile(name, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error)) return true;
    platform::logFormat("Text file write error: %@", error);
    return false;
}

void CRunjxedit::resized() {
    // The frame follows the object; the control is placed over it again.
    place();
}

// Actions with parameters check act for null themselves; those without work even when it is null.
// Numbers with no case are ignored.
void CRunjxedit::action(int32_t num, CActExtension* act) {
    if (ho == nullptr || rh == nullptr) return;
    switch (num) {
        case ACT_LOAD:
            if (act != nullptr) loadTextFile(std::u16string(act->getParamFilename(rh, 0)));
            break;
        case ACT_SAVE:
            if (act != nullptr) saveTextFile(std::u16string(act->getParamFilename(rh, 0)));
            break;
        case ACT_SETTEXT:
            if (act != nullptr) control.model.setText(act->getParamExpString(rh, 0));
            break;
        case ACT_CLEAR: control.model.setText(u""); break;
        case ACT_SHOW: control.hidden = false; break;
        case ACT_HIDE: control.hidden = true; break;
        // Enabling belongs to the single-line field and read-only to the multi-line view; the
        // other kind ignores the action.
        case ACT_ENABLE:
            if (!multiline()) control.enabled = true;
            break;
        case ACT_DISABLE:
            if (!multiline()) control.enabled = false;
            break;
        case ACT_READONLY_ON:
            if (multiline()) control.editable = false;
            break;
        case ACT_READONLY_OFF:
            if (multiline()) control.editable = true;
            break;
        case ACT_SET_MODIFIED: bModified = true; break;
        case ACT_CLEAR_MODIFIED: bModified = false; break;
        case ACT_POSITION: {
            if (act == nullptr) break;
            bool placed = false;
            const uint32_t p = act->getParamPosition(rh, 0, &placed);
            if (!placed) break;
            // The position is packed with x in the low 16 bits and y in the high 16, both signed.
            // 0xFFF60014 gives x 20 and y -10; without the casts to int16_t, y would come out as
            // 65526.
            const int32_t x = static_cast<int16_t>(p & 0xFFFF), y = static_cast<int16_t>(p >> 16);
            ho->setPosition(nativecontrol::lessWindow(x, rh->rhWindowX), nativecontrol::lessWindow(y, rh->rhWindowY));
            ho->redraw();
            break;
        }
        case ACT_X:
            if (act == nullptr) break;
            ho->setX(nativecontrol::lessWindow(act->getParamExpression(rh, 0), rh->rhWindowX));
            ho->redraw();
            break;
        case ACT_Y:
            if (act == nullptr) break;
            ho->setY(nativecontrol::lessWindow(act->getParamExpression(rh, 0), rh->rhWindowY));
            ho->redraw();
            break;
        case ACT_SIZE:
            if (act == nullptr) break;
            {
                // Evaluated once and used for both sides, so 80 makes the box 80 by 80.
                const int32_t size = act->getParamExpression(rh, 0);
                ho->setWidth(size);
                ho->setHeight(size);
            }
            resized();
            break;
        case ACT_WIDTH:
            if (act == nullptr) break;
            ho->setWidth(act->getParamExpression(rh, 0));
            resized();
            break;
        case ACT_HEIGHT:
            if (act == nullptr) break;
            ho->setHeight(act->getParamExpression(rh, 0));
            resized();
            break;
        case ACT_TEXTCOLOR:
            if (act != nullptr) setRunObjectTextColor(act->getParamColour(rh, 0));
            break;
        case ACT_BACKCOLOR:
            if (act == nullptr) break;
            // The field keeps the value as given, for EXP_BACKCOLOR to return, while the control
            // gets only its low 24 bits.
            backColor = act->getParamColour(rh, 0);
            control.backColour = static_cast<uint32_t>(backColor) & 0xFFFFFF;
            break;
        default: break;
    }
}

CValue* CRunjxedit::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    switch (num) {
        case EXP_TEXT: return rh->getTempString(text());
        case EXP_X: return rh->getTempValue(ho->hoX);
        case EXP_Y: return rh->getTempValue(ho->hoY);
        case EXP_WIDTH: return rh->getTempValue(ho->hoImgWidth);
        case EXP_HEIGHT: return rh->getTempValue(ho->hoImgHeight);
        // Parses the text as it stands, without asking textIsNumber first.
        case EXP_VALUE: {
            CValue value;
            parseStringToValue(text(), value);
            return rh->getTempCValue(value);
        }
        case EXP_ONE: return rh->getTempValue(1);
        case EXP_TEXTCOLOR: return rh->getTempValue(textColor);
        case EXP_BACKCOLOR: return rh->getTempValue(backColor);
        default: return nullptr;
    }
}

// Passes the owning pointer along with the control because control.font borrows from it. Replacing
// the font alone would leave the control with a dangling pointer.
void CRunjxedit::setRunObjectFont(const CFontInfo* given, const CRect* rect) {
    setEditControlFont(control, font, given, ho, rect);
}

// Also serves ACT_TEXTCOLOR, so the field and the control change together.
void CRunjxedit::setRunObjectTextColor(int32_t color) {
    textColor = color;
    control.textColour = static_cast<uint32_t>(color) & 0xFFFFFF;
}

void CRunjxedit::dumpFields(DumpSink& sink) {
    sink.openObject("control");
    // A secure box's text is nobody's to read.
    sink.text("text", control.model.secure ? std::u16string() : text());
    sink.boolean("visible", !control.hidden);
    // For a multi-line view this reports whether it can be edited, unlike CND_ENABLED, which is
    // always true there.
    sink.boolean("enabled", multiline() ? control.editable : control.enabled);
    sink.boolean("modified", bModified);
    if (ho != nullptr) {
        sink.integer("width", ho->hoImgWidth);
        sink.integer("height", ho->hoImgHeight);
    }
    sink.close();
}
