// The system object's conditions, actions and expressions (object type -1).
#include "EventRoutines.h"

namespace {
// Conditions -1 to -26: always holds (-1) and never holds; the others come with the evaluator.
const CndRoutine systemConditions[26] = {cndTrue};
const ActRoutine systemActions[27] = {};
const ExpRoutine systemExpressions[65] = {};
const SystemRoutineTables tables{systemConditions, systemConditions, systemActions, systemExpressions, -3};
}  // namespace

const SystemRoutineTables& systemObjectRoutines() { return tables; }
