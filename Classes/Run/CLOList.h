// The frame's level objects (objects placed in the frame by the editor), by index and by handle.
#pragma once

#include <cstdint>
#include <vector>

class CFile;
class COIList;
class CRunApp;

class CLO {
public:
    // Reads one 20-byte level-object record.
    void load(CFile& file);

    int16_t loHandle = 0;
    int16_t loOiHandle = 0;
    int32_t loX = 0, loY = 0;
    int16_t loParentType = 0;
    int16_t loOiParentHandle = 0;
    int16_t loLayer = 0;
    int16_t loType = 0;  // the object type of its object info, copied at load
    void* loSpr[4] = {nullptr, nullptr, nullptr, nullptr};  // sprites of the level drawing
};

class CLOList {
public:
    explicit CLOList(CRunApp* application = nullptr) : app(application) {}

    // Reads the level-object chunk from the reader's position; the object types come from the
    // object-info list (0 for an object info the list does not have). False when the chunk is
    // damaged (its records are not all there).
    bool load(CFile& file, const COIList* oiList);

    // Null for an index that is not a level object's.
    CLO* getLOFromIndex(int32_t index);
    // Null for a negative handle, a handle at or beyond lHandleToIndex, or one no level object has.
    CLO* getLOFromHandle(int32_t handle);
    // The level objects that are not backdrops (type above 1), in list order; null at the end.
    CLO* first_LevObj();
    CLO* next_LevObj();

    CRunApp* app = nullptr;
    std::vector<CLO> list;
    std::vector<int16_t> handleToIndex;  // -1 for handles no level object has
    int16_t lHandleToIndex = 0;
    int32_t nIndex = 0;
    int32_t loFranIndex = 0;
};
