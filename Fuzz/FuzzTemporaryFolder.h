// The application of a fuzz target that writes files: its Documents folder lies in a temporary
// folder of its own, removed when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CRunApp.h"

// A new application whose Documents folder is a new folder named from `prefix` (the prefix
// itself when none can be made), or the folder `inside` of it when one is named.
inline CRunApp* applicationInTemporaryFolder(const std::string& prefix, const std::string& inside = {}) {
    static std::string folder;
    auto* app = new CRunApp();
    std::string pattern = prefix + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    folder = made != nullptr ? made : prefix;
    app->folders.documents = inside.empty() ? folder : folder + "/" + inside;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return app;
}

// A property every input keeps: the fuzzer stops on one that breaks it.
inline void check(bool ok) {
    if (!ok) __builtin_trap();
}
