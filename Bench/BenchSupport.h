// What several benchmarks share: an application written in memory and played.
#pragma once

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "CFile.h"
#include "CRunApp.h"

namespace bench {

// The application written into `bytes` (which it reads in place), playing its first frame.
inline std::unique_ptr<CRunApp> playing(const AppDescription& d, std::vector<uint8_t>& bytes) {
    bytes = writeApplication(d);
    auto app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
    app->load();
    app->startApplication();
    app->playApplication(false);
    return app;
}

}  // namespace bench
