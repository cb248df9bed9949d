// Applications written in memory for the application tests.
#pragma once

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "RunClock.h"

inline std::unique_ptr<CRunApp> appOver(const std::vector<uint8_t>& bytes) {
    return CRunApp::initWithFile(CFile::initWithData(ByteBuffer::copyOf(bytes.data(), bytes.size())));
}

inline std::unique_ptr<CRunApp> loadedApp(const AppDescription& description) {
    auto app = appOver(writeApplication(description));
    app->folders.documents = "/nonexistent-gvd-test/documents";
    return app->load() ? std::move(app) : nullptr;
}

// The application over the bytes, loaded with a Documents folder that does not exist and started on
// the clock: its running frame, or null when it did not load (app is then null) or its first frame
// did not start.
inline CRun* startedOnClock(std::unique_ptr<CRunApp>& app, const std::vector<uint8_t>& bytes, ManualRunClock& clock) {
    app = appOver(bytes);
    app->folders.documents = "/nonexistent-gvd-test/documents";
    if (!app->load()) {
        app.reset();
        return nullptr;
    }
    app->startApplication();
    app->run->setClock(&clock);
    if (!app->playApplication(false)) return nullptr;
    return app->run.get();
}
