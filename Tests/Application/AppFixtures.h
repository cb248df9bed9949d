// Applications written in memory for the application tests.
#pragma once

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "CFile.h"
#include "CRunApp.h"

inline std::unique_ptr<CRunApp> appOver(const std::vector<uint8_t>& bytes) {
    return CRunApp::initWithFile(CFile::initWithData(ByteBuffer::copyOf(bytes.data(), bytes.size())));
}

inline std::unique_ptr<CRunApp> loadedApp(const AppDescription& description) {
    auto app = appOver(writeApplication(description));
    app->folders.documents = "/nonexistent-gvd-test/documents";
    return app->load() ? std::move(app) : nullptr;
}
