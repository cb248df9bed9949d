// The run's sound steps, on its application's sample player.
#include "CRun.h"
#include "CRunApp.h"
#include "CRunLoopParts.h"
#include "CSoundPlayer.h"

namespace {
// Null when the run has no application or that has no player; each step below then does nothing.
CSoundPlayer* playerOf(CRun& run) { return run.rhApp != nullptr ? run.rhApp->soundPlayer.get() : nullptr; }
}  // namespace

// The player is looked up at each call and never stored, so these steps hold no pointer that could
// outlive it.
void CRunLoopParts::checkPlaying(CRun& run) {
    if (CSoundPlayer* p = playerOf(run)) p->checkPlaying();
}

void CRunLoopParts::resetSounds(CRun& run) {
    if (CSoundPlayer* p = playerOf(run)) p->reset();
}

void CRunLoopParts::pauseSounds(CRun& run) {
    if (CSoundPlayer* p = playerOf(run)) p->pause(true);
}

void CRunLoopParts::resumeSounds(CRun& run) {
    // Passes the same argument as pauseSounds.
    if (CSoundPlayer* p = playerOf(run)) p->resume(true);
}

void CRunLoopParts::keepCurrentSounds(CRun& run) {
    if (CSoundPlayer* p = playerOf(run)) p->keepCurrentSounds();
}

void CRunLoopParts::stopAllSounds(CRun& run) {
    if (CSoundPlayer* p = playerOf(run)) p->stopAllSounds();
}
