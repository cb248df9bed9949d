// Writes the chunks of a frame's layers (0x3341) and level objects (0x3338), and the event program
// every written frame carries when its description gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataWriter.h"

struct LayerRecord {
    int32_t options = 0;
    double xCoef = 1.0, yCoef = 1.0;  // 16.16 fixed point
    int32_t nBkdLOs = 0;
    int32_t firstLOIndex = 0;
    std::u16string name;
};

struct LevelObjectRecord {
    int handle = 0;
    int oiHandle = 0;
    int32_t x = 0, y = 0;
    int parentType = 0;
    int parentHandle = 0;
    int layer = 0;
};

// The chunk 0x3341; `count` is written in place of the number of records when given.
void writeLayers(DataWriter& w, const std::vector<LayerRecord>& layers, std::optional<int32_t> count = {});
// The chunk 0x3338; `count` likewise.
void writeLevelObjects(DataWriter& w, const std::vector<LevelObjectRecord>& objects,
                       std::optional<int32_t> count = {});
// The body of an empty event program for a frame of at most `maxObjects` objects.
std::vector<uint8_t> emptyEventProgram(int maxObjects = 500, bool unicode = false);
