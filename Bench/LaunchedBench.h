// A game written for a benchmark and launched by the delegate, headless, on a manual clock.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "AppWriter.h"
#include "RuntimeIPhoneAppDelegate.h"

// Writes the game into the temporary folder under the name and launches it; false when no headless
// view could be made.
inline bool launchHeadless(RuntimeIPhoneAppDelegate& delegate, platform::ManualClock& clock, const AppDescription& game,
                           const char* fileName) {
    std::string path = (std::filesystem::temp_directory_path() / fileName).string();
    {
        auto bytes = writeApplication(game);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    LaunchOptions o;
    o.appPath = path;
    o.headless = true;
    o.clock = &clock;
    return delegate.didFinishLaunching(o);
}
