// The application's fonts by handle: the font bank chunk is indexed when the first frame starts;
// each frame start counts the handles its objects use, reads the fonts newly needed, keeps those
// already read and releases the others. Fonts set at run time are added under new handles. Handle
// -1 is the default font, made on first need.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CFont.h"

class CFile;
class CFontInfo;
class CRunApp;

class CFontBank {
public:
    CRunApp* runApp = nullptr;  // plain reference
    CFile* file = nullptr;      // the data-file reader (plain reference)
    std::vector<std::unique_ptr<CFont>> fonts;  // an entry may be empty
    // Position of each data-file handle's record; -1 for a handle without one.
    std::vector<int32_t> offsetsToFonts;
    int32_t nFonts = 0;
    std::vector<int16_t> handleToIndex;
    int32_t maxHandlesReel = 0;
    int32_t maxHandlesTotal = 0;
    std::vector<int16_t> useCount;
    std::unique_ptr<CFont> nullFont;

    static std::unique_ptr<CFontBank> initWithApp(CRunApp* app, CFile* dataFile);

    // Indexes the chunk at the reader's position, `size` bytes long; false (with a log line) when
    // it is damaged.
    bool preLoad(int32_t size);
    void resetToLoad();
    void setToLoad(int16_t handle);
    int16_t enumerate(int16_t handle);
    void load();
    CFont* getFontFromHandle(int16_t handle);
    CFont* getFontFromIndex(int16_t index);
    std::unique_ptr<CFontInfo> getFontInfoFromHandle(int16_t handle);
    int16_t addFont(const CFontInfo& info);
    // The font of the handle, else the default font (made now when it is not there yet).
    CFont* getFontOrDefault(int16_t handle);

private:
    std::unique_ptr<CFont> readFont(int32_t handle);
};
