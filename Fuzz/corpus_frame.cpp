#include "Corpora.h"
#include "EventWriter.h"
#include "FrameFuzzSupport.h"

namespace {
Seeds frameSeeds() {
    Seeds seeds;
    FrameDescription plain;
    seeds.push_back(frameChunkList(plain));

    FrameDescription full;
    full.width = 640;
    full.height = 480;
    full.name = u"Level";
    full.layers = std::vector<LayerRecord>{{0x1, 1.0, 1.0, 1, 0, u"Back"}, {0x2, 0.5, 0.25, 0, 1, u"Front"}};
    full.levelObjects = std::vector<LevelObjectRecord>{
        {0, 0, 0, 0, 0, 0, 0}, {7, 2, 100, 50, 1, 0, 1}, {3, 3, 10, 20, 0, 0, 1}, {-4, 2, 5, 5, 0, 0, 1}};
    full.virtualRect = std::vector<int32_t>{0, 0, 1280, 960};
    full.randomSeed = 99;
    full.movementTimerBase = 60;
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
