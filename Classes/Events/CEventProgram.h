// The frame's event program. The application object makes one for its life; each frame's event
// chunk is read into it by load().
#pragma once

#include <cstdint>

class CFile;
class CRunApp;

class CEventProgram {
public:
    explicit CEventProgram(CRunApp* app);
    ~CEventProgram();

    // Reads the frame's event-program chunk body from the reader's position. False when damaged.
    bool load(CFile& file);

    CRunApp* app = nullptr;
    int16_t maxObjects = 500;  // the program's maximum number of objects, copied into the frame
};
