// The expression evaluator of the run header. Operands and pending operators live on the two
// parallel stacks rh4Results and rh4Operators; an operator is pushed only when its code is greater
// than the code of the operator pending below it, so later operators of the list add, subtract,
// multiply, divide, remainder, power, and, or, exclusive or bind tighter and equal ones group from
// the left. Function tokens evaluate their arguments by calling the evaluator again above the
// caller's slots.
#include "CEventProgram.h"
#include "CExpressionOperators.h"
#include "CRun.h"
#include "EventRoutines.h"
#include "ExpressionArguments.h"
#include "Log.h"

namespace {
// Codes 1 to 0x0013FFFF in operator position are operators; 0 and every other code end the
// (sub)expression.
bool isOperatorCode(int32_t e) { return static_cast<uint32_t>(e) - 1u <= 0x13FFFEu; }

// The end token of the expression the cursor is in.
tagEXP endOfExpression(tagEXP token) {
    while (!token.isEnd()) token = token.next();
    return token;
}
}  // namespace

CValue* CRun::getExpression() {
    const int32_t b = rh4PosPile;
    rh4ExpDepth++;
    bool roomy = b >= 0 && b + 1 < EVALUATOR_STACK;
    if (roomy && !rh4ExpOverflow) {
        rh4Operators[static_cast<size_t>(b)] = 0;
        rh4PosPile = b + 1;
        eventdispatch::callExpression(this);
        skipExpToken();
        while (!rh4ExpOverflow) {
            int32_t e = rh4ExpToken.expCode();
            int32_t p = rh4PosPile;
            if (isOperatorCode(e)) {
                if (e > rh4Operators[static_cast<size_t>(p - 1)]) {
                    if (p + 1 >= EVALUATOR_STACK) {
                        roomy = false;
                        break;
                    }
                    rh4Operators[static_cast<size_t>(p)] = e;
                    skipExpToken();
                    rh4PosPile = p + 1;
                    eventdispatch::callExpression(this);
                    skipExpToken();
                } else {
                    rh4PosPile = p - 1;
                    expApplyOperator(this, rh4Operators[static_cast<size_t>(p - 1)]);
                }
            } else {
                rh4PosPile = p - 1;
                if (p - 1 == b) break;
                expApplyOperator(this, rh4Operators[static_cast<size_t>(p - 1)]);
            }
        }
    }
    if (!roomy && !rh4ExpOverflow) {
        // Too deep for the stacks: the whole evaluation stops at the end of its tokens.
        rh4ExpOverflow = true;
        rh4ExpToken = endOfExpression(rh4ExpToken);
        if (!rh4ExpOverflowLogged) {
            rh4ExpOverflowLogged = true;
            platform::logLine("An expression is too deep to be evaluated; its value is 0");
        }
    }
    rh4PosPile = b;
    int32_t slot = b + 1 < 0 ? 0 : (b + 1 >= EVALUATOR_STACK ? EVALUATOR_STACK - 1 : b + 1);
    CValue* result = rh4Results[static_cast<size_t>(slot)].get();
    if (rh4ExpOverflow) result->forceInt(0);
    if (--rh4ExpDepth == 0) rh4ExpOverflow = false;
    return result;
}

CValue* CRun::get_ExpressionAnyNoCopy() { return getExpression(); }
CValue* CRun::get_ExpressionAny() { return getTempCValue(*getExpression()); }
int32_t CRun::get_ExpressionInt() { return getExpression()->getInt(); }
double CRun::get_ExpressionDouble() { return getExpression()->getDouble(); }
const std::u16string& CRun::get_ExpressionString() { return getTempString(getExpression()->getString())->getString(); }
const std::u16string& CRun::get_ExpressionStringNoCopy() { return getExpression()->getString(); }

namespace {
// The integer 0 and the end token: what a parameter that holds no expression evaluates.
uint8_t zeroExpression[] = {0xFF, 0xFF, 0x00, 0x00, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Points the cursor at the parameter's tokens, after its comparison code, and answers whether the
// expression is to be read for how calls without a count take their arguments while it is
// evaluated. The loader checks the tokens of expression parameters only: the data of any other kind
// (a damaged record, or a routine handed another kind than it reads) is not read as tokens. An
// expression may hold such a call when the program marked it, when it lies elsewhere in a program
// that holds such calls, or when there is no program.
[[gnu::always_inline]] inline bool startParameter(CRun* rh, tagEVP param) {
    rh->rh4CurToken = 0;
    if (!isExpressionParam(param.evpCode())) [[unlikely]] {
        rh->rh4ExpToken = tagEXP{zeroExpression};
        return false;
    }
    rh->rh4ExpToken = param.firstToken();
    return rh->rhEvtProg == nullptr || rh->rhEvtProg->mayHoldCallWithoutCount(rh->rh4ExpToken.p);
}
// Evaluates the parameter started with its reading open (expressions evaluated while it is under
// way open their own above it).
template <typename R>
[[gnu::cold]] [[gnu::noinline]] R withReading(CRun* rh, R (CRun::*evaluate)()) {
    exparguments::expressionStarts(rh, rh->rh4ExpToken);
    R value = (rh->*evaluate)();
    exparguments::expressionEnds();
    return value;
}
// A parameter that is one string constant: the program's own string, which outlives any
// evaluation, so there is nothing to evaluate or copy. Null for any other parameter.
const std::u16string* constantString(const CRun* rh, tagEVP param) {
    if (!param || !isExpressionParam(param.evpCode()) || rh->rhEvtProg == nullptr || !rh->rhEvtProg->allocatedStrings)
        return nullptr;
    tagEXP token = param.firstToken();
    if (token.expCode() != EXP_STRING || !token.next().isEnd()) return nullptr;
    return rh->rhEvtProg->allocatedStrings->get(token.expStringIndex());
}
}  // namespace

CValue* CRun::get_EventExpressionAny(tagEVP param) {
    if (startParameter(this, param)) [[unlikely]]
        return withReading(this, &CRun::get_ExpressionAny);
    return get_ExpressionAny();
}
CValue* CRun::get_EventExpressionAnyNoCopy(tagEVP param) {
    if (startParameter(this, param)) [[unlikely]]
        return withReading(this, &CRun::get_ExpressionAnyNoCopy);
    return get_ExpressionAnyNoCopy();
}
int32_t CRun::get_EventExpressionInt(tagEVP param) {
    if (startParameter(this, param)) [[unlikely]]
        return withReading(this, &CRun::get_ExpressionInt);
    return get_ExpressionInt();
}
double CRun::get_EventExpressionDouble(tagEVP param) {
    if (startParameter(this, param)) [[unlikely]]
        return withReading(this, &CRun::get_ExpressionDouble);
    return get_ExpressionDouble();
}
const std::u16string& CRun::get_EventExpressionString(tagEVP param) {
    if (const std::u16string* text = constantString(this, param)) return *text;
    if (startParameter(this, param)) [[unlikely]]
        return withReading(this, &CRun::get_ExpressionString);
    return get_ExpressionString();
}
const std::u16string& CRun::get_EventExpressionStringNoCopy(tagEVP param) {
    if (const std::u16string* text = constantString(this, param)) return *text;
    if (startParameter(this, param)) [[unlikely]]
        return withReading(this, &CRun::get_ExpressionStringNoCopy);
    return get_ExpressionStringNoCopy();
}
