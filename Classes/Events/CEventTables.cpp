// The routine tables of the system object types -7 to -2, of the routines common to the object kinds
// and extensions, and of the object kinds 2 to 9. Each table has its type's size; a slot holds its
// routine, a filler (true, false, nothing) or nothing at all. Slots whose routines are not part of
// the engine yet hold the safe filler of their kind: a condition that does not hold, an action that
// does nothing, an expression that gives 0.
#include <array>
#include <initializer_list>
#include <utility>

#include "CCreateRoutines.h"
#include "CPlayersRoutines.h"
#include "CSubAppRoutines.h"
#include "EventRoutines.h"
#include "SystemTypeRoutines.h"

namespace {

template <typename R, size_t N>
constexpr std::array<R, N> table(R fill, std::initializer_list<std::pair<int, R>> slots = {}) {
    std::array<R, N> t{};
    for (R& r : t) r = fill;
    for (const auto& [slot, r] : slots) t[static_cast<size_t>(slot)] = r;
    return t;
}

// Condition tables give slot -n - 1 (system types) for number n; expression tables list the
// numbers of their empty slots.
template <size_t N>
constexpr std::array<CndRoutine, N> conditions(std::initializer_list<int> trueNumbers = {}) {
    std::array<CndRoutine, N> t = table<CndRoutine, N>(cndFalse);
    for (int n : trueNumbers) t[static_cast<size_t>(-n - 1)] = cndTrue;
    return t;
}
template <size_t N>
constexpr std::array<ActRoutine, N> actions() {
    return table<ActRoutine, N>(actNothing);
}
template <size_t N>
constexpr std::array<ExpRoutine, N> expressions(std::initializer_list<int> emptySlots = {}) {
    std::array<ExpRoutine, N> t = table<ExpRoutine, N>(expZero);
    for (int s : emptySlots) t[static_cast<size_t>(s)] = nullptr;
    return t;
}

const SystemRoutineTables systemTypes[6] = {
    {soundConditionRoutines, soundConditionRoutines, soundActionRoutines, soundExpressionRoutines, 0},
    {frameTriggerRoutines, frameConditionRoutines, frameActionRoutines, frameExpressionRoutines, 0},
    {timerTriggerRoutines, timerConditionRoutines, timerActionRoutines, timerExpressionRoutines, 0},
    {createConditionRoutines(), createConditionRoutines(), createActionRoutines(), createExpressionRoutines(), 0},
    {keyboardTriggerRoutines, keyboardConditionRoutines, keyboardActionRoutines, keyboardExpressionRoutines, 0},
    {playersTriggerRoutines(), playersConditionRoutines(), playersActionRoutines(), playersExpressionRoutines(), 0},
};

// Common to the object kinds and extensions: conditions -1 to -40, actions 0 to 67, expressions
// 0 to 31 (0 empty).
constexpr auto commonTriggers = conditions<40>();
constexpr auto commonConditions = conditions<40>();
constexpr auto commonActions = actions<68>();
constexpr auto commonExpressions = expressions<32>({0});
const ObjectRoutineTables common{commonTriggers, commonConditions, commonActions, commonExpressions};

// The kinds' own: conditions from -81, actions and expressions from 80.
constexpr auto activeConditions = conditions<1>();
constexpr auto activeActions = actions<10>();
constexpr auto activeExpressions = expressions<4>();
constexpr auto textActions = actions<9>();
constexpr auto textExpressions = expressions<5>();
constexpr auto questionConditions = conditions<3>();
constexpr auto questionActions = actions<1>();
constexpr auto counterConditions = conditions<1>();
constexpr auto counterActions = actions<7>();
constexpr auto counterExpressions = expressions<5>();
// Sub-application (9): conditions -81 to -84, actions 80 to 92 (85 not used), expressions 80 to 82.
using namespace subapproutines;
constexpr std::array<CndRoutine, 4> subAppConditions = {cndFrameChanged, cndAppFinished, cndVisible, cndPaused};
constexpr std::array<ActRoutine, 13> subAppActions = {
    actRestartApp, actRestartFrame, actNextFrame, actPreviousFrame, actEndApp, actNothing,        actJumpFrame,
    actSetGlobalValue, actShow,     actHide,      actSetGlobalString, actPause, actResume};
constexpr std::array<ExpRoutine, 3> subAppExpressions = {expFrameNumber, expGlobalValue, expGlobalString};

const ObjectRoutineTables kinds[8] = {
    {activeConditions, activeConditions, activeActions, activeExpressions},  // 2 active
    {{}, {}, textActions, textExpressions},                                  // 3 text
    {questionConditions, questionConditions, questionActions, {}},           // 4 question
    {},                                                                      // 5 score
    {},                                                                      // 6 lives
    {counterConditions, counterConditions, counterActions, counterExpressions},  // 7 counter
    {},                                                                      // 8 has no routines
    {subAppConditions, subAppConditions, subAppActions, subAppExpressions},  // 9 sub-application
};

}  // namespace

const SystemRoutineTables* systemTypeRoutines(int type) {
    if (type == OBJ_SYSTEM) return &systemObjectRoutines();
    if (type < OBJ_PLAYER || type > OBJ_SPEAKER) return nullptr;
    return &systemTypes[-type - 2];
}

const ObjectRoutineTables& commonRoutines() { return common; }

const ObjectRoutineTables* kindRoutines(int type) {
    if (type < 2 || type > 9 || type == 8) return nullptr;
    return &kinds[type - 2];
}
