#include "Corpora.h"
#include "ObjectWriter.h"
#include "ObjectWriterMvtExtensions.h"

// Writer records are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
using namespace gvdwriter;

namespace {
Seeds movementSeeds() {
    Seeds seeds;
    std::vector<uint8_t> header(24);
    for (size_t i = 0; i < header.size(); i++) header[i] = static_cast<uint8_t>(i * 37 + 11);
    header[4] = 0x06, header[6] = 0x90;  // borders, background, objects and collisions
    for (bool unicode : {false, true}) {
        Bytes block = movementBlock({{.kind = 1, .kindData = words({-40, 40, -30, 30, 0})},
                                     {.kind = 0, .dirAtStart = 0x202},
                                     {.kind = 42, .kindData = words({1, 2, 3})},
                                     {.kind = 1, .moveAtStart = 0, .kindData = words({0, 100, 0, 100, 0})}},
                                    unicode);
        std::vector<uint8_t> seed = header;
        seed.insert(seed.end(), block.begin(), block.end());
        seeds.push_back(seed);
        // The built-in kinds that steer, bounce, follow a path and walk on platforms.
        std::vector<PathStepData> steps = {{.speed = 40, .dir = 0, .dx = 20, .cosinus = 16384, .length = 20, .name = u"a"},
                                           {.speed = 250, .dir = 24, .dy = 10, .sinus = 16384, .length = 10, .pause = 3},
                                           {.speed = 60, .length = 0, .name = u"end", .size = 40},
                                           {.speed = 255, .dir = 9, .length = -4, .size = 0}};
        Bytes kinds = movementBlock({{.kind = 3, .kindData = genericMovementData(50, 90, 20, 0, -1)},
                                     {.kind = 2, .kindData = raceMovementData(60, 40, 30, 120, 0, 2, 1)},
                                     {.kind = 4, .kindData = ballMovementData(70, 30, 2, 60, 5)},
                                     {.kind = 5, .kindData = pathMovementData(0, 100, 1, 1, 1, steps, unicode)},
                                     {.kind = 9, .kindData = platformMovementData(30, 60, 60, 1, 20, 40)}},
                                    unicode);
        seed = header;
        seed.insert(seed.end(), kinds.begin(), kinds.end());
        seeds.push_back(seed);
        // The extension movements, one of each module, and one over extreme values.
        Bytes extensions = movementBlock(
            {mvtExtensionDefinition(mvtmodule::circular, circularBlock({200, 150, 60, 0, 20, 90, 1, 2, 300, 40})),
             mvtExtensionDefinition(mvtmodule::regpolygon, polygonBlock({100, 100, 5, 50, 1, 18, -300})),
             mvtExtensionDefinition(mvtmodule::ellipse, ellipseBlock({150, 120, 80, 30, 0, 1, 200, 30})),
             mvtExtensionDefinition(mvtmodule::sinewave, sineWaveBlock({1, 150, 400, 80, 25, 600, 90, 3})),
             mvtExtensionDefinition(u"QUANDREL-REGPOLYGON", polygonBlock({0, 0, 1000000, 2000000000, 1, 0, 2000000000}),
                                    u".xyz")},
            unicode);
        seed = header;
        seed.insert(seed.end(), extensions.begin(), extensions.end());
        seeds.push_back(seed);
        // Shows of two steps: an entrance from the left, an exit to the right after an entrance at once,
        // a switch to a static movement, and one over extreme values.
        Bytes shows = movementBlock(
            {mvtExtensionDefinition(mvtmodule::presentation, presentationBlock({3, 2, 0, 0, 0, 0, 6})),
             mvtExtensionDefinition(mvtmodule::presentation, presentationBlock({1, 0, 0, 4, 4, 1, 7})),
             {.kind = 0},
             mvtExtensionDefinition(u"Quandrel-Presentation",
                                    presentationBlock({-7, 2000000000, -1, 99, -3, 2147483647, -1}), u".xyz")},
            unicode);
        seed = header;
        seed.insert(seed.end(), shows.begin(), shows.end());
        seeds.push_back(seed);
    }
    return seeds;
}
}  // namespace

CorpusRegistration movementRegistration("fuzz_movements", movementSeeds);
