// The expressions every object type from 2 up shares (1 to 31), the active object's own expressions
// (80 to 83), and the common actions that change an object's text style and colour, its place in
// the display order and its layer (50 to 61); and the own routines of the text, question and counter
// objects. The routine tables (CEventTables.cpp) put them in their slots.
//
// An expression reads the current object of its token's list; without one it answers 0 or the
// empty string, its arguments evaluated all the same, so the evaluator goes on after them.
#pragma once

#include "EventRoutines.h"

namespace commonroutines {

// ---- Expressions (CCommonExpressions.cpp).
void expY(CRun* rh);               // 1
void expAnimFrame(CRun* rh);       // 2
void expSpeed(CRun* rh);           // 3
void expAcc(CRun* rh);             // 4
void expDec(CRun* rh);             // 5
void expDir(CRun* rh);             // 6
void expLeft(CRun* rh);            // 7
void expRight(CRun* rh);           // 8
void expTop(CRun* rh);             // 9
void expBottom(CRun* rh);          // 10
void expX(CRun* rh);               // 11
void expFixed(CRun* rh);           // 12
void expFlag(CRun* rh);            // 13, one argument
void expAnim(CRun* rh);            // 14
void expCount(CRun* rh);           // 15
void expValue(CRun* rh);           // 16
void expSemiTransparency(CRun* rh);  // 17
void expMovement(CRun* rh);        // 18
void expString(CRun* rh);          // 19
void expFontName(CRun* rh);        // 20
void expFontSize(CRun* rh);        // 21
void expTextColor(CRun* rh);       // 22
void expLayer(CRun* rh);           // 23
void expGravity(CRun* rh);         // 24
void expActionX(CRun* rh);         // 25
void expActionY(CRun* rh);         // 26
void expAlpha(CRun* rh);           // 27
void expRgbCoefficient(CRun* rh);  // 28
void expValueN(CRun* rh);          // 30, one argument
void expStringN(CRun* rh);         // 31, one argument
void expPixel(CRun* rh);           // active 80, two arguments
void expScaleX(CRun* rh);          // active 81
void expScaleY(CRun* rh);          // active 82
void expAngle(CRun* rh);           // active 83

// ---- Text style, display order and layers (CCommonExpressions.cpp).
void actSetFontName(tagEVT act, CRun* rh);    // 50
void actSetFontSize(tagEVT act, CRun* rh);    // 51
void actSetBold(tagEVT act, CRun* rh);        // 52
void actSetItalic(tagEVT act, CRun* rh);      // 53
void actSetUnderline(tagEVT act, CRun* rh);   // 54
void actSetStrikeOut(tagEVT act, CRun* rh);   // 55
void actSetTextColor(tagEVT act, CRun* rh);   // 56
void actBringToFront(tagEVT act, CRun* rh);   // 57
void actSendToBack(tagEVT act, CRun* rh);     // 58
void actMoveBefore(tagEVT act, CRun* rh);     // 59
void actMoveAfter(tagEVT act, CRun* rh);      // 60
void actMoveToLayer(tagEVT act, CRun* rh);    // 61

}  // namespace commonroutines

namespace textroutines {

// ---- Text object (CTextRoutines.cpp): actions 80 to 88, expressions 80 to 84.
void actDestroy(tagEVT act, CRun* rh);         // 80
void actDisplay(tagEVT act, CRun* rh);         // 81
void actDisplayFlash(tagEVT act, CRun* rh);    // 82
void actSetColor(tagEVT act, CRun* rh);        // 83
void actShowParagraph(tagEVT act, CRun* rh);   // 84
void actPrevious(tagEVT act, CRun* rh);        // 85
void actNext(tagEVT act, CRun* rh);            // 86
void actShowString(tagEVT act, CRun* rh);      // 87
void actSetString(tagEVT act, CRun* rh);       // 88
void expParagraphNumber(CRun* rh);             // 80
void expText(CRun* rh);                        // 81
void expParagraph(CRun* rh);                   // 82, one argument
void expTextValue(CRun* rh);                   // 83
void expParagraphCount(CRun* rh);              // 84

// The text of handle oi at the point of the position parameter, reused or made, showing paragraph
// k; answers its number, or -1.
int32_t displayText(CRun* rh, tagEVP position, int16_t oi, int32_t k);

// ---- Question object (CTextRoutines.cpp): conditions -81 to -83 (triggers), action 80.
bool trgAnsweredRight(tagEVT cnd, CRun* rh, CObject* trigger);  // -81
bool trgAnsweredWrong(tagEVT cnd, CRun* rh, CObject* trigger);  // -82
bool trgAnswer(tagEVT cnd, CRun* rh, CObject* trigger);         // -83
void actAsk(tagEVT act, CRun* rh);                              // 80

// ---- Counter (CCounterRoutines.cpp): condition -81, actions 80 to 86, expressions 80 to 84.
bool cndCmpCounter(tagEVT cnd, CRun* rh, CObject* trigger);  // -81
void actSetCounter(tagEVT act, CRun* rh);     // 80
void actAddCounter(tagEVT act, CRun* rh);     // 81
void actSubCounter(tagEVT act, CRun* rh);     // 82
void actSetMin(tagEVT act, CRun* rh);         // 83
void actSetMax(tagEVT act, CRun* rh);         // 84
void actSetColor1(tagEVT act, CRun* rh);      // 85
void actSetColor2(tagEVT act, CRun* rh);      // 86
void expCounterValue(CRun* rh);               // 80
void expCounterMin(CRun* rh);                 // 81
void expCounterMax(CRun* rh);                 // 82
void expColor1(CRun* rh);                     // 83
void expColor2(CRun* rh);                     // 84

}  // namespace textroutines
