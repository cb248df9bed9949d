// The operators of the expression evaluator.
#include "CRun.h"
#include "EventRoutines.h"

void expOperatorAsOperand(CRun* rh) { expZero(rh); }
