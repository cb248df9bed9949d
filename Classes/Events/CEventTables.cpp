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
#include "CCommonRoutines.h"
#include "CCommonExpressions.h"
#include "EventRoutines.h"
#include "SystemTypeRoutines.h"

namespace {

// Builds the routine tables that map an event's type and number to the function that handles it,
// and gives lookup access to them. The helper templates first fill a table with a harmless filler
// and then put named routines over it, so a slot left out still holds something callable. The
// finished arrays are gathered into records of trigger, condition, action and expression tables.
// System types are reached through systemTypeRoutines, while the common table and the per-kind
// tables are exported as constants. A slot's position is its meaning, so entries may be replaced
// but not shifted.
template <typename R, size_t N>
constexpr std::array<R, N> table(R fill, std::initializer_list<std::pair<int, R>> slots = {}) {
    std::array<R, N> t{};
    for (R& r : t) r = fill;
    // Runs after the fill, so a listed slot replaces the filler, and a slot listed twice keeps the
    // later routine. For the constexpr tables below, a slot outside 0 to N - 1 is an error at
    // compile time, not a bad write at run time.
    for (const auto& [slot, r] : slots) t[static_cast<size_t>(slot)] = r;
    return t;
}

// Condition tables give slot -n - 1 (system types) for number n; expression tables list the
// numbers of their empty slots.
template <size_t N>
constexpr std::array<CndRoutine, N> conditions(std::initializer_list<int> trueNumbers = {}) {
    std::array<CndRoutine, N> t = table<CndRoutine, N>(cndFalse);
    // Condition numbers are negative and start at -1: number -1 lands in slot 0 and number -3 in
    // slot 2. Passing a slot instead of a number would give a negative index.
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

// Ordered by descending type, because systemTypeRoutines uses -type - 2 as the index: the sound
// tables at 0 serve type -2, the frame tables at 1 serve -3, the keyboard tables at 4 serve -6. In
// each row the trigger table comes before the tested one; sound and create use one table for both.
const SystemRoutineTables systemTypes[6] = {
    {soundConditionRoutines, soundConditionRoutines, soundActionRoutines, soundExpressionRoutines, 0},
    {frameTriggerRoutines, frameConditionRoutines, frameActionRoutines, frameExpressionRoutines, 0},
    {timerTriggerRoutines, timerConditionRoutines, timerActionRoutines, timerExpressionRoutines, 0},
    {createConditionRoutines(), createConditionRoutines(), createActionRoutines(), createExpressionRoutines(), 0},
    {keyboardTriggerRoutines, keyboardConditionRoutines, keyboardActionRoutines, keyboardExpressionRoutines, 0},
    {playersTriggerRoutines(), playersConditionRoutines(), playersActionRoutines(), playersExpressionRoutines(), 0},
};

// Common to the object kinds and extensions: conditions -1 to -40, actions 0 to 67, expressions
// 0 to 31 (0 empty). The trigger table holds the test routine where a number has no trigger form.
using namespace commonroutines;
// Names each slot from 0 to 39, so the filler given with it never shows. Slot is -number - 1:
// condition -4 is slot 3 and condition -14 is slot 13. Those two share cndOverlapping here, as
// slots 12 and 22 share cndOnBackground; they part only in the trigger table.
constexpr std::initializer_list<std::pair<int, CndRoutine>> commonTests = {
    {0, cndCmpAnimFrame},   {1, cndAnimFinished},   {2, cndAnimPlaying},     {3, cndOverlapping},
    {4, cndReversing},      {5, cndBouncing},       {6, cndStopped},         {7, cndFacing},
    {8, cndInPlayArea},     {9, cndOutOfPlayArea},  {10, cndEntersPlayArea}, {11, cndLeavesPlayArea},
    {12, cndOnBackground},  {13, cndOverlapping},   {14, cndCmpSpeed},       {15, cndCmpY},
    {16, cndCmpX},          {17, cndCmpDec},        {18, cndCmpAcc},         {19, cndNodeReached},
    {20, cndPathEnd},       {21, cndNearBorder},    {22, cndOnBackground},   {23, cndFlagOff},
    {24, cndFlagOn},        {25, cndCmpFixed},      {26, cndCmpValue},       {27, cndInvisible},
    {28, cndVisible},       {29, cndCmpZoneCount},  {30, cndNoneInZone},     {31, cndCmpCount},
    {32, cndNoneLeft},      {33, cndPickRandom},    {34, cndNamedNode},      {35, cndCmpString},
    {36, cndBold},          {37, cndItalic},        {38, cndUnderline},      {39, cndStrikeOut},
};
// Starts from the same tests as commonConditions and then replaces nine slots with trigger forms.
// Condition -14 (slot 13) thus becomes trgCollision when raised but stays cndOverlapping when
// tested, while -4 (slot 3) is cndOverlapping both ways. A new test added to commonTests reaches
// both tables.
constexpr std::array<CndRoutine, 40> commonTriggerTable() {
    std::array<CndRoutine, 40> t = table<CndRoutine, 40>(cndFalse, commonTests);
    const std::pair<int, CndRoutine> triggers[] = {
        {1, trgAnimFinished}, {10, trgEntersPlayArea}, {11, trgLeavesPlayArea}, {12, trgBackground},
        {13, trgCollision},   {19, trgNodeReached},    {20, trgNodeReached},    {32, trgNoneLeft},
        {34, trgNamedNode},
    };
    // Must follow the fill from commonTests, which would otherwise put the tests back. Slots 19
    // and 20 get the same trigger although their tests differ.
    for (const auto& [slot, r] : triggers) t[static_cast<size_t>(slot)] = r;
    return t;
}
constexpr auto commonTriggers = commonTriggerTable();
constexpr auto commonConditions = table<CndRoutine, 40>(cndFalse, commonTests);
// Entries are keyed by action number, so their order in the list does not matter. Numbers 0, 8,
// 62, 64 and 67 are not listed and do nothing.
constexpr auto commonActions = table<ActRoutine, 68>(
    actNothing, {{1, actSetPosition},    {14, actLookAt},       {29, actShoot},         {30, actShootToward},
                 {2, actSetX},           {3, actSetY},          {4, actStop},           {5, actStart},
                 {6, actSetSpeed},       {7, actSetMaxSpeed},   {9, actBounce},         {10, actReverse},
                 {11, actNextMovement},  {12, actPreviousMovement}, {13, actSelectMovement},
                 {15, actStopAnim},      {16, actStartAnim},    {17, actForceAnim},     {18, actForceAnimDir},
                 {19, actForceAnimSpeed}, {20, actRestoreAnim}, {21, actRestoreAnimDir}, {22, actRestoreAnimSpeed},
                 {23, actSetDir},        {24, actDestroy},      {25, actShuffle},       {26, actHide},
                 {27, actShow},          {28, actFlash},        {31, actSetValue},      {32, actAddValue},
                 {33, actSubValue},      {34, actSpreadValue},  {35, actSetFlag},       {36, actClearFlag},
                 {37, actToggleFlag},    {38, actSetInkEffect}, {39, actSemiTransparency}, {40, actForceFrame},
                 {41, actRestoreFrame},  {42, actSetAcc},       {43, actSetDec},        {44, actSetRotSpeed},
                 {45, actSet8Dirs},      {46, actBranchNode},   {47, actSetGravity},    {48, actGotoNode},
                 {49, actSetString},     {63, actInkEffectByName},
                 {65, actAlphaCoefficient}, {66, actColorCoefficient},
                 {50, actSetFontName},   {51, actSetFontSize},  {52, actSetBold},       {53, actSetItalic},
                 {54, actSetUnderline},  {55, actSetStrikeOut}, {56, actSetTextColor},  {57, actBringToFront},
                 {58, actSendToBack},    {59, actMoveBefore},   {60, actMoveAfter},     {61, actMoveToLayer}});
// Slot 0 is null on purpose and not the filler, so code that calls through this table must check
// for null first. Number 29 is not listed and gives 0.
constexpr auto commonExpressions = table<ExpRoutine, 32>(
    expZero, {{0, nullptr},          {1, expY},            {2, expAnimFrame},     {3, expSpeed},
              {4, expAcc},           {5, expDec},          {6, expDir},           {7, expLeft},
              {8, expRight},         {9, expTop},          {10, expBottom},       {11, expX},
              {12, expFixed},        {13, expFlag},        {14, expAnim},         {15, expCount},
              {16, expValue},        {17, expSemiTransparency}, {18, expMovement}, {19, expString},
              {20, expFontName},     {21, expFontSize},    {22, expTextColor},    {23, expLayer},
              {24, expGravity},      {25, expActionX},     {26, expActionY},      {27, expAlpha},
              {28, expRgbCoefficient}, {30, expValueN},    {31, expStringN}});

// The kinds' own: conditions from -81, actions and expressions from 80.
constexpr auto activeConditions = conditions<1>();
// Slot is number - 80: action 88 is slot 8, actSetAngle. The table has ten slots but nine entries,
// so action 89 does nothing.
constexpr auto activeActions = table<ActRoutine, 10>(
    actNothing, {{0, actPaste}, {1, actToFront}, {2, actToBack}, {3, actAddBackdrop}, {4, actReplaceColor},
                 {5, actSetScale}, {6, actSetScaleX}, {7, actSetScaleY}, {8, actSetAngle}});
constexpr std::array<ExpRoutine, 4> activeExpressions = {expPixel, expScaleX, expScaleY, expAngle};
using namespace textroutines;
// A positional list, so a routine's place is its number - 80. actDestroy and actSetString are
// qualified because commonroutines has the same names and both namespaces are open here. For that
// reason the using directive also has to stay below commonActions, where the plain names would
// become ambiguous.
constexpr std::array<ActRoutine, 9> textActions = {
    textroutines::actDestroy, actDisplay, actDisplayFlash, actSetColor, actShowParagraph,
    actPrevious,              actNext,    actShowString,   textroutines::actSetString};
constexpr std::array<ExpRoutine, 5> textExpressions = {expParagraphNumber, expText, expParagraph, expTextValue,
                                                       expParagraphCount};
// The answer conditions are raised only: tested, they do not hold.
constexpr std::array<CndRoutine, 3> questionTriggers = {trgAnsweredRight, trgAnsweredWrong, trgAnswer};
// Three fillers, one for each of the triggers above, so conditions -81 to -83 have a slot in both
// tables.
constexpr auto questionConditions = conditions<3>();
constexpr std::array<ActRoutine, 1> questionActions = {actAsk};
constexpr std::array<CndRoutine, 1> counterConditions = {cndCmpCounter};
// Actions 80 to 86 by position: 80 sets the counter and 86 is actSetColor2.
constexpr std::array<ActRoutine, 7> counterActions = {actSetCounter, actAddCounter, actSubCounter, actSetMin,
                                                      actSetMax,     actSetColor1,  actSetColor2};
constexpr std::array<ExpRoutine, 5> counterExpressions = {expCounterValue, expCounterMin, expCounterMax, expColor1,
                                                          expColor2};
// Sub-application (9): conditions -81 to -84, actions 80 to 92 (85 not used), expressions 80 to 82.
using namespace subapproutines;
// cndVisible needs its namespace, since the common condition of that name is visible here too.
constexpr std::array<CndRoutine, 4> subAppConditions = {cndFrameChanged, cndAppFinished, subapproutines::cndVisible, cndPaused};
// The actNothing in the sixth place stands for number 85. Without it actJumpFrame would slide from
// 86 to 85, and each later action would answer to the wrong number.
constexpr std::array<ActRoutine, 13> subAppActions = {
    actRestartApp, actRestartFrame, actNextFrame, actPreviousFrame, actEndApp, actNothing,        actJumpFrame,
    actSetGlobalValue, subapproutines::actShow, subapproutines::actHide, actSetGlobalString, actPause, actResume};
constexpr std::array<ExpRoutine, 3> subAppExpressions = {expFrameNumber, expGlobalValue, expGlobalString};

}  // namespace

// Returns null for a type that has no system tables, object kinds included, so the caller has to
// check. OBJ_SYSTEM is answered first because its tables are kept elsewhere and not in
// systemTypes.
const SystemRoutineTables* systemTypeRoutines(int type) {
    if (type == OBJ_SYSTEM) return &systemObjectRoutines();
    // Keeps the index below within the six rows. Type -3 gives 3 - 2 = 1, the frame row.
    if (type < OBJ_PLAYER || type > OBJ_SPEAKER) return nullptr;
    return &systemTypes[-type - 2];
}

// constinit makes the compiler refuse an initialiser that would have to run at start-up, so the
// table is ready before any dynamic initialisation.
constinit const ObjectRoutineTables commonRoutineTables{commonTriggers, commonConditions, commonActions,
                                                       commonExpressions};

// Indexed by kind - 2: kind 7, the counter, is entry 5. Empty rows must stay, or the kinds after
// them would move. An empty member means the kind has no table of that sort, as with the
// conditions of text, so a reader must check the size before indexing.
constinit const ObjectRoutineTables kindRoutineTables[8] = {
    {activeConditions, activeConditions, activeActions, activeExpressions},  // 2 active
    {{}, {}, textActions, textExpressions},                                  // 3 text
    {questionTriggers, questionConditions, questionActions, {}},           // 4 question
    {},                                                                      // 5 score
    {},                                                                      // 6 lives
    {counterConditions, counterConditions, counterActions, counterExpressions},  // 7 counter
    {},                                                                      // 8 has no routines
    {subAppConditions, subAppConditions, subAppActions, subAppExpressions},  // 9 sub-application
};
