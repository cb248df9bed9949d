// One frame of the application as read from the data file when it starts, and its run state (scroll
// position, quit code, transition in progress).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Helpers.h"
#include "IRunAppHost.h"

class CRunApp;

class CRunFrame {
public:
    explicit CRunFrame(CRunApp* application);
    ~CRunFrame();

    // Reads the frame's chunk list at the frame's offset. False when the index is not a frame that
    // was read from the file, or the frame's chunks are damaged.
    bool loadFullFrame(int32_t index);
    std::u16string description() const { return frameName; }
    bool hasFadeIn() const { return fadeIn.present(); }
    bool hasFadeOut() const { return fadeOut.present(); }

    CRunApp* app = nullptr;
    int32_t leWidth = 0;
    int32_t leHeight = 0;
    int32_t leBackground = 0;  // 0x00BBGGRR
    int32_t leFlags = 0;
    CRect leVirtualRect{};
    int32_t leEditWinWidth = 0;
    int32_t leEditWinHeight = 0;
    std::u16string frameName;
    int16_t maxObjects = 0;
    int32_t leX = 0;
    int32_t leY = 0;
    int32_t leLastScrlX = 0;
    int32_t leLastScrlY = 0;
    int16_t joystick = 0;
    uint16_t iPhoneOptions = 0;
    // The fade-in and fade-out transition records, as chunk bodies in the data file.
    CChunkRef fadeIn;
    CChunkRef fadeOut;
    std::unique_ptr<ITransitionRun> pTrans;
    int32_t fadeTimerDelta = 0;
    int32_t fadeVblDelta = 0;
    int32_t levelQuit = 0;
    int16_t m_wRandomSeed = -1;
    int32_t m_dwMvtTimerBase = 0;
    // Chunks the frame loader reads later: layers and level objects.
    CChunkRef layersChunk;
    CChunkRef levelObjectsChunk;
};
