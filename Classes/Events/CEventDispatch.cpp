// Dispatch of conditions, actions and expression tokens to their routines by object type.
// For now only the system object (type -1) and the operator entry (type 0) have routines; every other
// type answers false, does nothing or gives 0.
#include "CRun.h"
#include "EventRoutines.h"

bool cndTrue(tagEVT, CRun*, CObject*) { return true; }
bool cndFalse(tagEVT, CRun*, CObject*) { return false; }
void actNothing(tagEVT, CRun*) {}
void expZero(CRun* rh) { rh->rh4Results[rh->rh4PosPile]->forceInt(0); }

namespace {
template <typename R>
R pick(std::span<const R> table, int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return nullptr;
    return table[slot];
}
}  // namespace

namespace eventdispatch {
bool callTriggerCondition(tagEVT cnd, CRun* rh, CObject* trigger) {
    if (cnd.evtType() != OBJ_SYSTEM) return false;
    CndRoutine r = pick(systemObjectRoutines().triggers, -cnd.evtNum() - 1);
    return r != nullptr && r(cnd, rh, trigger);
}
bool callCondition(tagEVT cnd, CRun* rh) {
    if (cnd.evtType() != OBJ_SYSTEM) return false;
    CndRoutine r = pick(systemObjectRoutines().conditions, -cnd.evtNum() - 1);
    return r != nullptr && r(cnd, rh, nullptr);
}
void callAction(tagEVT act, CRun* rh) {
    if (act.evtType() != OBJ_SYSTEM) return;
    ActRoutine r = pick(systemObjectRoutines().actions, act.evtNum());
    if (r != nullptr) r(act, rh);
}
void callExpression(CRun* rh) {
    tagEXP token = rh->rh4ExpToken;
    ExpRoutine r = nullptr;
    if (token.expType() == 0) {
        r = expOperatorAsOperand;
    } else if (token.expType() == OBJ_SYSTEM) {
        const SystemRoutineTables& t = systemObjectRoutines();
        r = pick(t.expressions, token.expNum() - t.expFirst);
    }
    (r != nullptr ? r : expZero)(rh);
}
}  // namespace eventdispatch
