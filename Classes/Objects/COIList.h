// The application's object infos by handle, whose definitions are loaded and unloaded frame by frame.
#pragma once

#include <cstdint>

class CFile;

class COIList {
public:
    COIList();
    ~COIList();

    // Reads one object-info chunk (0x2229 or 0x223F) from the reader's position, the body of the
    // application chunk. False when damaged.
    bool preLoad(CFile& file);
};
