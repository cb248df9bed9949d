/*
 * Loads a multi-line text box from its data block, turns flag bits into settings of the native
 * control, and maps condition and action numbers onto that control. The control's editing
 * callbacks are wrapped so that bEditing tracks whether the view is being edited. beforeSlide
 * relies on that field to end editing on a click in the game.
 */
#include "Widgets/CRuniOSMultipleEdit.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CFontInfo.h"
#include "CRun.h"
#include "CRunApp.h"

bool CRuniOSMultipleEdit::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    if (ho == nullptr) return false;
    if (file != nullptr) {
        // A block cut short reads zeros from where it ends.
        ho->hoImgWidth = file->readAInt();
        ho->hoImgHeight = file->readAInt();
        backColor = static_cast<int32_t>(file->readAColor());
        textColor = static_cast<int32_t>(file->readAColor());
        keyboard = file->readAShort();
        readReturnKeyToFont(*file);
        // The skip keeps the reader in step: the text starts right after these bytes.
        file->skipBytes(40);  // 40 bytes whatever the character width, not used
        text = file->readAString();
    }
    // Each bit is tested on its own. Flags of 0x0C, for example, give a scrolling, editable view
    // that is not secure, since 0x20 is clear.
    scrolling = (flags & FLAG_SCROLLING) != 0;
    control.scrolls = scrolling;
    control.editable = (flags & FLAG_EDITABLE) != 0;
    control.model.secure = (flags & FLAG_SECURE) != 0;
    setUp(true);
    bEditing = false;
    // The view follows its editing state.
    auto began = control.editingBegan, ended = control.editingEnded;
    // The wrappers call the saved handlers without testing them, so both must be set by now;
    // calling an empty std::function throws. bEditing changes first, so the saved handler already
    // sees the new state.
    control.editingBegan = [this, began] {
        bEditing = true;
        began();
    };
    control.editingEnded = [this, ended] {
        bEditing = false;
        ended();
    };
    return true;
}

void CRuniOSMultipleEdit::beforeSlide() {
    // A tap on the game view ends editing.
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    // The bEditing test keeps ordinary clicks in the game from reaching endEditing while the view
    // is idle.
    if (bEditing && app != nullptr && app->mouseClick > 0) control.endEditing();
}

bool CRuniOSMultipleEdit::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_BEGAN: return triggered(enterEditCount);
        case CND_ENDED: return triggered(quitEditCount);
        case CND_VISIBLE: return !control.hidden;
        case CND_EDITABLE: return control.editable;
        default: return false;
    }
}

void CRuniOSMultipleEdit::action(int32_t num, CActExtension* act) {
    switch (num) {
        case ACT_BACKCOLOR:
            if (act != nullptr && rh != nullptr) setBackColor(act->getParamColour(rh, 0));
            break;
        case ACT_SHOW: control.hidden = false; break;
        case ACT_HIDE: control.hidden = true; break;
        case ACT_EDITABLE: control.editable = true; break;
        case ACT_READONLY:
            // A view made read-only stops being edited.
            control.editable = false;
            control.endEditing();
            break;
        case ACT_SETTEXT:
            // Without the action or the run the parameter cannot be read, and the text stays as it
            // was.
            if (act != nullptr && rh != nullptr) setText(act->getParamExpString(rh, 0));
            break;
        default: break;
    }
}
