// The condition and action routines every object type from 2 up shares (conditions -1 to -40,
// actions 0 to 67), and the active object's own actions with the ink-effect actions. The routine
// tables (CEventTables.cpp) put them in their slots.
//
// An object lacks the parts its definition does not ask for: such a part reads as zero (a speed, a
// direction and a frame of 0, no flag set, no animation on) and is never written.
#pragma once

#include <cstdint>

#include "EventRoutines.h"

// The signatures below use CObject and CRun only through pointers, so these forward declarations
// are enough; a source file that dereferences one must include CObject.h or CRun.h itself.
class CObject;
class CRun;

namespace commonroutines {

// ---- Conditions (CCommonConditions.cpp). Tests first, then the trigger forms.
bool cndCmpAnimFrame(tagEVT cnd, CRun* rh, CObject* trigger);       // -1
// Condition -2 has two routines, this test and trgAnimFinished below. Both have the same
// signature, so the compiler accepts either one in a table slot; only the prefix, cnd or trg,
// tells them apart.
bool cndAnimFinished(tagEVT cnd, CRun* rh, CObject* trigger);       // -2
bool cndAnimPlaying(tagEVT cnd, CRun* rh, CObject* trigger);        // -3
// One test serves two condition numbers, so a change made for -4 also changes the test of -14. The
// trigger form of -14 is a routine of its own, trgCollision.
bool cndOverlapping(tagEVT cnd, CRun* rh, CObject* trigger);        // -4, -14
bool cndReversing(tagEVT cnd, CRun* rh, CObject* trigger);          // -5
bool cndBouncing(tagEVT cnd, CRun* rh, CObject* trigger);           // -6
bool cndStopped(tagEVT cnd, CRun* rh, CObject* trigger);            // -7
bool cndFacing(tagEVT cnd, CRun* rh, CObject* trigger);             // -8
bool cndInPlayArea(tagEVT cnd, CRun* rh, CObject* trigger);         // -9
bool cndOutOfPlayArea(tagEVT cnd, CRun* rh, CObject* trigger);      // -10
bool cndEntersPlayArea(tagEVT cnd, CRun* rh, CObject* trigger);     // -11
bool cndLeavesPlayArea(tagEVT cnd, CRun* rh, CObject* trigger);     // -12
bool cndCmpSpeed(tagEVT cnd, CRun* rh, CObject* trigger);           // -15
bool cndCmpY(tagEVT cnd, CRun* rh, CObject* trigger);               // -16
bool cndCmpX(tagEVT cnd, CRun* rh, CObject* trigger);               // -17
bool cndCmpDec(tagEVT cnd, CRun* rh, CObject* trigger);             // -18
bool cndCmpAcc(tagEVT cnd, CRun* rh, CObject* trigger);             // -19
// Conditions -20 and -21 have separate tests, this one and cndPathEnd, but share the single
// trigger routine trgNodeReached.
bool cndNodeReached(tagEVT cnd, CRun* rh, CObject* trigger);        // -20
bool cndPathEnd(tagEVT cnd, CRun* rh, CObject* trigger);            // -21
bool cndNearBorder(tagEVT cnd, CRun* rh, CObject* trigger);         // -22
// Shared by -23 and -13. Of these two only -13 also has a trigger form, trgBackground.
bool cndOnBackground(tagEVT cnd, CRun* rh, CObject* trigger);       // -23, -13
// Off comes before on here (-24, then -25), while the table in CCreateRoutines.cpp puts on before
// off (-11, then -12). Check the number when copying an entry from one family to the other.
bool cndFlagOff(tagEVT cnd, CRun* rh, CObject* trigger);            // -24
bool cndFlagOn(tagEVT cnd, CRun* rh, CObject* trigger);             // -25
bool cndCmpFixed(tagEVT cnd, CRun* rh, CObject* trigger);           // -26
bool cndCmpValue(tagEVT cnd, CRun* rh, CObject* trigger);           // -27
bool cndInvisible(tagEVT cnd, CRun* rh, CObject* trigger);          // -28
bool cndVisible(tagEVT cnd, CRun* rh, CObject* trigger);            // -29
// The count comparison comes before the none-in-zone test here (-30, -31); the create conditions
// have the two the other way round (-1, -2).
bool cndCmpZoneCount(tagEVT cnd, CRun* rh, CObject* trigger);       // -30
bool cndNoneInZone(tagEVT cnd, CRun* rh, CObject* trigger);         // -31
bool cndCmpCount(tagEVT cnd, CRun* rh, CObject* trigger);           // -32
bool cndNoneLeft(tagEVT cnd, CRun* rh, CObject* trigger);           // -33
bool cndPickRandom(tagEVT cnd, CRun* rh, CObject* trigger);         // -34
bool cndNamedNode(tagEVT cnd, CRun* rh, CObject* trigger);          // -35
bool cndCmpString(tagEVT cnd, CRun* rh, CObject* trigger);          // -36
// Conditions -37 to -40 concern the text style; the actions on the same four styles, 52 to 55, are
// declared in CCommonExpressions.h.
bool cndBold(tagEVT cnd, CRun* rh, CObject* trigger);               // -37
bool cndItalic(tagEVT cnd, CRun* rh, CObject* trigger);             // -38
bool cndUnderline(tagEVT cnd, CRun* rh, CObject* trigger);          // -39
bool cndStrikeOut(tagEVT cnd, CRun* rh, CObject* trigger);          // -40

// These numbers are used a second time on purpose: a trigger form takes the number of its
// condition and has the same parameters as the test, so it fits the same routine type.
bool trgAnimFinished(tagEVT cnd, CRun* rh, CObject* trigger);       // -2
bool trgEntersPlayArea(tagEVT cnd, CRun* rh, CObject* trigger);     // -11
bool trgLeavesPlayArea(tagEVT cnd, CRun* rh, CObject* trigger);     // -12
bool trgBackground(tagEVT cnd, CRun* rh, CObject* trigger);         // -13
bool trgCollision(tagEVT cnd, CRun* rh, CObject* trigger);          // -14
// Serves -20 and -21 alike. The routine gets no separate argument for the number, so whatever
// differs between the two has to come through cnd, rh or trigger.
bool trgNodeReached(tagEVT cnd, CRun* rh, CObject* trigger);        // -20, -21
bool trgNoneLeft(tagEVT cnd, CRun* rh, CObject* trigger);           // -33
bool trgNamedNode(tagEVT cnd, CRun* rh, CObject* trigger);          // -35

// ---- Actions (CCommonActions.cpp).
void actSetPosition(tagEVT act, CRun* rh);       // 1
// Action routines return nothing and receive no trigger object: an action that finds no object, or
// cannot do its work, has no return value to report it with.
void actSetX(tagEVT act, CRun* rh);              // 2
void actSetY(tagEVT act, CRun* rh);              // 3
void actStop(tagEVT act, CRun* rh);              // 4
void actStart(tagEVT act, CRun* rh);             // 5
void actSetSpeed(tagEVT act, CRun* rh);          // 6
void actSetMaxSpeed(tagEVT act, CRun* rh);       // 7
// Number 8 has no routine in this list, so a slot must be taken from the number beside the
// declaration and not by counting lines.
void actBounce(tagEVT act, CRun* rh);            // 9
void actReverse(tagEVT act, CRun* rh);           // 10
void actNextMovement(tagEVT act, CRun* rh);      // 11
void actPreviousMovement(tagEVT act, CRun* rh);  // 12
void actSelectMovement(tagEVT act, CRun* rh);    // 13
void actLookAt(tagEVT act, CRun* rh);            // 14
void actStopAnim(tagEVT act, CRun* rh);          // 15
void actStartAnim(tagEVT act, CRun* rh);         // 16
void actForceAnim(tagEVT act, CRun* rh);         // 17
void actForceAnimDir(tagEVT act, CRun* rh);      // 18
void actForceAnimSpeed(tagEVT act, CRun* rh);    // 19
void actRestoreAnim(tagEVT act, CRun* rh);       // 20
void actRestoreAnimDir(tagEVT act, CRun* rh);    // 21
void actRestoreAnimSpeed(tagEVT act, CRun* rh);  // 22
void actSetDir(tagEVT act, CRun* rh);            // 23
// The text object has an actDestroy too, number 80 in textroutines. Only the namespace separates
// them, so a file that opens both namespaces must qualify the call.
void actDestroy(tagEVT act, CRun* rh);           // 24
void actShuffle(tagEVT act, CRun* rh);           // 25
void actHide(tagEVT act, CRun* rh);              // 26
void actShow(tagEVT act, CRun* rh);              // 27
void actFlash(tagEVT act, CRun* rh);             // 28
void actShoot(tagEVT act, CRun* rh);             // 29
void actShootToward(tagEVT act, CRun* rh);       // 30
void actSetValue(tagEVT act, CRun* rh);          // 31
void actAddValue(tagEVT act, CRun* rh);          // 32
void actSubValue(tagEVT act, CRun* rh);          // 33
void actSpreadValue(tagEVT act, CRun* rh);       // 34
void actSetFlag(tagEVT act, CRun* rh);           // 35
void actClearFlag(tagEVT act, CRun* rh);         // 36
void actToggleFlag(tagEVT act, CRun* rh);        // 37
// Numbers 38 and 39 stand with the ink effects further down, hence the jump from 37 to 40.
void actForceFrame(tagEVT act, CRun* rh);        // 40
void actRestoreFrame(tagEVT act, CRun* rh);      // 41
void actSetAcc(tagEVT act, CRun* rh);            // 42
void actSetDec(tagEVT act, CRun* rh);            // 43
void actSetRotSpeed(tagEVT act, CRun* rh);       // 44
void actSet8Dirs(tagEVT act, CRun* rh);          // 45
void actBranchNode(tagEVT act, CRun* rh);        // 46
void actSetGravity(tagEVT act, CRun* rh);        // 47
void actGotoNode(tagEVT act, CRun* rh);          // 48
// The common actions go on at 50 in CCommonExpressions.h. The actSetString of textroutines is a
// different routine, number 88.
void actSetString(tagEVT act, CRun* rh);         // 49

// The object shoots the projectile of the shoot parameter from (x, y) in direction dir.
void shootFrom(CRun* rh, CObject* shooter, tagEVP shoot, int32_t x, int32_t y, int32_t dir);

// ---- Ink effects and the active object's own actions (CActiveActions.cpp).
void actSetInkEffect(tagEVT act, CRun* rh);      // 38
void actSemiTransparency(tagEVT act, CRun* rh);  // 39
void actInkEffectByName(tagEVT act, CRun* rh);   // 63
void actAlphaCoefficient(tagEVT act, CRun* rh);  // 65
void actColorCoefficient(tagEVT act, CRun* rh);  // 66
// From 80 on a number has a meaning only together with the object type: 80 is this routine for the
// active object, but actDestroy for a text, actAsk for a question and actSetCounter for a counter.
void actPaste(tagEVT act, CRun* rh);             // 80
void actToFront(tagEVT act, CRun* rh);           // 81
void actToBack(tagEVT act, CRun* rh);            // 82
void actAddBackdrop(tagEVT act, CRun* rh);       // 83
void actReplaceColor(tagEVT act, CRun* rh);      // 84
void actSetScale(tagEVT act, CRun* rh);          // 85
void actSetScaleX(tagEVT act, CRun* rh);         // 86
void actSetScaleY(tagEVT act, CRun* rh);         // 87
void actSetAngle(tagEVT act, CRun* rh);          // 88

// The ink-effect code of a name: exact, case-sensitive; 0 for an unknown or empty name.
int32_t inkEffectFromName(const char* name, size_t length);

}  // namespace commonroutines
