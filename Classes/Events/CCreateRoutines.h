// The routines of the create-objects object (type -5): the create action, the conditions that pick
// objects at random, in a zone, on a line of sight, by fixed value, by alterable value or flag, and
// compare object counts, and the number of objects. One condition table serves as both the trigger
// and the test table.
#pragma once

#include <span>

#include "EventRoutines.h"

std::span<const CndRoutine> createConditionRoutines();
std::span<const ActRoutine> createActionRoutines();
std::span<const ExpRoutine> createExpressionRoutines();

// Creates one object at the position of the action's creation parameter (one per selected parent,
// through the action's repeat) and adds it to the current selection. Also called directly with an
// action record of the same layout.
void actCreateObject(tagEVT act, CRun* rh);
