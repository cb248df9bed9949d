// The routine tables of the sound (-2), frame (-3), timer (-4) and keyboard-and-mouse (-6) objects,
// indexed as the dispatch expects (condition n at slot -n - 1, action and expression n at slot n),
// and the parameter readers their routines share. A routine reads only the parameters its record
// holds: a missing one reads 0, an empty text or no object.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CRun.h"
#include "EventRoutines.h"

namespace sysroutines {

inline int32_t intParam(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p ? rh->get_EventExpressionInt(p) : 0;
}
inline std::u16string stringParam(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p ? rh->get_EventExpressionString(p) : std::u16string();
}
// The stored 16-bit or 32-bit value at the start of a parameter's data; 0 when it is shorter.
inline int16_t shortData(tagEVP p) { return p && p.dataSize() >= 2 ? p.readShort(0) : 0; }
inline int32_t intData(tagEVP p) { return p && p.dataSize() >= 4 ? p.readInt(0) : 0; }
// A stored value when the parameter has the code, the parameter's expression otherwise.
inline int32_t storedOrExpression(CRun* rh, tagEVT evt, int n, int16_t storedCode) {
    tagEVP p = evt.param(n);
    if (!p) return 0;
    return p.evpCode() == storedCode ? intData(p) : rh->get_EventExpressionInt(p);
}
// A condition's answer after its negation bit.
inline bool negated(tagEVT cnd, bool answer) { return (cnd.evtFlags2() & EVFLAG2_NOT) != 0 ? !answer : answer; }
// The value slot of the expression being evaluated.
inline CValue& result(CRun* rh) { return *rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]; }

}  // namespace sysroutines

// Sound: one condition table for both forms.
extern const std::array<CndRoutine, 9> soundConditionRoutines;
extern const std::array<ActRoutine, 34> soundActionRoutines;
extern const std::array<ExpRoutine, 12> soundExpressionRoutines;
// Frame.
extern const std::array<CndRoutine, 10> frameTriggerRoutines;
extern const std::array<CndRoutine, 10> frameConditionRoutines;
extern const std::array<ActRoutine, 37> frameActionRoutines;
extern const std::array<ExpRoutine, 19> frameExpressionRoutines;
// Timer.
extern const std::array<CndRoutine, 5> timerTriggerRoutines;
extern const std::array<CndRoutine, 5> timerConditionRoutines;
extern const std::array<ActRoutine, 1> timerActionRoutines;
extern const std::array<ExpRoutine, 5> timerExpressionRoutines;
// Keyboard and mouse.
extern const std::array<CndRoutine, 12> keyboardTriggerRoutines;
extern const std::array<CndRoutine, 12> keyboardConditionRoutines;
extern const std::array<ActRoutine, 2> keyboardActionRoutines;
extern const std::array<ExpRoutine, 3> keyboardExpressionRoutines;

// Centres the display on (x, y) in frame coordinates: axes 1 horizontal, 2 vertical, 3 both; a layer
// from 0 below the layer count corrects for the layer's scroll coefficients (-1 for none). The new
// window position is asked for (rh3DisplayX, rh3DisplayY, bit 0 of rh3Scrolling), held inside the
// frame's virtual size, and the pointer's frame position follows the window.
void centreDisplay(CRun* rh, int32_t x, int32_t y, int32_t layer, int32_t axes);
