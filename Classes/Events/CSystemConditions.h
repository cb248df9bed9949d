// The system object's conditions and actions (object type -1): always and never, comparisons of
// values and of global values and strings, the restrictions on how often an event runs, groups of
// events switched on and off, fast loops, random chance, and the actions on global values, strings
// and the random seed. The tables are indexed as the dispatch expects: condition n at slot -n - 1,
// action n at slot n.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "EventRoutines.h"

class CLoop;
class CRun;
class CValue;

std::span<const CndRoutine> systemTriggerConditionRoutines();
std::span<const CndRoutine> systemConditionRoutines();
std::span<const ActRoutine> systemActionRoutines();

// Compares two values by a comparison code: 0 equal, 1 different, 2 lower or equal, 3 lower,
// 4 greater or equal, 5 greater; any other code is false.
bool applyComparison(CValue& left, CValue& right, int comparison);

// The running fast loop of that name, compared without regard to case; null when none runs.
CLoop* findLoop(CRun* rh, std::u16string_view name);
