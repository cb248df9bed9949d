// One frame of the application as read from the data file when it starts: size, colour, flags,
// window, virtual rectangle, layers, level objects, transitions and options; and its run state
// (scroll position, quit code, transition in progress). Loading a frame also makes the object infos
// and the image bank load what the frame uses and release the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CLOList.h"
#include "CLayer.h"
#include "Helpers.h"
#include "IRunAppHost.h"

class CColMask;
class CFile;
class CRunApp;
class CSprite;

class CRunFrame {
public:
    static constexpr int32_t LEF_RESIZEATSTART = 0x100;  // the frame takes the size of the run view
    static constexpr int32_t LEF_TOTALCOLMASK = 0x20;    // background collisions on the mask

    explicit CRunFrame(CRunApp* application);
    ~CRunFrame();

    // Reads the frame's chunk list at the frame's offset, then loads what the frame uses. False when
    // the index is not a frame that was read from the file, or the frame's chunks, its definitions or
    // the image bank are damaged (with a log line).
    bool loadFullFrame(int32_t index);
    // The readers of the frame header and layer chunks, from the reader's position.
    void loadHeader(CFile& file);
    bool loadLayers(CFile& file);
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
    int32_t nLayers = 0;
    std::vector<std::unique_ptr<CLayer>> layers;  // back to front
    std::unique_ptr<CLOList> LOList;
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

    // The background collision mask of layer 0, null when the frame has none.
    std::unique_ptr<CColMask> colMask;

    // Background collisions: x, y in window coordinates; layer -1 for every layer; plane 0 obstacles
    // only, any other value obstacles and platforms.
    int32_t getMaskBits();
    bool bkdCol_TestPoint(int32_t x, int32_t y, int32_t layer, int32_t plane);
    bool bkdCol_TestRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t layer, int32_t plane);
    bool bkdCol_TestSprite(CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle, float scaleX,
                           float scaleY, int32_t foot, int32_t plane);
    bool bkdLevObjCol_TestPoint(int32_t x, int32_t y, int32_t layer, int32_t plane);
    bool bkdLevObjCol_TestRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t layer, int32_t plane);
    bool bkdLevObjCol_TestSprite(CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle, float scaleX,
                                 float scaleY, int32_t foot, int32_t plane);
    bool colMask_TestSprite(CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle, float scaleX,
                            float scaleY, int32_t foot, int32_t plane);

private:
    bool loadElements();
    // Makes the application's font bank at the first frame start; false when its chunk is damaged.
    bool loadFontBankIndex();
    // The header's size, kept while the chunks are read for a frame that takes the view's size.
    int32_t headerWidth = 0, headerHeight = 0;
};
