#include <cstdint>

#include "Corpora.h"
#include "EventWriter.h"
#include "FrameFuzzSupport.h"

namespace {
Seeds frameSeeds() {
    Seeds seeds;
    FrameDescription plain;
    seeds.push_back(frameChunkList(plain));

    FrameDescription full = frameWithLevelObjects();
    full.virtualRect = std::vector<int32_t>{0, 0, 1280, 960};
    full.joystick = 1;
    full.iPhoneOptions = 0x3F;
    full.fadeIn = std::vector<uint8_t>{1, 2, 3};
    full.fadeOut = std::vector<uint8_t>{4};
    seeds.push_back(frameChunkList(full));

    FrameDescription resized = full;
    resized.flags = 0x100 | 0x8000;
    EventProgramWriter program;
    program.maxObjects = 1000;
    resized.events = program.body();
    seeds.push_back(frameChunkList(resized));

    // A frame whose width is -2^31: the header alone, then with layers that wrap, backdrops and
    // no event chunk.
    DataWriter header;
    header.chunk(0x3334, DataWriter().i32(INT32_MIN).i32(480).color(0x102030).i32(0)).endList();
    seeds.push_back(header.bytes);
    FrameDescription huge = frameWithLevelObjects();
    huge.width = huge.height = INT32_MIN;
    huge.withoutEvents = true;
    for (LayerRecord& layer : *huge.layers) layer.options |= 0x10 | 0x20 | 0x40;
    seeds.push_back(frameChunkList(huge));
    return seeds;
}

CorpusRegistration registration("fuzz_frame", frameSeeds);
}  // namespace
