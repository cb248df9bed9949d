// The routines of the players object (type -7): the four players' scores, lives and names, kept by
// the application across frames, the player input byte and the input switch. The player is the
// object-info field of the record or token: a number outside 0 to 3 names no player, so its
// conditions are false, its actions do nothing and its expressions give 0 or "".
#pragma once

#include <span>

#include "EventRoutines.h"

std::span<const CndRoutine> playersTriggerRoutines();
std::span<const CndRoutine> playersConditionRoutines();
std::span<const ActRoutine> playersActionRoutines();
std::span<const ExpRoutine> playersExpressionRoutines();
