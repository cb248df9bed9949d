// Dispatch of conditions, actions and expression tokens to their routines: a table by object type
// chooses the type's dispatch routine, which picks the routine from the type's own tables, from the
// tables common to every object kind, or forwards to the extension object of the type.
#include <array>
#include <memory>
#include <optional>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CExtension.h"
#include "CRun.h"
#include "EventRoutines.h"
#include "ExpressionArguments.h"
#include "ExpressionObjects.h"

bool cndTrue(tagEVT, CRun*, CObject*) { return true; }
bool cndFalse(tagEVT, CRun*, CObject*) { return false; }
void actNothing(tagEVT, CRun*) {}
void expZero(CRun* rh) { rh->rh4Results[rh->rh4PosPile]->forceInt(0); }

namespace {

constexpr int KIND_CONDITIONS = 80;  // condition numbers -1 to -80 and action numbers 0 to 79 are common
constexpr int FIRST_EXTENSION = 32;

template <typename R>
R pick(std::span<const R> table, int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return nullptr;
    return table[static_cast<size_t>(slot)];
}

bool runCondition(CndRoutine r, tagEVT cnd, CRun* rh, CObject* trigger) {
    return r != nullptr && r(cnd, rh, trigger);
}
void runAction(ActRoutine r, tagEVT act, CRun* rh) {
    if (r != nullptr) r(act, rh);
}
void runExpression(ExpRoutine r, CRun* rh) { (r != nullptr ? r : expZero)(rh); }

// ---- System types -7 to -1: condition n at slot -n - 1, action n at slot n, expression n at slot
// n - expFirst.
template <int Type>
bool systemTrigger(tagEVT cnd, CRun* rh, CObject* trigger) {
    return runCondition(pick(systemTypeRoutines(Type)->triggers, -cnd.evtNum() - 1), cnd, rh, trigger);
}
template <int Type>
bool systemCondition(tagEVT cnd, CRun* rh) {
    return runCondition(pick(systemTypeRoutines(Type)->conditions, -cnd.evtNum() - 1), cnd, rh, nullptr);
}
template <int Type>
void systemAction(tagEVT act, CRun* rh) {
    // The type's tables do not move: they are looked up once, not at every action.
    static const SystemRoutineTables* const tables = systemTypeRoutines(Type);
    runAction(pick(tables->actions, act.evtNum()), act, rh);
}
template <int Type>
void systemExpression(CRun* rh) {
    const SystemRoutineTables& t = *systemTypeRoutines(Type);
    runExpression(pick(t.expressions, rh->rh4ExpToken.expNum() - t.expFirst), rh);
}

// ---- Object kinds: common numbers first, then the kind's own.
[[gnu::always_inline]] inline CndRoutine kindCondition(std::span<const CndRoutine> common,
                                                        std::span<const CndRoutine> own, int n) {
    if (n >= -KIND_CONDITIONS) return pick(common, -n - 1);
    return pick(own, -n - KIND_CONDITIONS - 1);
}
template <typename R>
[[gnu::always_inline]] inline R kindRoutine(std::span<const R> common, std::span<const R> own, int n) {
    return n < KIND_CONDITIONS ? pick(common, n) : pick(own, n - KIND_CONDITIONS);
}

// The kind's own tables; the kinds the dispatch tables name all have them.
template <int Type>
const ObjectRoutineTables& ownTables() {
    static_assert(Type >= 2 && Type <= 9 && Type != 8);
    return kindRoutineTables[Type - 2];
}
template <int Type>
bool kindTrigger(tagEVT cnd, CRun* rh, CObject* trigger) {
    CndRoutine r = kindCondition(commonRoutineTables.triggers, ownTables<Type>().triggers, cnd.evtNum());
    return runCondition(r, cnd, rh, trigger);
}
template <int Type>
bool kindConditionDispatch(tagEVT cnd, CRun* rh) {
    CndRoutine r = kindCondition(commonRoutineTables.conditions, ownTables<Type>().conditions, cnd.evtNum());
    return runCondition(r, cnd, rh, nullptr);
}
template <int Type>
void kindAction(tagEVT act, CRun* rh) {
    runAction(kindRoutine(commonRoutineTables.actions, ownTables<Type>().actions, act.evtNum()), act, rh);
}
template <int Type>
void kindExpression(CRun* rh) {
    runExpression(kindRoutine(commonRoutineTables.expressions, ownTables<Type>().expressions,
                              rh->rh4ExpToken.expNum()),
                  rh);
}

// ---- Extensions (types 32 to 127): common numbers as the kinds, the others forwarded to the
// extension object with the run header's parameter readers.
CRunExtension* extensionOf(CObject* ho) {
    CExtension* host = ho != nullptr ? ho->extensionHost() : nullptr;
    return host != nullptr ? host->ext.get() : nullptr;
}
// Points the run's reader of a kind at the record for one call. A call made inside another call of
// the same reader (an action raising one of the object's own conditions, whose events read their
// own records) gives the reader back the outer record when it ends, so the outer call reads its own
// parameters again after it.
template <typename Reader>
class PointedReader {
public:
    PointedReader(std::unique_ptr<Reader>& slot, tagEVT evt) : slot(slot) {
        if (!slot) slot = std::make_unique<Reader>();
        // Only a call made while another is under way keeps the outer reading to put back.
        if (slot->callsUnderWay > 0) saved.emplace(*slot);
        slot->initialize(evt);
        slot->callsUnderWay++;
    }
    ~PointedReader() {
        if (!slot) return;
        slot->callsUnderWay--;
        if (!saved) return;
        const int32_t under = slot->callsUnderWay;
        *slot = *saved;
        slot->callsUnderWay = under;
    }
    PointedReader(const PointedReader&) = delete;
    PointedReader& operator=(const PointedReader&) = delete;
    Reader* get() const { return slot.get(); }

private:
    std::unique_ptr<Reader>& slot;
    std::optional<Reader> saved;
};

bool extensionTrigger(tagEVT cnd, CRun* rh, CObject* trigger) {
    int n = cnd.evtNum();
    if (n >= -KIND_CONDITIONS) return runCondition(pick(commonRoutines().triggers, -n - 1), cnd, rh, trigger);
    CRunExtension* ext = extensionOf(trigger);
    if (ext == nullptr || rh->rhEvtProg == nullptr) return false;
    PointedReader reader(rh->pCndExtension, cnd);
    // The raised-now bit is set while the raised condition runs, and only then.
    const bool raisedAlready = (trigger->hoFlags & CObject::HOF_TRUEEVENT) != 0;
    trigger->hoFlags |= CObject::HOF_TRUEEVENT;
    const bool holds = ext->condition(-n - KIND_CONDITIONS - 1, reader.get());
    if (!raisedAlready) trigger->hoFlags &= ~CObject::HOF_TRUEEVENT;
    if (!holds) return false;
    rh->rhEvtProg->evt_AddCurrentObject(trigger);
    return true;
}

bool extensionCondition(tagEVT cnd, CRun* rh) {
    int n = cnd.evtNum();
    if (n >= -KIND_CONDITIONS) return runCondition(pick(commonRoutines().conditions, -n - 1), cnd, rh, nullptr);
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return false;
    PointedReader reader(rh->pCndExtension, cnd);
    // A negated condition keeps the instances for which the extension's answer is false.
    bool negate = (cnd.evtFlags2() & EVFLAG2_NOT) != 0;
    int kept = 0;
    for (CObject* ho = prog->evt_FirstObject(cnd.evtOiList()); ho != nullptr; ho = prog->evt_NextObject()) {
        ho->hoFlags &= ~CObject::HOF_TRUEEVENT;
        CRunExtension* ext = extensionOf(ho);
        bool holds = ext != nullptr && ext->condition(-n - KIND_CONDITIONS - 1, reader.get());
        if (holds == negate)
            prog->evt_DeleteCurrentObject();
        else
            kept++;
    }
    return kept > 0;
}

void extensionAction(tagEVT act, CRun* rh) {
    int n = act.evtNum();
    if (n < KIND_CONDITIONS) return runAction(pick(commonRoutines().actions, n), act, rh);
    if (rh->rhEvtProg == nullptr) return;
    CRunExtension* ext = extensionOf(rh->rhEvtProg->get_ActionObjects(act));
    if (ext == nullptr) return;
    PointedReader reader(rh->pActExtension, act);
    ext->action(n - KIND_CONDITIONS, reader.get());
}

// Leaves the cursor where the evaluator goes on after an extension's expression: on its own token
// when it has no arguments, otherwise on the token closing them. The arguments the extension did not
// read (all of them when it read none, or when the type has no instance) are passed unevaluated.
// When the extension read them all, the cursor is on the closing token already: that test is made
// by the caller, and this routine is reached only when arguments may be left to pass.
[[gnu::cold]] [[gnu::noinline]] void passUnreadArguments(CRun* rh, tagEXP own, int left) {
    const tagEXP at = rh->rh4ExpToken;
    if (at.isEnd()) return;
    if (left == CExtension::ARGUMENTS_UNKNOWN) {
        const bool more =
            at.p == own.p ? exparguments::argumentsFollow(rh, at) : exparguments::separatesArguments(rh, at);
        if (!more) return;
    }
    rh->rh4ExpToken = exparguments::passArguments(rh, at.next(), left);
}

// The host of the extension object an expression token reads, with its extension object; null when
// the type has no instance.
CExtension* expressionHost(CRun* rh, tagEXP token) {
    CObject* ho =
        rh->rhEvtProg != nullptr ? eventselection::expressionObject(*rh->rhEvtProg, token.expOiList()) : nullptr;
    CExtension* host = ho != nullptr ? ho->extensionHost() : nullptr;
    return host != nullptr && host->ext ? host : nullptr;
}

void extensionExpression(CRun* rh) {
    const tagEXP token = rh->rh4ExpToken;
    const int n = token.expNum();
    if (n < KIND_CONDITIONS) [[unlikely]]
        return runExpression(pick(commonRoutines().expressions, n), rh);
    const int32_t base = rh->rh4PosPile;
    CValue* value = nullptr;
    int left;
    if (CExtension* host = expressionHost(rh, token)) [[likely]] {
        // The host's parameter reads start after this token, each raising the evaluator's position
        // by one; an expression of the same object inside a parameter has its own.
        const uint8_t* outer = host->expToken;
        const int16_t outerLeft = host->expArgumentsLeft;
        host->expToken = token.p;
        host->expArgumentsLeft =
            static_cast<int16_t>(CExtMaker::argumentsOf(host->expressionArguments, n - KIND_CONDITIONS));
        value = host->ext->expression(n - KIND_CONDITIONS);
        left = host->expArgumentsLeft;
        host->expToken = outer;
        host->expArgumentsLeft = outerLeft;
        rh->rh4PosPile = base;
    } else {
        left = exparguments::extensionArgumentCount(rh, token.expType(), n - KIND_CONDITIONS);
    }
    CValue& result = *rh->rh4Results[static_cast<size_t>(base)];
    if (value == nullptr)
        result.forceInt(0);
    else if (value->type == CValue::TYPE_INT)
        result.forceInt(value->intValue);
    else
        result.forceValue(*value);
    if (left != 0) [[unlikely]]
        passUnreadArguments(rh, token, left);
}

// ---- The tables by type: -7 to -1 the system types, 0 the operator entry (expressions only),
// 2 to 7 and 9 the kinds, 32 to 127 the extensions; the other types are empty.
constexpr size_t at(int type) { return static_cast<size_t>(type - eventdispatch::FIRST_TYPE); }

template <typename D>
constexpr std::array<D, eventdispatch::NUMBER_OF_TYPES> byType(std::array<D, 7> system, std::array<D, 8> kinds,
                                                             D extension, D operatorEntry) {
    std::array<D, eventdispatch::NUMBER_OF_TYPES> t{};
    for (int type = -7; type <= -1; type++) t[at(type)] = system[static_cast<size_t>(type + 7)];
    t[at(0)] = operatorEntry;
    for (int type = 2; type <= 9; type++) t[at(type)] = kinds[static_cast<size_t>(type - 2)];
    for (int type = FIRST_EXTENSION; type <= 127; type++) t[at(type)] = extension;
    return t;
}

}  // namespace

namespace eventdispatch {

const std::array<TriggerDispatch, NUMBER_OF_TYPES> triggerDispatch = byType<TriggerDispatch>(
    {systemTrigger<-7>, systemTrigger<-6>, systemTrigger<-5>, systemTrigger<-4>, systemTrigger<-3>,
     systemTrigger<-2>, systemTrigger<-1>},
    {kindTrigger<2>, kindTrigger<3>, kindTrigger<4>, kindTrigger<5>, kindTrigger<6>, kindTrigger<7>, nullptr,
     kindTrigger<9>},
    extensionTrigger, nullptr);

const std::array<ConditionDispatch, NUMBER_OF_TYPES> conditionDispatch = byType<ConditionDispatch>(
    {systemCondition<-7>, systemCondition<-6>, systemCondition<-5>, systemCondition<-4>, systemCondition<-3>,
     systemCondition<-2>, systemCondition<-1>},
    {kindConditionDispatch<2>, kindConditionDispatch<3>, kindConditionDispatch<4>, kindConditionDispatch<5>,
     kindConditionDispatch<6>, kindConditionDispatch<7>, nullptr, kindConditionDispatch<9>},
    extensionCondition, nullptr);

const std::array<ActionDispatch, NUMBER_OF_TYPES> actionDispatch = byType<ActionDispatch>(
    {systemAction<-7>, systemAction<-6>, systemAction<-5>, systemAction<-4>, systemAction<-3>, systemAction<-2>,
     systemAction<-1>},
    {kindAction<2>, kindAction<3>, kindAction<4>, kindAction<5>, kindAction<6>, kindAction<7>, nullptr,
     kindAction<9>},
    extensionAction, nullptr);

const std::array<ExpressionDispatch, NUMBER_OF_TYPES> expressionDispatch = byType<ExpressionDispatch>(
    {systemExpression<-7>, systemExpression<-6>, systemExpression<-5>, systemExpression<-4>,
     systemExpression<-3>, systemExpression<-2>, systemExpression<-1>},
    {kindExpression<2>, kindExpression<3>, kindExpression<4>, kindExpression<5>, kindExpression<6>,
     kindExpression<7>, nullptr, kindExpression<9>},
    extensionExpression, expOperatorAsOperand);

void callExpression(CRun* rh) {
    ExpressionDispatch d = dispatchOf(expressionDispatch, rh->rh4ExpToken.expType());
    (d != nullptr ? d : expZero)(rh);
}

}  // namespace eventdispatch
