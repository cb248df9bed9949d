// The operators of the expression evaluator and the operator token met in operand position.
#include "CExpressionOperators.h"

#include <array>

#include "CRun.h"
#include "EventRoutines.h"

namespace {
using OperatorRoutine = void (CValue::*)(CValue&);

constexpr std::array<OperatorRoutine, 10> operators{
    nullptr,       &CValue::add,    &CValue::sub,   &CValue::mul,   &CValue::div,
    &CValue::mod,  &CValue::pow,    &CValue::andLog, &CValue::orLog, &CValue::xorLog,
};
}  // namespace

void expApplyOperator(CRun* rh, int32_t code) {
    uint32_t slot = static_cast<uint32_t>(code) >> 17;
    int32_t q = rh->rh4PosPile;
    if (slot >= operators.size() || operators[slot] == nullptr) return;
    if (q < 0 || q + 1 >= CRun::EVALUATOR_STACK) return;
    CValue& left = *rh->rh4Results[static_cast<size_t>(q)];
    CValue& right = *rh->rh4Results[static_cast<size_t>(q + 1)];
    (left.*operators[slot])(right);
}

// Only the subtract token has a meaning in operand position: the unary minus of the next operand.
// A run of them is counted rather than nested, so a long run cannot deepen the call stack.
void expOperatorAsOperand(CRun* rh) {
    int negations = 0;
    while (rh->rh4ExpToken.expCode() == EXP_MINUS) {
        rh->skipExpToken();
        negations++;
    }
    if (negations == 0) {
        expZero(rh);
        return;
    }
    eventdispatch::callExpression(rh);
    if (negations % 2 != 0) rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]->negate();
}
