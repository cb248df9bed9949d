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
    return seeds;
}

CorpusRegistration registration("fuzz_frame", frameSeeds);
}  // namespace
