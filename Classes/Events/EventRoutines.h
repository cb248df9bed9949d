// The routines of the event engine and how the evaluator reaches them. A condition, an action or an
// expression token names its routine by its code (object type in the low 16 bits, number in the
// high 16 bits); the dispatch below picks the routine from the type's tables.
//
// Condition routines take the record, the run header and, when the condition heads an event run
// for a trigger, the object that raised it (null otherwise); they answer whether the condition holds
// and narrow the selection. Action routines take the record and the run header. Expression routines
// read their token at CRun::rh4ExpToken and write their value into the result slot at
// CRun::rh4PosPile.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "EventRecords.h"

class CObject;
class CRun;

using CndRoutine = bool (*)(tagEVT cnd, CRun* rh, CObject* trigger);
using ActRoutine = void (*)(tagEVT act, CRun* rh);
using ExpRoutine = void (*)(CRun* rh);

// The tables of one system object type. Condition n is at slot -n - 1, action n at slot n,
// expression n at slot n - expFirst. A null entry, or a slot beyond a table, has no routine.
struct SystemRoutineTables {
    std::span<const CndRoutine> triggers;
    std::span<const CndRoutine> conditions;
    std::span<const ActRoutine> actions;
    std::span<const ExpRoutine> expressions;
    int expFirst = 0;
};

// Routines shared by many slots.
bool cndTrue(tagEVT cnd, CRun* rh, CObject* trigger);
bool cndFalse(tagEVT cnd, CRun* rh, CObject* trigger);
void actNothing(tagEVT act, CRun* rh);
void expZero(CRun* rh);  // the integer 0

// The system object's tables (object type -1).
const SystemRoutineTables& systemObjectRoutines();

// The tables of the system object types -7 to -1 (the system object's own for -1); null for any
// other type.
const SystemRoutineTables* systemTypeRoutines(int type);

// The routine tables shared by the object kinds and extensions (condition n at slot -n - 1, action
// and expression n at slot n), and the own tables of one object kind 2 to 9 (condition n at slot
// -n - 81, action and expression n at slot n - 80).
struct ObjectRoutineTables {
    std::span<const CndRoutine> triggers;
    std::span<const CndRoutine> conditions;
    std::span<const ActRoutine> actions;
    std::span<const ExpRoutine> expressions;
};
// The tables themselves are constant data, set before anything runs: the dispatch reads them
// directly, at every condition and action of an object.
extern const ObjectRoutineTables commonRoutineTables;
extern const ObjectRoutineTables kindRoutineTables[8];  // kinds 2 to 9, by type - 2; 8 is empty
inline const ObjectRoutineTables& commonRoutines() { return commonRoutineTables; }
// Null for a type that is not one of the kinds 2 to 9.
inline const ObjectRoutineTables* kindRoutines(int type) {
    if (type < 2 || type > 9 || type == 8) return nullptr;
    return &kindRoutineTables[type - 2];
}

// The expression entry of object type 0: an operator token met where an operand is expected (the
// unary minus).
void expOperatorAsOperand(CRun* rh);

namespace eventdispatch {
// The four dispatch tables, one entry per object type -7 to 127 (index type + 7); an empty entry is
// null. The entry chooses the routine from the type's tables or forwards to an extension object.
constexpr int FIRST_TYPE = -7;
constexpr int NUMBER_OF_TYPES = 135;
using TriggerDispatch = bool (*)(tagEVT cnd, CRun* rh, CObject* trigger);
using ConditionDispatch = bool (*)(tagEVT cnd, CRun* rh);
using ActionDispatch = void (*)(tagEVT act, CRun* rh);
using ExpressionDispatch = void (*)(CRun* rh);
extern const std::array<TriggerDispatch, NUMBER_OF_TYPES> triggerDispatch;
extern const std::array<ConditionDispatch, NUMBER_OF_TYPES> conditionDispatch;
extern const std::array<ActionDispatch, NUMBER_OF_TYPES> actionDispatch;
extern const std::array<ExpressionDispatch, NUMBER_OF_TYPES> expressionDispatch;

// An event code with no routine (an empty dispatch entry or an empty or missing slot) gives a false
// condition, no action, or the integer 0.
// The first condition of an event, or of an OR branch, evaluated for a trigger.
// Inlined: the evaluation of events calls them for every condition and action it runs.
template <typename D>
[[gnu::always_inline]] inline D dispatchOf(const std::array<D, NUMBER_OF_TYPES>& table, int type) {
    if (type < FIRST_TYPE || type - FIRST_TYPE >= NUMBER_OF_TYPES) return nullptr;
    return table[static_cast<size_t>(type - FIRST_TYPE)];
}
inline bool callTriggerCondition(tagEVT cnd, CRun* rh, CObject* trigger) {
    TriggerDispatch d = dispatchOf(triggerDispatch, cnd.evtType());
    return d != nullptr && d(cnd, rh, trigger);
}
inline bool callCondition(tagEVT cnd, CRun* rh) {
    ConditionDispatch d = dispatchOf(conditionDispatch, cnd.evtType());
    return d != nullptr && d(cnd, rh);
}
inline void callAction(tagEVT act, CRun* rh) {
    if (ActionDispatch d = dispatchOf(actionDispatch, act.evtType())) d(act, rh);
}
// The operand token at rh->rh4ExpToken.
void callExpression(CRun* rh);
}  // namespace eventdispatch
