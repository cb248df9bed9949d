// Any bytes through every reader of CFile and the chunk walk: no crash, no read out of bounds, no hang.
#include <cstddef>
#include <cstdint>

#include "CChunk.h"
#include "CFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    for (int unicode = 0; unicode < 2; unicode++) {
        auto f = CFile::initWithBytes(data, static_cast<int32_t>(size));
        f->setUnicode(unicode != 0);
        // Nested walk: a chunk whose id is odd holds a chunk list of its own.
        walkChunks(*f, [](CChunk& c, CFile& file) {
            if (c.chID & 1) {
                walkChunks(file, [](CChunk&, CFile& inner) {
                    inner.readAString();
                    return true;
                });
            }
            return true;
        });
        auto g = CFile::initWithBytes(data, static_cast<int32_t>(size));
        g->setUnicode(unicode != 0);
        int guard = 0;
        while (!g->IsEOF() && guard++ < 4096) {
            switch (g->readAByte() % 12) {
                case 0: g->readAString(); break;
                case 1: g->readAStringEOL(); break;
                case 2: g->readAStringWithSize(g->readAByte()); break;
                case 3: g->readLogFont(); break;
                case 4: g->readLogFont16(); break;
                case 5: g->readADouble(); break;
                case 6: g->readAColor(); break;
                case 7: g->skipBytes(g->readAShort()); break;
                case 8: g->adjustTo8(); break;
                case 9: g->readNSData(g->readAByte()); break;
                case 10: {
                    char16_t buffer[256];
                    g->readAUnicharBuffer(buffer, g->readAByte());
                    break;
                }
                default: g->readAFloat(); break;
            }
        }
    }
    return 0;
}
