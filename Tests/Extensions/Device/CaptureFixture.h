// The capture game (CaptureGameWriter.h) launched by the delegate with its run view, headless:
// Documents is a temporary XDG data folder; the ES 1 back end can be asked for.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "CRunView.h"
#include "Device/CRunCamera.h"
#include "Device/CRunCapture.h"
#include "Extensions/Device/CaptureGameWriter.h"
#include "Player/LaunchedGame.h"
#include "PngImage.h"

namespace capturetest {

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
    // The presented image's pixel as 0xRRGGBB; 0xDEAD outside it or without one.
    uint32_t presented(int x, int y) const {
        int32_t w = 0, h = 0;
        const std::vector<uint8_t>* image = view->presentedImage(w, h);
        if (image == nullptr || x < 0 || y < 0 || x >= w || y >= h) return 0xDEAD;
        const uint8_t* p = &(*image)[(static_cast<size_t>(y) * w + x) * 4];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

inline uint32_t pixelOf(const platform::RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

}  // namespace capturetest
