// The application's object infos by handle, whose definitions are loaded and unloaded frame by frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "COI.h"

class CFile;
class IEnum;

class COIList {
public:
    int16_t oiMaxIndex = 0;
    std::vector<std::unique_ptr<COI>> ois;  // in file order
    int32_t oiMaxHandle = 0;                // largest handle + 1
    std::vector<int16_t> oiHandleToIndex;   // -1 for handles no object info has
    std::vector<uint8_t> oiToLoad;
    std::vector<uint8_t> oiLoaded;
    int32_t currentOI = 0;

    COIList();
    ~COIList();

    // Reads one object-info chunk (0x2229 or 0x223F) from the reader's position, the body of the
    // application chunk. False when damaged.
    bool preLoad(CFile& file);

    // Null for a handle or index that no object info has.
    COI* getOIFromHandle(int32_t handle) const;
    COI* getOIFromIndex(int32_t index) const;

    void resetToLoad();
    void setToLoad(int32_t handle);
    // Loads the definitions marked to load that are not loaded, and unloads the loaded ones not
    // marked; then clears the marks. False (with a log line) when a definition is damaged.
    bool load(CFile& file);
    // Every loaded definition reports its images and fonts.
    void enumElements(IEnum* imageEnum, IEnum* fontEnum);

    void resetOICurrent();
    void setOICurrent(int32_t handle);
    COI* getFirstOI();
    COI* getNextOI();

private:
    bool validHandle(int32_t handle) const { return handle >= 0 && handle < oiMaxHandle; }
    void clear();
};
