// The system object's conditions, actions and expressions (object type -1).
#include "CSystemConditions.h"
#include "EventRoutines.h"

namespace {
const ExpRoutine systemExpressions[65] = {};
}  // namespace

const SystemRoutineTables& systemObjectRoutines() {
    static const SystemRoutineTables tables{systemTriggerConditionRoutines(), systemConditionRoutines(),
                                            systemActionRoutines(), systemExpressions, -3};
    return tables;
}
