// The run header of the running frame. This holds what the application's state machine drives: the
// start of a frame's run, one tick, the end of the run and the quit code with its parameter. The
// object table, the game loop and the display of the frame are built on these operations.
#pragma once

#include <cstdint>

class CRunApp;
class CRunFrame;
class ISubApplicationObject;

class CRun {
public:
    static constexpr int16_t LOOPEXIT_NEXTLEVEL = 1;
    static constexpr int16_t LOOPEXIT_PREVLEVEL = 2;
    static constexpr int16_t LOOPEXIT_GOTOLEVEL = 3;
    static constexpr int16_t LOOPEXIT_NEWGAME = 4;
    static constexpr int16_t LOOPEXIT_PAUSEGAME = 5;
    static constexpr int16_t LOOPEXIT_ENDGAME = -2;
    static constexpr int16_t LOOPEXIT_QUIT = 100;
    static constexpr int16_t LOOPEXIT_RESTART = 101;

    static constexpr int32_t GAMEFLAGS_FIRSTLOOPFADEIN = 0x10;

    explicit CRun(CRunApp* app);
    ~CRun();

    // Starts the run of the application's loaded frame; answers 0.
    int32_t initRunLoop(bool fade);
    // One tick: answers the quit code the application acts on (0 keeps running). Pause and the
    // restart of the frame in place are handled here and answer 0.
    int32_t doRunLoop();
    // Ends the frame's run; answers the code in the low 16 bits (codes above 100 become -2) and the
    // quit parameter in the high 16 bits.
    int32_t killRunLoop(int32_t quit, bool keepSounds);
    // Creates the objects held back during a fade-in and resumes the frame's timer.
    void createRemainingFrameObjects();
    void pause();
    void resume();
    void cleanMemory() {}
    // The touch mouse in frame coordinates, from the application's mouse position.
    void getMouseCoords();

    CRunApp* rhApp = nullptr;
    CRunFrame* rhFrame = nullptr;
    int16_t rhQuit = 0;
    int32_t rhQuitParam = 0;
    int32_t rhGameFlags = 0;
    int32_t rh2PauseCompteur = 0;
    int32_t rhLoopCount = 0;
    bool running = false;  // between initRunLoop and killRunLoop
    int32_t rhWindowX = 0, rhWindowY = 0;  // scroll position
    int32_t rh2MouseX = 0, rh2MouseY = 0;  // touch mouse in frame coordinates
    int32_t rh4TimeOut = 0;
    // The sub-application objects running in the frame (plain references; null when free).
    static constexpr int32_t MAX_SUBAPPS = 5;
    ISubApplicationObject* subApps[MAX_SUBAPPS] = {};
    int32_t nSubApps = 0;
};
