#include "CRun.h"

#include "CEventProgram.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "Helpers.h"

CRun::CRun(CRunApp* app) : rhApp(app) {}

CRun::~CRun() = default;

int32_t CRun::initRunLoop(bool fade) {
    rhFrame = rhApp != nullptr ? rhApp->frame.get() : nullptr;
    rhQuit = 0;
    rhQuitParam = 0;
    rhLoopCount = 0;
    rh2PauseCompteur = 0;
    rhGameFlags = fade ? GAMEFLAGS_FIRSTLOOPFADEIN : 0;
    running = true;
    if (rhApp != nullptr && rhApp->events != nullptr) rhApp->events->setCRun(this);
    return 0;
}

int32_t CRun::doRunLoop() {
    // The game loop reports the frame's quit code.
    int32_t r = rhFrame != nullptr ? rhQuit : 0;
    if (rhFrame != nullptr && rh2PauseCompteur == 0) rhLoopCount++;
    rhGameFlags &= ~GAMEFLAGS_FIRSTLOOPFADEIN;
    // The clicks queued by touches run after the loop.
    if (rhApp != nullptr) rhApp->sysEvents.executeAll(this);
    switch (r) {
        case LOOPEXIT_PAUSEGAME:
            rhQuit = 0;
            pause();
            return 0;
        case LOOPEXIT_RESTART:
            if (rhFrame != nullptr) {
                rhFrame->leX = rhFrame->leY = 0;
                rhFrame->leLastScrlX = rhFrame->leLastScrlY = 0;
            }
            initRunLoop(false);
            return 0;
        default: return r;
    }
}

int32_t CRun::killRunLoop(int32_t quit, bool keepSounds) {
    int32_t param = rhQuitParam;
    if (quit > 100) quit = LOOPEXIT_ENDGAME;
    running = false;
    return makeLong(quit, param);
}

void CRun::createRemainingFrameObjects() { rhGameFlags &= ~GAMEFLAGS_FIRSTLOOPFADEIN; }

void CRun::pause() { rh2PauseCompteur++; }

void CRun::resume() {
    if (rh2PauseCompteur > 0) rh2PauseCompteur--;
}

void CRun::getMouseCoords() {
    if (rhApp == nullptr) return;
    rh2MouseX = static_cast<int32_t>(static_cast<uint32_t>(rhWindowX) + static_cast<uint32_t>(rhApp->mouseX) -
                                     static_cast<uint32_t>(rhApp->parentX));
    rh2MouseY = static_cast<int32_t>(static_cast<uint32_t>(rhWindowY) + static_cast<uint32_t>(rhApp->mouseY) -
                                     static_cast<uint32_t>(rhApp->parentY));
}
