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
// The chunk list of a frame as writeFrame writes it, without the frame chunk's own header.
std::vector<uint8_t> frameChunkList(const FrameDescription& frame);
