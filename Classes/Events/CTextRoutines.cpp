// The text object's own actions and expressions, and the question object's conditions and action.
#include <algorithm>
#include <cstdint>
#include <string>

#include "CCommonExpressions.h"
#include "CCommonRoutines.h"
#include "CDefTexts.h"
#include "CEventProgram.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CQualToOiList.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CSystemRoutines.h"
#include "CText.h"
#include "CommonRoutineSupport.h"
#include "Helpers.h"
#include "PositionParam.h"

namespace textroutines {
namespace {

using commonroutines::intData;
using commonroutines::shortData;

// A parameter's code tells how to read it: a colour or paragraph code means the value is stored in
// the data, the time expression code means it has to be evaluated.
constexpr int16_t PARAM_COLOUR = 24;
constexpr int16_t PARAM_PARAGRAPH = 31;
constexpr int16_t PARAM_TIME_EXPRESSION = 22;
constexpr int16_t OBJ_TEXT_TYPE = 3;

CValue& result(CRun* rh) { return *rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]; }

// Gives null for a missing object, another type or another class, so callers need only one test.
CText* textOf(CObject* ho) { return ho != nullptr && ho->hoType == OBJ_TEXT_TYPE ? dynamic_cast<CText*>(ho) : nullptr; }
CText* actionText(tagEVT act, CRun* rh) { return textOf(commonroutines::actionObject(act, rh)); }
CText* expressionText(CRun* rh) {
    if (rh->rhEvtProg == nullptr) return nullptr;
    // Reads the object list from the current token, so it has to run before skipExpToken moves on.
    return textOf(rh->rhEvtProg->get_ExpressionObjects(rh->rh4ExpToken.expOiList()));
}

int32_t lastLayer(CRun* rh) {
    return rh->rhFrame != nullptr && rh->rhFrame->nLayers > 0 ? rh->rhFrame->nLayers - 1 : 0;
}

// Redraws a text whose paragraph changed and is shown.
void changeParagraph(CText* text, int32_t n) {
    // When txtChange reports no change, the text is left unmarked and no redraw is asked for.
    if (!text->txtChange(n)) return;
    if (text->roc) text->roc->rcChanged = 1;
    text->modif();
}

// Calls f with each object-info handle the action names: its own, or each of its qualifier's.
template <typename F>
void forEachHandle(tagEVT act, CRun* rh, F&& f) {
    int16_t list = act.evtOiList();
    if (list == -1 || rh->rhEvtProg == nullptr) return;
    if (CQualToOiList* q = rh->rhEvtProg->qualAt(list)) {
        // The list holds pairs with the handle first, hence the step of 2; nQoi counts entries,
        // not pairs. With 5, 9, 7, 12 and nQoi 4, f gets 5 and 7. A -1 in a handle's place ends
        // the list early.
        for (int k = 0; q->qoiList && k < q->nQoi && q->qoiList[k] != -1; k += 2) f(q->qoiList[k], true);
        return;
    }
    f(act.evtOi(), false);
}

void display(tagEVT act, CRun* rh, bool flash) {
    tagEVP position = act.param(0);
    int32_t k = shortData(act.param(1));
    int32_t time = 0;
    if (flash) {
        tagEVP p = act.param(2);
        // Evaluated once, ahead of the loop, so an expression with a changing result is not run
        // again for each handle.
        time = p && p.evpCode() == PARAM_TIME_EXPRESSION ? rh->get_EventExpressionInt(p) : intData(p);
    }
    forEachHandle(act, rh, [&](int16_t oi, bool qualified) {
        int32_t number = displayText(rh, position, oi, k);
        // Texts named through a qualifier are displayed but get no flash time. The range test
        // covers the -1 that displayText returns on failure.
        if (!flash || qualified || number < 0 || static_cast<size_t>(number) >= rh->rhObjectList.size()) return;
        CObject* ho = rh->rhObjectList[static_cast<size_t>(number)];
        if (ho != nullptr && ho->ros) {
            // Has to follow displayText, which resets rsFlash to 0 on a text it shows again.
            ho->ros->rsFlash = time;
            ho->ros->rsFlashCpt = time;
        }
    });
}

uint32_t colourParam(CRun* rh, tagEVP p) {
    // A missing parameter gives colour 0; any code other than the colour one is evaluated as an
    // expression.
    if (!p) return 0;
    if (p.evpCode() == PARAM_COLOUR) return static_cast<uint32_t>(intData(p));
    return static_cast<uint32_t>(rh->get_EventExpressionInt(p));
}

}  // namespace

// Shows paragraph k of object info oi at a position, reusing a text that already stands at exactly
// that point and creating one otherwise, so that repeated calls do not pile up texts. Returns the
// object's number, or -1 when the position can't be resolved or the creation fails.
int32_t displayText(CRun* rh, tagEVP position, int16_t oi, int32_t k) {
    if (!position || position.dataSize() < tagPPA::SIZE) return -1;
    CPositionInfo info;
    if (!resolvePositionParam(rh, position.position(), PPA_DIRINFRAME, info)) return -1;
    for (CObject* ho : rh->rhObjectList) {
        // A text being destroyed goes at the tick's end: it is not shown again.
        if (ho == nullptr || ho->hoType != OBJ_TEXT_TYPE || ho->hoOi != oi || ho->hoX != info.x || ho->hoY != info.y ||
            (ho->hoFlags & CObject::HOF_DESTROYED) != 0)
            continue;
        CText* text = textOf(ho);
        if (text == nullptr) continue;
        if (text->ros) text->ros->obShow();
        text->hoFlags &= static_cast<uint16_t>(~CObject::HOF_HIDDEN);
        // Overwritten before txtChange, so the paragraph number the text had before plays no part
        // in the change.
        text->rsMini = -2;
        text->txtChange(k);
        if (text->roc) text->roc->rcChanged = 1;
        text->modif();
        if (text->ros) {
            // Ends a flash still running from an earlier display; display sets a new time
            // afterwards if one is wanted.
            text->ros->rsFlash = 0;
            text->ros->rsFlags |= CRSpr::RSFLAG_SHOWN;
        }
        // The first match ends the search, so a second text at the same point stays as it is.
        return text->hoNumber;
    }
    // The first -1 stands where actAsk passes its level-object handle: this text comes from none.
    // It goes on the last layer.
    int32_t number = rh->f_CreateObject(-1, oi, info.x, info.y, 0, 0, lastLayer(rh), -1);
    if (number < 0 || static_cast<size_t>(number) >= rh->rhObjectList.size()) return -1;
    if (CText* text = textOf(rh->rhObjectList[static_cast<size_t>(number)])) text->txtChange(k);
    return number;
}

// ---- Text actions

void actDestroy(tagEVT act, CRun* rh) {
    // Goes no further unless the action's object is a text; the destruction itself is left to the
    // common routine.
    if (actionText(act, rh) == nullptr) return;
    commonroutines::actDestroy(act, rh);
}
void actDisplay(tagEVT act, CRun* rh) { display(act, rh, false); }
void actDisplayFlash(tagEVT act, CRun* rh) { display(act, rh, true); }
void actSetColor(tagEVT act, CRun* rh) {
    // Read before the object is looked up, so an expression in the parameter is evaluated even
    // when there is no text to colour.
    uint32_t c = colourParam(rh, act.param(0));
    CText* text = actionText(act, rh);
    if (text == nullptr) return;
    // The parameter and rsTextColor keep red and blue at opposite ends, so they are swapped here.
    text->rsTextColor = static_cast<int32_t>(swapRedBlue(c));
    text->modif();
}
void actShowParagraph(tagEVT act, CRun* rh) {
    tagEVP p = act.param(0);
    int32_t n = 0;
    if (p) {
        if (p.evpCode() == PARAM_PARAGRAPH) {
            n = shortData(p);
        } else {
            int32_t v = rh->get_EventExpressionInt(p);
            // A stored paragraph counts from 0, an evaluated one from 1: 1 gives 0. An evaluated 0
            // gives -1, the number actShowString uses. The test keeps the subtraction from
            // overflowing at the lowest integer.
            n = v == INT32_MIN ? -1 : v - 1;
        }
    }
    if (CText* text = actionText(act, rh)) changeParagraph(text, n);
}
void actPrevious(tagEVT act, CRun* rh) {
    // Stops at the first paragraph: from 0 it stays at 0, and from -1 it also goes to 0.
    if (CText* text = actionText(act, rh)) changeParagraph(text, std::max(text->rsMini - 1, 0));
}
void actNext(tagEVT act, CRun* rh) {
    // From -1 this goes to paragraph 0. The test only prevents an overflow; the number of
    // paragraphs is not looked at here.
    if (CText* text = actionText(act, rh)) changeParagraph(text, text->rsMini == INT32_MAX ? INT32_MAX : text->rsMini + 1);
}
void actShowString(tagEVT act, CRun* rh) {
    if (CText* text = actionText(act, rh)) changeParagraph(text, -1);
}
void actSetString(tagEVT act, CRun* rh) {
    tagEVP p = act.param(0);
    std::u16string s = p ? rh->get_EventExpressionString(p) : std::u16string();
    CText* text = actionText(act, rh);
    if (text == nullptr) return;
    text->txtSetString(s);
    // The string is stored first, then -1 switches the text from its paragraphs to that string.
    text->txtChange(-1);
    // A hidden text keeps its new string but is not marked for redrawing.
    if (text->ros && (text->ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0) return;
    if (text->roc) text->roc->rcChanged = 1;
    text->modif();
}

// ---- Text expressions

void expParagraphNumber(CRun* rh) {
    CText* text = expressionText(rh);
    // Reported counting from 1, so -1 gives 0, the same as for a missing text. The unsigned
    // addition avoids a signed overflow.
    result(rh).forceInt(text != nullptr ? static_cast<int32_t>(static_cast<uint32_t>(text->rsMini) + 1u) : 0);
}
void expText(CRun* rh) {
    CText* text = expressionText(rh);
    result(rh).forceString(text != nullptr ? std::u16string_view(text->rsTextBuffer) : std::u16string_view());
}
void expParagraph(CRun* rh) {
    CText* text = expressionText(rh);
    rh->skipExpToken();
    // Evaluated even when there is no text, because the tokens of the argument must be passed in
    // either case.
    int32_t n = rh->get_ExpressionInt();
    if (text == nullptr) {
        result(rh).forceString(u"");
        return;
    }
    // A negative number asks for the text's current content, not for a paragraph.
    if (n < 0) {
        result(rh).forceString(text->rsTextBuffer);
        return;
    }
    // A text without paragraphs has none to give.
    CDefTexts* def = text->hoCommon != nullptr ? dynamic_cast<CDefTexts*>(text->hoCommon->ocObject.get()) : nullptr;
    // Unlike the action, n counts from 0 here, and one beyond the end gives the last paragraph: 9
    // of 3 becomes 2. With no paragraphs k is -1, which the next test turns into an empty text.
    int32_t k = std::min(n, text->rsMaxi - 1);
    if (def == nullptr || k < 0 || static_cast<size_t>(k) >= def->otTexts.size() || !def->otTexts[static_cast<size_t>(k)]) {
        result(rh).forceString(u"");
        return;
    }
    result(rh).forceString(def->otTexts[static_cast<size_t>(k)]->tsText);
}
void expTextValue(CRun* rh) {
    CText* text = expressionText(rh);
    if (text == nullptr || text->rsTextBuffer.empty()) {
        result(rh).forceInt(0);
        return;
    }
    // The result is an integer or a double depending on how the text is written: "12" gives an
    // integer, "1.5" a double.
    parseStringToValue(text->rsTextBuffer, result(rh));
}
void expParagraphCount(CRun* rh) {
    CText* text = expressionText(rh);
    result(rh).forceInt(text != nullptr ? text->rsMaxi : 0);
}

// ---- Question

namespace {
bool answered(CRun* rh, CObject* trigger) {
    if (rh->rhEvtProg == nullptr || trigger == nullptr) return false;
    // Makes the question a current object of the event, so this runs only once the condition is
    // known to hold.
    rh->rhEvtProg->evt_AddCurrentObject(trigger);
    return true;
}
}  // namespace

// Neither this routine nor the next checks the answer: whether it was right must be settled before
// one of them is called.
bool trgAnsweredRight(tagEVT, CRun* rh, CObject* trigger) { return answered(rh, trigger); }
bool trgAnsweredWrong(tagEVT, CRun* rh, CObject* trigger) { return answered(rh, trigger); }
bool trgAnswer(tagEVT cnd, CRun* rh, CObject* trigger) {
    if (rh->rhEvtProg == nullptr) return false;
    tagEVP p = cnd.param(0);
    int32_t n = p ? rh->get_EventExpressionInt(p) : 0;
    // Compared before answered runs, so an answer with another number does not select the
    // question. rhCurParam[0] must hold the answer's number by then; a missing parameter counts as
    // 0.
    if (n != rh->rhEvtProg->rhCurParam[0]) return false;
    return answered(rh, trigger);
}

void actAsk(tagEVT act, CRun* rh) {
    tagEVP p = act.param(0);
    if (!p || p.dataSize() < tagPPA::SIZE) return;
    // The creation parameter: the position, then the level-object handle.
    int16_t levelObject = p.dataSize() >= tagPPA::SIZE + 2 ? p.readShort(tagPPA::SIZE) : -1;
    // Through a qualifier, one question is created for each of its handles. If the position can't
    // be resolved, that handle is skipped and the next one tried.
    forEachHandle(act, rh, [&](int16_t oi, bool) {
        CPositionInfo info;
        if (!resolvePositionParam(rh, p.position(), PPA_DIRINFRAME, info)) return;
        rh->f_CreateObject(levelObject, oi, info.x, info.y, info.dir, 0, lastLayer(rh), -1);
    });
}

}  // namespace textroutines
