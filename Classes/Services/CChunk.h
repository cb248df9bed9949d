// The 8-byte header that opens every chunk of the data file, and the walk every chunk list follows:
// the handler of a known id gets the body, a chunk of size 0 is passed over, the reader always goes
// on at body start + size, and the chunk 0x7F7F ends the list.
#pragma once

#include <cstdint>

#include "CFile.h"

class CChunk {
public:
    static constexpr int16_t CHUNK_LAST = 0x7F7F;

    int16_t chID = 0;
    int16_t chFlags = 0;
    int32_t chSize = 0;

    int16_t readHeader(CFile& file) {
        chID = file.readAShort();
        chFlags = file.readAShort();
        chSize = file.readAInt();
        return chID;
    }
    void skipChunk(CFile& file) const { file.skipBytes(chSize); }
};

// Walks the chunk list at the reader's position. `handler(chunk, file)` is called with the reader at
// the body's start for every chunk with a body; it answers false to stop the walk as failed. Answers
// true when the list ended with its 0x7F7F chunk; false when a handler failed, the reader failed, ran
// out of data before the end chunk, or a size was negative or ran past the data.
template <typename Handler>
bool walkChunks(CFile& file, Handler&& handler) {
    CChunk chunk;
    while (chunk.chID != CChunk::CHUNK_LAST) {
        if (file.failed() || !file.has(8)) return false;
        chunk.readHeader(file);
        if (chunk.chSize < 0) return false;
        if (chunk.chSize == 0) continue;
        int32_t bodyStart = file.getFilePointer();
        if (!file.has(chunk.chSize)) return false;
        if (chunk.chID != CChunk::CHUNK_LAST && !handler(chunk, file)) return false;
        if (file.failed()) return false;  // the handler read past the end of the data
        file.setFilePointer(static_cast<int64_t>(bodyStart) + chunk.chSize);
    }
    return !file.failed();
}
