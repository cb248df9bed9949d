// The application the routine fuzz target plays: one 640 x 480 frame seen through a 320 x 240
// window, with two layers, an active (handle 1, two of them), a text (2), a counter (3), a score (4)
// and lives (5), a qualifier listing the active and the text, and a sound (handle 0). The frame's
// event program is given as its chunk body; its seeds are written by the event-program writer over
// the same handles.
#pragma once

#include <cstdint>
#include <vector>

namespace routinefuzz {

constexpr int ACTIVE = 1, TEXT = 2, COUNTER = 3, SCORE = 4, LIVES = 5;
constexpr int QUALIFIER = 0x8001;
constexpr int SOUND = 0;

// The data file around the event program body.
std::vector<uint8_t> application(const std::vector<uint8_t>& events);

}  // namespace routinefuzz
