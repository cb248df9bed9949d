// The data block of the video player object ("iOSVideo"), in either encoding of the data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct VideoBlock {
    int32_t width = 0, height = 0;  // the object's size
    int32_t flags = 0;              // 0x1 autoplay, 0x2 repeat, 0x4 whole window with the game paused
    int16_t controls = 0;           // 0 none, 1 embedded, 2 full-screen (with Done)
    int16_t scaling = 1;            // 0 none, 1 aspect fit, 2 aspect fill, 3 fill
    std::u16string url;             // a file name ("name.type") or an "http://" address

    // i32 width, i32 height, i32 flags, i16 controls, i16 scaling, the url ending with a 0 character
    // (UTF-16 when unicode).
    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.i32(width).i32(height).i32(flags).i16(controls).i16(scaling).string(url);
        return w.bytes;
    }
};

}  // namespace gvdwriter
