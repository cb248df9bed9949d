// The binary operators of the expression evaluator, by slot code >> 17: 1 add, 2 subtract,
// 3 multiply, 4 divide, 5 remainder, 6 power, 7 logical and, 8 logical or, 9 logical exclusive or.
// Slot 0 (codes below 0x00020000) has no operator.
#pragma once

#include <cstdint>

class CRun;

// Combines rh4Results[rh4PosPile] (the left operand, which takes the result) with the slot above
// it by the operator of the code. A code without an operator leaves the left operand as it is.
void expApplyOperator(CRun* rh, int32_t code);
