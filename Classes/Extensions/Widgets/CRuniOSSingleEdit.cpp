/*
 * Loads a single-line text field from its data block, passes its border, placeholder, clear mode
 * and secure setting to the native control, and maps condition and action numbers onto it. Set-up,
 * colours and text changes go through the base class, which also answers the began and ended
 * conditions from their stored counts.
 */
#include "Widgets/CRuniOSSingleEdit.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CFontInfo.h"
#include "CRun.h"

bool CRuniOSSingleEdit::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    if (ho == nullptr) return false;
    if (file != nullptr) {
        // A block cut short reads zeros from where it ends.
        ho->hoImgWidth = file->readAInt();
        ho->hoImgHeight = file->readAInt();
        border = file->readAShort();
        backColor = static_cast<int32_t>(file->readAColor());
        textColor = static_cast<int32_t>(file->readAColor());
        keyboard = file->readAShort();
        correction = file->readAShort();
        clear = file->readAShort();
        readReturnKeyToFont(*file);
        // Unlike in the multi-line box, the gap depends on the character width: 40 characters take
        // 80 bytes in a Unicode file and 40 otherwise. A wrong length would make both strings
        // below start in the wrong place.
        file->skipBytes(file->bUnicode ? 80 : 40);  // 40 characters, not used
        text = file->readAString();
        placeHolder = file->readAString();
    }
    control.border = border;
    control.placeholder = placeHolder;
    control.clearMode = clear;
    // The secure bit is 0x08 here, the value that means editable in the multi-line box, so the
    // flag constants of the two classes cannot be exchanged.
    control.model.secure = (flags & FLAG_SECURE) != 0;
    // A desktop is no tablet: the number pad always gets its Done bar.
    control.doneBar = keyboard == KEYBOARD_NUMBER_PAD;
    setUp(false);
    return true;
}

bool CRuniOSSingleEdit::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_ENABLED: return control.enabled;
        case CND_BEGAN: return triggered(enterEditCount);
        case CND_ENDED: return triggered(quitEditCount);
        case CND_VISIBLE: return !control.hidden;
        default: return false;
    }
}

void CRuniOSSingleEdit::action(int32_t num, CActExtension* act) {
    switch (num) {
        case ACT_ENABLE: control.enabled = true; break;
        case ACT_DISABLE:
            // A field that is disabled stops being edited.
            control.enabled = false;
            // The field is disabled before editing ends, so code run by that ending finds it
            // already disabled.
            control.endEditing();
            break;
        case ACT_BACKCOLOR:
            if (act != nullptr && rh != nullptr) setBackColor(act->getParamColour(rh, 0));
            break;
        case ACT_SHOW: control.hidden = false; break;
        case ACT_HIDE: control.hidden = true; break;
        case ACT_SETTEXT:
            if (act != nullptr && rh != nullptr) setText(act->getParamExpString(rh, 0));
            break;
        default: break;
    }
}
