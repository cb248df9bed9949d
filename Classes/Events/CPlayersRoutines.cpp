/*
 * Reads and changes the score, lives and name that the application keeps for each player, and
 * tests the run's input bits against key masks. Score and lives are reached through entryOf, which
 * checks the application and the player number once, so the routines only test for null. Score
 * changes end in setScore, which stores the number and then updates the objects that show it,
 * while lives changes are handed to the run's actPla_FinishLives. The routines leave the file as
 * four tables, of which the trigger and condition tables differ only in the input press test.
 */
#include "CPlayersRoutines.h"

#include <array>
#include <cstdint>

#include "CEventProgram.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSystemConditions.h"
#include "RoutineParams.h"

using namespace routineparams;

namespace {

constexpr int32_t PLAYERS = 4;
constexpr int16_t OBJ_SCORE = 5;

bool isPlayer(int32_t player) { return player >= 0 && player < PLAYERS; }

// The player's entry of one of the application's arrays; null for no player or no application.
int32_t* entryOf(CRun* rh, int32_t player, bool lives) {
    // The range test comes before the pointer arithmetic below, so a number such as -1 or 4 gives
    // null and not an address outside the four entries.
    if (rh->rhApp == nullptr || !isPlayer(player)) return nullptr;
    return (lives ? rh->rhApp->getLives() : rh->rhApp->getScores()) + player;
}

// Going through unsigned makes an overflow wrap, where signed overflow would be undefined:
// 2147483647 + 1 gives -2147483648.
int32_t wrappedAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t wrappedSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// ---- conditions

bool compareEntry(tagEVT cnd, CRun* rh, bool lives) {
    const int32_t* entry = entryOf(rh, cnd.evtOi(), lives);
    if (entry == nullptr) return false;
    // The comparison takes CValue references that are not const, so it is given a copy and the
    // stored entry stays out of its reach.
    CValue left(*entry);
    return applyComparison(left, *anyParam(rh, cnd, 0), comparisonOf(cnd, 0));
}
bool cndCompareScore(tagEVT cnd, CRun* rh, CObject*) { return compareEntry(cnd, rh, false); }
bool cndCompareLives(tagEVT cnd, CRun* rh, CObject*) { return compareEntry(cnd, rh, true); }

// Every bit of the key mask is in the bits.
bool hasMask(tagEVT cnd, uint32_t bits) {
    // The cast to 16 unsigned bits stops sign extension: 0x8000 stays 0x8000 and does not become
    // 0xFFFF8000. A mask of 0x11 holds for bits 0x31 but not for 0x01, and a mask of 0 holds for
    // any bits.
    uint32_t mask = static_cast<uint16_t>(shortData(cnd.param(0)));
    return (bits & mask) == mask;
}

bool triggerInputPressed(tagEVT cnd, CRun* rh, CObject*) {
    CEventProgram* prog = rh->rhEvtProg;
    // As a trigger the test answers only for the player the event was raised for, and takes the
    // keys from the raised parameter, not from the run's input state.
    if (prog == nullptr || !isPlayer(cnd.evtOi()) || prog->rhCurOi != cnd.evtOi()) return false;
    return hasMask(cnd, static_cast<uint32_t>(prog->rhCurParam[0]));
}
bool cndInputPressed(tagEVT cnd, CRun* rh, CObject*) {
    if (!isPlayer(cnd.evtOi())) return false;
    // A key counts only when its bit is set in both values, so a mask of two keys needs both bits
    // in each of them.
    return hasMask(cnd, static_cast<uint32_t>(rh->rhPlayer & rh->rh2NewPlayer));
}
bool cndNoMoreLives(tagEVT cnd, CRun* rh, CObject*) {
    const int32_t* lives = entryOf(rh, cnd.evtOi(), true);
    return lives != nullptr && *lives == 0;
}
bool cndInputHeld(tagEVT cnd, CRun* rh, CObject*) {
    // This return comes before the negation, so a record that names no player is false even when
    // it is negated.
    if (!isPlayer(cnd.evtOi())) return false;
    bool held = hasMask(cnd, rh->rhPlayer);
    return (cnd.evtFlags2() & EVFLAG2_NOT) != 0 ? !held : held;
}

// Slot 3 is the one that differs from the table below: here it reads what the trigger carried,
// there the run's current input.
constexpr std::array<CndRoutine, 6> triggers = {cndFalse, cndCompareScore, cndCompareLives,
                                                triggerInputPressed, cndNoMoreLives, cndInputHeld};
constexpr std::array<CndRoutine, 6> conditions = {cndFalse, cndCompareScore, cndCompareLives,
                                                  cndInputPressed, cndNoMoreLives, cndInputHeld};

// ---- actions

void setScore(CRun* rh, int32_t player, int32_t score) {
    int32_t* entry = entryOf(rh, player, false);
    if (entry == nullptr) return;
    *entry = score;
    // The entry is stored first, so whatever this update reads from the application already has
    // the new score.
    rh->update_PlayerObjects(player, OBJ_SCORE, score);
}

void actSetScore(tagEVT act, CRun* rh) {
    // setScore would refuse the player as well; testing here also keeps the parameter's expression
    // from being evaluated for nothing.
    if (!isPlayer(act.evtOi())) return;
    setScore(rh, act.evtOi(), intParam(rh, act, 0));
}
void actAddScore(tagEVT act, CRun* rh) {
    const int32_t* entry = entryOf(rh, act.evtOi(), false);
    if (entry == nullptr) return;
    int32_t v = intParam(rh, act, 0);
    // The entry is read after the parameter has been evaluated. There is no floor here: 3 plus -10
    // gives -7.
    setScore(rh, act.evtOi(), wrappedAdd(*entry, v));
}
void actSubScore(tagEVT act, CRun* rh) {
    const int32_t* entry = entryOf(rh, act.evtOi(), false);
    if (entry == nullptr) return;
    int32_t v = intParam(rh, act, 0);
    int32_t score = wrappedSub(*entry, v);
    // Subtraction stops at 0: 3 minus 10 gives -7, which is stored as 0.
    setScore(rh, act.evtOi(), score < 0 ? 0 : score);
}

void actSetLives(tagEVT act, CRun* rh) {
    // The entry serves only as a check of application and player here; the new number is passed on
    // to actPla_FinishLives and not written through the pointer.
    if (entryOf(rh, act.evtOi(), true) == nullptr) return;
    rh->actPla_FinishLives(act.evtOi(), intParam(rh, act, 0));
}
void actAddLives(tagEVT act, CRun* rh) {
    const int32_t* entry = entryOf(rh, act.evtOi(), true);
    if (entry == nullptr) return;
    int32_t v = intParam(rh, act, 0);
    rh->actPla_FinishLives(act.evtOi(), wrappedAdd(*entry, v));
}
void actSubLives(tagEVT act, CRun* rh) {
    const int32_t* entry = entryOf(rh, act.evtOi(), true);
    if (entry == nullptr) return;
    int32_t v = intParam(rh, act, 0);
    int32_t lives = wrappedSub(*entry, v);
    rh->actPla_FinishLives(act.evtOi(), lives < 0 ? 0 : lives);
}

// There is one mask for the whole run, so this action and the next leave the record's player
// unread.
void actIgnoreInput(tagEVT, CRun* rh) { rh->rh2InputMask = 0; }
void actRestoreInput(tagEVT, CRun* rh) { rh->rh2InputMask = 255; }

void actSetPlayerName(tagEVT act, CRun* rh) {
    if (rh->rhApp == nullptr || !isPlayer(act.evtOi())) return;
    tagEVP p = act.param(0);
    if (!p) return;
    rh->rhApp->playerNames[static_cast<size_t>(act.evtOi())] = rh->get_EventExpressionString(p);
}

constexpr std::array<ActRoutine, 11> actions = {actSetScore,  actSetLives, actIgnoreInput, actRestoreInput,
                                                actAddScore,  actAddLives, actSubScore,    actSubLives,
                                                actNothing,   actNothing,  actSetPlayerName};

// ---- expressions

CValue& result(CRun* rh) { return *rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]; }

// The token's player: the s16 at its data start; 0 for a token too short to hold it.
int32_t tokenPlayer(CRun* rh) {
    // A token too short to name a player gives 0, which is a real player, so its expression
    // returns the first player's value.
    const tagEXP& token = rh->rh4ExpToken;
    return token.expSize() >= tagEXP::HEADER + 2 ? token.expOi() : 0;
}

void expScore(CRun* rh) {
    const int32_t* entry = entryOf(rh, tokenPlayer(rh), false);
    result(rh).forceInt(entry != nullptr ? *entry : 0);
}
void expLives(CRun* rh) {
    const int32_t* entry = entryOf(rh, tokenPlayer(rh), true);
    result(rh).forceInt(entry != nullptr ? *entry : 0);
}
void expPlayerName(CRun* rh) {
    int32_t player = tokenPlayer(rh);
    if (rh->rhApp == nullptr || !isPlayer(player)) {
        result(rh).forceString(u"");
        return;
    }
    result(rh).forceString(rh->rhApp->playerNames[static_cast<size_t>(player)]);
}

// Slots 2 and 3 have no routine, so a caller must test the entry before calling it.
constexpr std::array<ExpRoutine, 5> expressions = {expScore, expLives, nullptr, nullptr, expPlayerName};

}  // namespace

// The spans view tables that exist for the whole program, so they can be kept without copying.
std::span<const CndRoutine> playersTriggerRoutines() { return triggers; }
std::span<const CndRoutine> playersConditionRoutines() { return conditions; }
std::span<const ActRoutine> playersActionRoutines() { return actions; }
std::span<const ExpRoutine> playersExpressionRoutines() { return expressions; }
