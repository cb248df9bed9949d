#include <cstdint>

#include "Corpora.h"
#include "ObjectWriter.h"
#include "ObjectWriterMvtExtensions.h"

// Writer records are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace corpus_movements {

using namespace gvdwriter;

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
                                           {.speed = 255, .dir = 9, .length = -4, .size = 16}};  // the smallest step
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
             mvtExtensionDefinition(mvtmodule::invaders, invadersBlock({1, 0, 1, 12, 8, 100, 0})),
             mvtExtensionDefinition(u"QUANDREL-REGPOLYGON", polygonBlock({0, 0, 1000000, 2000000000, 1, 0, 2000000000}),
                                    u".xyz")},
            unicode);
        seed = header;
        seed.insert(seed.end(), extensions.begin(), extensions.end());
        seeds.push_back(seed);
        // The sliding and flying movements, and both over extreme values.
        Bytes sliders = movementBlock(
            {mvtExtensionDefinition(mvtmodule::inandout, inAndOutBlock({.type = 1, .direction = 30, .duration = 40, .flags = 2})),
             mvtExtensionDefinition(mvtmodule::inandout,
                                    inAndOutBlock({.type = 0, .direction = -2000000000, .duration = 16, .flags = 3,
                                                   .destX = -2000000000, .destY = 2000000000})),
             mvtExtensionDefinition(mvtmodule::spaceship,
                                    spaceshipBlock({.power = 100, .rotationSpeed = 50, .initialSpeed = 30, .initialDirs = 0xFF,
                                                    .deceleration = 5, .gravity = 20, .gravityDirs = 0x01000000})),
             mvtExtensionDefinition(u"SpaceShip",
                                    spaceshipBlock({.power = 2000000000, .rotationSpeed = -2000000000,
                                                    .initialSpeed = 2000000000, .initialDirs = -1,
                                                    .deceleration = -2000000000, .gravity = 2000000000,
                                                    .gravityDirs = -1, .button = 1}),
                                    u".xyz")},
            unicode);
        seed = header;
        seed.insert(seed.end(), sliders.begin(), sliders.end());
        seeds.push_back(seed);
        // Drag and drop: held and click modes with grids and limits, and one over extreme values.
        Bytes drags = movementBlock(
            {mvtExtensionDefinition(mvtmodule::dragdrop, dragDropBlock({0xF, 0, 20, 20, 200, 150, 5, 5, 16, 0})),
             mvtExtensionDefinition(mvtmodule::dragdrop, dragDropBlock({0x3, 2, 0, 0, 100, 100, 0, 0, 32, 32})),
             mvtExtensionDefinition(u"Quandrel-DragDrop",
                                    dragDropBlock({-1, 2, INT32_MAX, INT32_MIN, INT32_MAX, -1, INT32_MIN, INT32_MAX,
                                                   INT32_MIN, -1})),
             mvtExtensionDefinition(mvtmodule::dragdrop, dragDropBlock({0x2, 0, 0, 0, 0, 0, 0, 0, 8, 8}, 20))},
            unicode);
        seed = header;
        seed.insert(seed.end(), drags.begin(), drags.end());
        seeds.push_back(seed);
        // A formation over extreme steps, limits and speeds, beside a member switched away from it.
        Bytes formation = movementBlock(
            {mvtExtensionDefinition(u"Quandrel-Invaders", invadersBlock({1, 1, 0, INT32_MIN, INT32_MAX, INT32_MIN, -1})),
             {.kind = 0},
             mvtExtensionDefinition(mvtmodule::invaders, invadersBlock({1, 0, 1, 40, 30, 100}, 14))},
            unicode);
        seed = header;
        seed.insert(seed.end(), formation.begin(), formation.end());
        seeds.push_back(seed);
        // The vector and pinball movements, and each over extreme values.
        Bytes vectors = movementBlock(
            {mvtExtensionDefinition(mvtmodule::vector, vectorBlock({3, 400, 60, 50, 270})),
             mvtExtensionDefinition(mvtmodule::pinball, pinballBlock({60, 5, 20, 0x11111111, 1})),
             mvtExtensionDefinition(u"Quandrel-Vector", vectorBlock({-1, 2147483647, -2147483647, 2147483647, 7}),
                                    u".abc"),
             mvtExtensionDefinition(u"PINBALL", pinballBlock({2147483647, -2147483647, 2147483647, -1, 1}, 14))},
            unicode);
        seed = header;
        seed.insert(seed.end(), vectors.begin(), vectors.end());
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
        // Damaged paths: steps smaller than their fields, one of size 0 under the largest count (it
        // once read the same step 32767 times), one a byte short, each before a sound movement.
        for (int size : {0, 15}) {
            Bytes damaged = pathMovementData(0, 100, 1, 0, 0, {{.speed = 50, .length = 10, .name = u"n", .size = size}}, unicode);
            damaged[0] = 0xFF, damaged[1] = 0x7F;  // step count 32767
            Bytes block = movementBlock({{.kind = 5, .kindData = damaged}, {.kind = 1, .kindData = words({0, 9, 0, 9, 0})}},
                                        unicode);
            seed = header;
            seed.insert(seed.end(), block.begin(), block.end());
            seeds.push_back(seed);
        }
    }
    return seeds;
}

CorpusRegistration movementRegistration("fuzz_movements", movementSeeds);

}  // namespace corpus_movements
