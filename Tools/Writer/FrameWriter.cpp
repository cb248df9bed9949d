/*
 * Writes layers and level objects as chunks, each a record count followed by the records. A given
 * count changes only that field: with a count of 5 and two records, two are still written.
 */
#include "FrameWriter.h"

#include "EventWriter.h"

void writeLayers(DataWriter& w, const std::vector<LayerRecord>& layers, std::optional<int32_t> count) {
    size_t mark = w.beginChunk(0x3341);
    w.i32(count.value_or(static_cast<int32_t>(layers.size())));
    for (const auto& l : layers) w.i32(l.options).fixed(l.xCoef).fixed(l.yCoef).i32(l.nBkdLOs).i32(l.firstLOIndex).string(l.name);
    w.endChunk(mark);
}

void writeLevelObjects(DataWriter& w, const std::vector<LevelObjectRecord>& objects, std::optional<int32_t> count) {
    size_t mark = w.beginChunk(0x3338);
    w.i32(count.value_or(static_cast<int32_t>(objects.size())));
    for (const auto& o : objects) {
        // Each record takes 20 bytes, the last two being zeros.
        w.i16(o.handle).i16(o.oiHandle).i32(o.x).i32(o.y).i16(o.parentType).i16(o.parentHandle).i16(o.layer).zeros(2);
    }
    w.endChunk(mark);
}

std::vector<uint8_t> emptyEventProgram(int maxObjects, bool unicode) {
    EventProgramWriter program(unicode);
    program.maxObjects = maxObjects;
    return program.body();
}
