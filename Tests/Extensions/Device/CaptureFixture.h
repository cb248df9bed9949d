// A game of the screen capture and camera objects, launched by the delegate with its run view,
// headless: one 320 x 240 frame of a known background with a red block at its top-left, the board
// active of the device family's fixture, a capture object (type 32) and a camera object (type 33)
// drawn at (200, 100). Documents is a temporary XDG data folder; the ES 1 back end can be asked for.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CRunView.h"
#include "Device/CRunCamera.h"
#include "Device/CRunCapture.h"
#include "ExtCaptureBlocks.h"
#include "Extensions/Device/DeviceFixture.h"
#include "Player/LaunchedGame.h"
#include "PngImage.h"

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
    // The capture object's data block: a path for Documents, empty for the album.
    std::vector<uint8_t> captureBlock = gvdwriter::CaptureBlock{}.bytes(true);
    std::vector<uint8_t> cameraBlock = gvdwriter::CameraBlock{64, 48, 0}.bytes();
    EventProgramWriter events = programWriter();
};

inline AppDescription captureGame(const CaptureGame& g) {
    AppDescription d = plainApplication(1, g.unicode);
    d.frames[0].width = FRAME_WIDTH;
    d.frames[0].height = FRAME_HEIGHT;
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

// Sets an environment variable for the life of the object, then restores it.
struct ScopedEnv {
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name(name) {
        if (const char* old = std::getenv(name)) before = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (before)
            setenv(name, before->c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    std::optional<std::string> before;
};

// The XDG data folder, set before the game is launched so that its Documents lies inside it.
struct CaptureFolders {
    TempFolder data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.file("xdg-data")};
};

struct CaptureLaunch : CaptureFolders, ScopedEnv, Launched {
    explicit CaptureLaunch(const CaptureGame& g = {}, bool es1 = false)
        : ScopedEnv("GVD_FORCE_GLES1", es1 ? std::optional<std::string>("1") : std::nullopt),
          Launched(captureGame(g)) {
        if (view == nullptr) return;
        for (int i = 0; i < 3; i++) tick();
    }
    CRun* run() const { return app != nullptr ? app->run.get() : nullptr; }
    CRunCapture* capture() const { return devicetest::extensionOf<CRunCapture>(run()); }
    CRunCamera* camera() const { return devicetest::extensionOf<CRunCamera>(run()); }
    std::string documents() const { return app != nullptr ? app->folders.documents : std::string(); }
    // The presented image's pixel as 0xRRGGBB.
    uint32_t presented(int x, int y) const {
        const uint8_t* p = &view->capturedFrame[(static_cast<size_t>(y) * view->capturedWidth + x) * 4];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

inline uint32_t pixelOf(const platform::RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

}  // namespace capturetest
