// Data blocks of the screen capture and camera objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct CaptureBlock {
    // Empty: pictures go to the album; otherwise to Documents.
    std::u16string path;

    // 48 bytes the object does not read, then the path with its ending 0, in UTF-16 for a unicode
    // data file and in Windows-1252 otherwise.
    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.zeros(48).string(path);
        return w.bytes;
    }
};

struct CameraBlock {
    int32_t width = 0, height = 0;  // the object's size
    int32_t flags = 0;              // bit 0: the picker lets the player edit the photo

    // i32 width, i32 height, i32 flags: 12 bytes.
    std::vector<uint8_t> bytes() const {
        DataWriter w;
        w.i32(width).i32(height).i32(flags);
        return w.bytes;
    }
};

}  // namespace gvdwriter
