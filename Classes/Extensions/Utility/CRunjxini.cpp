/*
 * Gives events an INI file to read, write and delete in, through a current file, group and item
 * that the shorter forms of the actions and expressions fall back on. Values are stored as decimal
 * text and positions as an "x,y" pair, so strings, numbers and positions share the same write
 * path. Changes wait in memory at first: handleRunObject() saves them when saveCounter runs out,
 * and destruction writes what is left.
 */
#include "CRunjxini.h"

#include <string>

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CIni.h"
#include "CObjInfo.h"
#include "CRun.h"
#include "CValue.h"
#include "Helpers.h"
#include "StringUtilities.h"
#include "UtilityText.h"

namespace {

enum IniAction : int32_t {
    ACT_SETCURRENTGROUP = 0,
    ACT_SETCURRENTITEM,
    ACT_SETVALUE,
    ACT_SAVEPOSITION,
    ACT_LOADPOSITION,
    ACT_SETSTRING,
    ACT_SETCURRENTFILE,
    ACT_SETVALUEITEM,
    ACT_SETVALUEGROUPITEM,
    ACT_SETSTRINGITEM,
    ACT_SETSTRINGGROUPITEM,
    ACT_DELETEITEM,
    ACT_DELETEGROUPITEM,
    ACT_DELETEGROUP,
};

// The order matters beyond the numbering: expression() takes the first and last names as its valid
// range and treats everything from EXP_GETVALUEITEM on as having an item parameter.
enum IniExpression : int32_t {
    EXP_GETVALUE = 0,
    EXP_GETSTRING,
    EXP_GETVALUEITEM,
    EXP_GETVALUEGROUPITEM,
    EXP_GETSTRINGITEM,
    EXP_GETSTRINGGROUPITEM,
};

std::u16string decimalText(int32_t value) { return asciiToText(std::to_string(value)); }

// A string parameter of the expression being computed, copied: the next read may reuse its value.
std::u16string stringParam(CExtension* ho) {
    CValue* v = ho != nullptr ? ho->getExpParam() : nullptr;
    return v != nullptr ? v->getString() : std::u16string();
}

}  // namespace

CRunjxini::CRunjxini() = default;
CRunjxini::~CRunjxini() = default;

bool CRunjxini::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    if (file != nullptr) {
        iniFlags = file->readAShort();
        std::u16string name = file->readAString();
        // An empty name in the data leaves iniName at the value it already had.
        if (!name.empty()) iniName = std::move(name);
    }
    ini = std::make_unique<CIni>(ho != nullptr ? ho->getApplication() : nullptr);
    ini->loadIni(iniName);
    saveCounter = 0;
    return true;
}

// A counter of 3 falls to 2, 1 and 0 over three calls, and the third one saves. At 0 the test
// fails at once and nothing is written until the counter is set again. The countdown depends on
// being called every loop, so no one-shot flag is returned.
int32_t CRunjxini::handleRunObject() {
    // A write that fails is tried again after another delay; the lines wait in memory meanwhile.
    if (saveCounter > 0 && --saveCounter == 0 && ini && !ini->saveIni()) saveCounter = SAVE_DELAY;
    return 0;
}

void CRunjxini::destroyRunObject(bool) {
    // Lines still waiting are written, whether their delay ran out or an earlier write failed: a
    // file only read stays as it is, a missing one missing.
    if (ini) ini->saveIni();
    ini.reset();
}

// ---------------------------------------------------------------------------------------------
// Reading and writing at a group and an item of the current file

void CRunjxini::writeString(std::u16string_view group, std::u16string_view item, std::u16string_view value) {
    if (!ini) return;
    // A write that CIni answers with false is not passed on to changed(); the two deletions below
    // call it whatever they found.
    if (ini->writePrivateProfileString(group, item, value, iniName)) changed();
}

// Numbers have no form of their own in the file: 42 is written as the text "42", which
// readString() can return as it is and readValue() parses back.
void CRunjxini::writeValue(std::u16string_view group, std::u16string_view item, int32_t value) {
    writeString(group, item, decimalText(value));
}

void CRunjxini::deleteItem(std::u16string_view group, std::u16string_view item) {
    if (!ini) return;
    ini->deleteItem(group, item, iniName);
    changed();
}

void CRunjxini::deleteGroup(std::u16string_view group) {
    if (!ini) return;
    ini->deleteGroup(group, iniName);
    changed();
}

std::u16string CRunjxini::readString(std::u16string_view group, std::u16string_view item) {
    return ini ? ini->getPrivateProfileString(group, item, u"", iniName) : std::u16string();
}

int32_t CRunjxini::readValue(std::u16string_view group, std::u16string_view item) {
    return utilitytext::decimalInteger(readString(group, item));
}

// The item is built from the name in the object's list, as in "pos.Player", not from the single
// instance. Instances that share a name therefore share one stored position in a group, and the
// last one saved replaces the others. An object without a name uses plain "pos.".
std::u16string CRunjxini::positionItem(CObject* object) {
    std::u16string item = u"pos.";
    if (object->hoOiList != nullptr && object->hoOiList->oilName) item += *object->hoOiList->oilName;
    return item;
}

void CRunjxini::savePosition(CObject* object) {
    if (object == nullptr) return;
    writeString(iniCurrentGroup, positionItem(object),
                asciiToText(std::to_string(object->hoX) + "," + std::to_string(object->hoY)));
}

void CRunjxini::loadPosition(CObject* object) {
    if (object == nullptr || !ini) return;
    // The default "X" marks an absent item. That and a text without a comma leave the object where
    // it is, rather than moving it to a half-read position.
    std::u16string text = ini->getPrivateProfileString(iniCurrentGroup, positionItem(object), u"X", iniName);
    size_t comma = text.find(u',');
    if (text == u"X" || comma == std::u16string::npos) return;
    // For "120,48" the comma is at index 3, so x is read from "120" and y from "48".
    object->hoX = utilitytext::decimalInteger(std::u16string_view(text).substr(0, comma));
    object->hoY = utilitytext::decimalInteger(std::u16string_view(text).substr(comma + 1));
    if (object->roc) {
        // The coordinates were assigned directly, so the object is flagged here as changed and due
        // for a collision check. Objects without a roc only get the coordinates.
        object->roc->rcChanged = 1;
        object->roc->rcCheckCollides = 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void CRunjxini::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    // Strings are copied as they are read: the run's temporary values may be reused by the next.
    auto text = [&](int32_t n) { return std::u16string(act->getParamExpString(rh, n)); };
    auto number = [&](int32_t n) { return act->getParamExpression(rh, n); };
    switch (num) {
        case ACT_SETCURRENTGROUP:
            iniCurrentGroup = text(0);
            break;
        case ACT_SETCURRENTITEM:
            iniCurrentItem = text(0);
            break;
        case ACT_SETVALUE:
            writeValue(iniCurrentGroup, iniCurrentItem, number(0));
            break;
        case ACT_SAVEPOSITION:
            savePosition(act->getParamObject(rh, 0));
            break;
        case ACT_LOADPOSITION:
            loadPosition(act->getParamObject(rh, 0));
            break;
        case ACT_SETSTRING:
            writeString(iniCurrentGroup, iniCurrentItem, text(0));
            break;
        case ACT_SETCURRENTFILE:
            // Only the name changes; the current group and item stay. The reads, writes and
            // deletions pass iniName along on each call, so the next one already refers to the new
            // file.
            iniName = act->getParamFilename(rh, 0);
            break;
        case ACT_SETVALUEITEM: {
            std::u16string item = text(0);
            writeValue(iniCurrentGroup, item, number(1));
            break;
        }
        case ACT_SETVALUEGROUPITEM: {
            // Declarators in one declaration are initialized from left to right, so the group is
            // read before the item. Placed directly in the call below, the reads would have no
            // guaranteed order.
            std::u16string group = text(0), item = text(1);
            writeValue(group, item, number(2));
            break;
        }
        case ACT_SETSTRINGITEM: {
            std::u16string item = text(0), value = text(1);
            writeString(iniCurrentGroup, item, value);
            break;
        }
        case ACT_SETSTRINGGROUPITEM: {
            std::u16string group = text(0), item = text(1), value = text(2);
            writeString(group, item, value);
            break;
        }
        case ACT_DELETEITEM:
            deleteItem(iniCurrentGroup, text(0));
            break;
        case ACT_DELETEGROUPITEM: {
            std::u16string group = text(0), item = text(1);
            deleteItem(group, item);
            break;
        }
        case ACT_DELETEGROUP:
            deleteGroup(text(0));
            break;
        default:
            break;
    }
}

CValue* CRunjxini::expression(int32_t num) {
    // An unknown number is refused before a parameter is read.
    if (rh == nullptr || num < EXP_GETVALUE || num > EXP_GETSTRINGGROUPITEM) return nullptr;
    // 0 and 1 read at the current group and item, 2 and 4 at an item of the current group, 3 and 5
    // at a group and an item; the parameters are read in that order.
    std::u16string group = iniCurrentGroup, item = iniCurrentItem;
    if (num == EXP_GETVALUEGROUPITEM || num == EXP_GETSTRINGGROUPITEM) group = stringParam(ho);
    // EXP_GETVALUE and EXP_GETSTRING lie below this bound and read no parameter, EXP_GETSTRINGITEM
    // reads an item only, and EXP_GETSTRINGGROUPITEM has already taken its group above, so this
    // read gets the second parameter.
    if (num >= EXP_GETVALUEITEM) item = stringParam(ho);
    bool asString = num == EXP_GETSTRING || num == EXP_GETSTRINGITEM || num == EXP_GETSTRINGGROUPITEM;
    return asString ? rh->getTempString(readString(group, item)) : rh->getTempValue(readValue(group, item));
}
