// Temporary stand-ins for the selection, the expression evaluator and the position setters, so that
// the event lists can run before those areas are joined: the selection keeps nothing, the evaluator
// reads the first token of a parameter when it is a constant (integer, double, or a string already
// converted into allocatedStrings), and the setters write the position fields.
#include "CEventProgram.h"
#include "CObject.h"
#include "CRun.h"

void CEventProgram::evt_MarkSelectedObjects() {}
void CEventProgram::evt_BranchSelectedObjects() {}
void CEventProgram::evt_AddCurrentObject(CObject*) {}

CValue* CRun::get_EventExpressionAny(tagEVP param) {
    CValue* value = getTempValue(0);
    if (!param) return value;
    tagEXP token = param.firstToken();
    if (token.expCode() == EXP_LONG) {
        value->forceInt(token.expLong());
    } else if (token.expCode() == EXP_DOUBLE) {
        value->forceDouble(token.expDouble());
    } else if (token.expCode() == EXP_STRING) {
        const auto* strings = rhEvtProg != nullptr ? rhEvtProg->allocatedStrings.get() : nullptr;
        const std::u16string* s = strings != nullptr ? strings->get(token.expStringIndex()) : nullptr;
        value->forceString(s != nullptr ? *s : std::u16string());
    }
    return value;
}

int32_t CRun::get_EventExpressionInt(tagEVP param) { return get_EventExpressionAny(param)->getInt(); }

std::u16string CRun::get_EventExpressionString(tagEVP param) {
    CValue* value = get_EventExpressionAny(param);
    return value->getType() == CValue::TYPE_STRING ? value->getString() : std::u16string();
}

void CRun::setXPosition(CObject* ho, int32_t x) { ho->hoX = x; }
void CRun::setYPosition(CObject* ho, int32_t y) { ho->hoY = y; }
