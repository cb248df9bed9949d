// The game of the screen capture and camera objects: one frame (320 x 240 unless asked) of a
// known background with a red block at its top-left, the board active of the device family's
// fixture, a capture object (type 32) and a camera object (type 33) drawn at (200, 100).
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceFixture.h"
#include "ExtCaptureBlocks.h"

namespace capturetest {

using devicetest::BOARD;
using devicetest::programWriter;

constexpr int CAPTURE_TYPE = 32, CAMERA_TYPE = 33;
constexpr int SHOT = 20, SNAP = 21, BLOCK = 22;
constexpr int FRAME_WIDTH = 320, FRAME_HEIGHT = 240;
// Colours as the player sees them.
constexpr uint32_t BACKGROUND = 0x336699, BLOCK_COLOUR = 0xC02010;
constexpr int BLOCK_SIZE = 40;  // the block covers (0, 0) to (40, 40)
constexpr int SNAP_X = 200, SNAP_Y = 100;

inline EventRecord captureAction(int n, std::vector<EventParam> params = {}) {
    return action(CAPTURE_TYPE, 80 + n, SHOT, std::move(params));
}
inline ExpressionWriter captureName() { return ExpressionWriter().object(CAPTURE_TYPE, 80, SHOT); }
inline EventRecord cameraAction(int n) { return action(CAMERA_TYPE, 80 + n, SNAP); }
inline EventRecord cameraCondition(int n) { return condition(CAMERA_TYPE, -(81 + n), SNAP); }

struct CaptureGame {
    bool unicode = true;
    int width = FRAME_WIDTH, height = FRAME_HEIGHT;  // the window's and the frame's
    // The capture object's data block: a path for Documents, empty for the album.
    std::vector<uint8_t> captureBlock = gvdwriter::CaptureBlock{}.bytes(true);
    std::vector<uint8_t> cameraBlock = gvdwriter::CameraBlock{64, 48, 0}.bytes();
    EventProgramWriter events = programWriter();
};

inline AppDescription captureGame(const CaptureGame& g) {
    AppDescription d = plainApplication(1, g.unicode);
    d.header.cxWin = d.frames[0].width = g.width;
    d.header.cyWin = d.frames[0].height = g.height;
    d.frames[0].background = BACKGROUND;
    d.frames[0].layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, 1, 0, u"Layer"}};
    std::vector<gvdwriter::ObjectInfo> infos;
    gvdwriter::ObjectDefinition board;
    board.oeFlags = 0x100;
    board.flags2 = 0x8;
    infos.push_back({BOARD, gvdwriter::objtype::active, 0, 0, 0, u"Board", board.bytes()});
    gvdwriter::QuickBackdrop block;
    block.cx = BLOCK_SIZE;
    block.cy = BLOCK_SIZE;
    block.color1 = block.color2 = BLOCK_COLOUR;
    infos.push_back({BLOCK, gvdwriter::objtype::quickBackdrop, 0, 0, 0, u"Block", block.bytes()});
    gvdwriter::ObjectDefinition shot;
    shot.flags2 = 0x8;
    shot.extension = gvdwriter::extensionBlock(0, 0, 0, g.captureBlock);
    infos.push_back({SHOT, CAPTURE_TYPE, 0, 0, 0, u"Capture", shot.bytes()});
    gvdwriter::ObjectDefinition snap;
    snap.oeFlags = gvdwriter::oeflags::sprites;
    snap.flags2 = 0x8;
    snap.extension = gvdwriter::extensionBlock(0, 0, 0, g.cameraBlock);
    infos.push_back({SNAP, CAMERA_TYPE, 0, 0, 0, u"Camera", snap.bytes()});
    DataWriter w(g.unicode);
    gvdwriter::writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, u"Capture", u"", std::nullopt, 0}, {1, u"Camera", u"", std::nullopt, 0}};
    d.extensionMaxHandles = 2;
    // The layer's one backdrop is the block, the first object.
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{0, BLOCK, 0, 0, 0, 0, 0},
                                                              {1, BOARD, 0, 0, 0, 0, 0},
                                                              {3, SHOT, 0, 0, 0, 0, 0},
                                                              {4, SNAP, SNAP_X, SNAP_Y, 0, 0, 0}};
    EventProgramWriter p = g.events;
    p.unicode = g.unicode;
    d.frames[0].events = p.body();
    return d;
}

}  // namespace capturetest
