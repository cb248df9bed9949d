// An application of one frame whose chunk list is given as it stands, with the object types of the
// frame tests: the frame fuzz target plays it, its seeds are frame chunk lists written whole.
#pragma once

#include <cstdint>
#include <vector>

#include "AppWriter.h"

// The object-info chunk body: a backdrop (handle 0), an active with a
// mouse movement (2), a text (3) and an active no test frame places (5).
std::vector<uint8_t> frameTestObjectInfos();
// The file: header, application chunks, the object infos and one frame whose body is `frameList` as
// it stands (its chunks and, when it has one, its end chunk).
std::vector<uint8_t> applicationAroundFrame(const std::vector<uint8_t>& frameList);
// A 640 x 480 frame named "Level" with two layers ("Back", "Front" with coefficients 0.5 and 0.25)
// and level objects of handles 0 (the backdrop), 7 (type 2), 3 (type 3) and -4 (type 2): handles 1,
// 2, 4, 5 and 6 are holes. Seed 1234, movement timer base 60, joystick 2, device options 0x13.
FrameDescription frameWithLevelObjects();
// The chunk list of a frame as writeFrame writes it, without the frame chunk's own header.
std::vector<uint8_t> frameChunkList(const FrameDescription& frame);
