// The sub-application object's own conditions, actions and expressions (object type 9). Each
// forwards to an operation of the object; global value and string numbers are given from 1.
#pragma once

#include "EventRoutines.h"

namespace subapproutines {

// Conditions -81 to -84: the child's frame changed, the child finished, visible, paused.
bool cndFrameChanged(tagEVT cnd, CRun* rh, CObject* trigger);
bool cndAppFinished(tagEVT cnd, CRun* rh, CObject* trigger);
bool cndVisible(tagEVT cnd, CRun* rh, CObject* trigger);
bool cndPaused(tagEVT cnd, CRun* rh, CObject* trigger);

// Actions 80 to 92 (85 is not used).
void actRestartApp(tagEVT act, CRun* rh);
void actRestartFrame(tagEVT act, CRun* rh);
void actNextFrame(tagEVT act, CRun* rh);
void actPreviousFrame(tagEVT act, CRun* rh);
void actEndApp(tagEVT act, CRun* rh);
void actJumpFrame(tagEVT act, CRun* rh);
void actSetGlobalValue(tagEVT act, CRun* rh);
void actShow(tagEVT act, CRun* rh);
void actHide(tagEVT act, CRun* rh);
void actSetGlobalString(tagEVT act, CRun* rh);
void actPause(tagEVT act, CRun* rh);
void actResume(tagEVT act, CRun* rh);

// Expressions 80 to 82: the child's frame number, a child global value, a child global string.
void expFrameNumber(CRun* rh);
void expGlobalValue(CRun* rh);
void expGlobalString(CRun* rh);

}  // namespace subapproutines
