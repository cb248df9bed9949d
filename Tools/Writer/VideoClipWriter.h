// Short video clips written with libavcodec for the video object's tests, benchmark and demo: MPEG-4
// pictures and 16-bit PCM sound in Matroska. The picture shows each colour of the list for an equal
// share of the time (or a moving pattern), the sound a sine tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gvdwriter {

struct VideoClip {
    int32_t width = 64, height = 48;
    int32_t fps = 25;
    double seconds = 2;
    std::vector<uint32_t> colours = {0xFF0000, 0x0000FF};  // 0xRRGGBB
    bool pattern = false;   // a moving gradient instead of the colours
    bool sound = true;
    int32_t rate = 22050;   // mono
    double toneHz = 1000;
    double toneLevel = 0.5;  // of full scale
    int32_t keyInterval = 12;

    // Writes the clip; false (with the reason) when libavcodec cannot.
    bool write(const std::string& path, std::string* error = nullptr) const;
};

}  // namespace gvdwriter
