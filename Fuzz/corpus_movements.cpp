#include "Corpora.h"
#include "ObjectWriter.h"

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
    }
    return seeds;
}
}  // namespace

CorpusRegistration movementRegistration("fuzz_movements", movementSeeds);
