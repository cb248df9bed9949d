/*
 * Builds a small application and a sample frame from fixed values, so that only the frame's chunk
 * list varies. frameChunkList turns a description into bytes, and applicationAroundFrame puts such
 * bytes into a file along with the object infos.
 */
#include "FrameFuzzSupport.h"

#include "ObjectWriter.h"

std::vector<uint8_t> frameTestObjectInfos() {
    using namespace gvdwriter;
    ObjectDefinition mouseActive;
    mouseActive.oeFlags = oeflags::movements;
    MovementDefinition mouse;
    mouse.kind = 1;
    mouse.kindData = words({0, 10, 0, 10, 0});
    mouseActive.movements = movementBlock({mouse}, false);
    ObjectDefinition plain;
    DataWriter w;
    writeObjectInfos(w, {
                            {0, objtype::backdrop, 0, 0, 0, u"Back", backdropDefinition(1, 0, 32, 16, 0)},
                            {2, objtype::active, 0, 0, 0, u"Hero", mouseActive.bytes()},
                            {3, objtype::text, 0, 0, 0, u"Label", plain.bytes()},
                            {5, objtype::active, 0, 0, 0, u"Unused", plain.bytes()},
                        });
    return w.bytes;
}

std::vector<uint8_t> applicationAroundFrame(const std::vector<uint8_t>& frameList) {
    DataWriter w;
    writeFileHeader(w);
    AppHeaderFields header;
    // Matches the single 0x3333 chunk written below.
    header.nbFrames = 1;
    writeAppHeader(w, header);
    writeStringChunk(w, 0x2224, u"Game");
    w.chunk(0x2229, frameTestObjectInfos());
    w.chunk(0x3333, frameList);
    w.endList();
    return w.bytes;
}

std::vector<uint8_t> frameChunkList(const FrameDescription& frame) {
    DataWriter w;
    writeFrame(w, frame);
    // Drops the 8 header bytes of the frame chunk, because applicationAroundFrame adds a header of
    // its own around the list.
    return std::vector<uint8_t>(w.bytes.begin() + 8, w.bytes.end());
}

FrameDescription frameWithLevelObjects() {
    FrameDescription f;
    f.width = 640;
    f.height = 480;
    f.background = 0x102030;
    f.name = u"Level";
    f.layers = std::vector<LayerRecord>{{0x1, 1.0, 1.0, 1, 0, u"Back"}, {0x2, 0.5, 0.25, 0, 1, u"Front"}};
    // The second number of each record is an object info handle and must be one that
    // frameTestObjectInfos defines. The first record is the one backdrop that layer "Back" counts
    // from index 0; the others lie on layer 1.
    f.levelObjects = std::vector<LevelObjectRecord>{
        {0, 0, 0, 0, 0, 0, 0}, {7, 2, 100, 50, 1, 0, 1}, {3, 3, 10, 20, 0, 0, 1}, {-4, 2, 5, 5, 0, 0, 1}};
    f.randomSeed = 1234;
    f.movementTimerBase = 60;
    f.joystick = 2;
    f.iPhoneOptions = 0x13;
    return f;
}
