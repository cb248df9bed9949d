// What several benchmarks share: an application written in memory and played.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "AppWriter.h"
#include "CFile.h"
#include "CRunApp.h"
#include "DataWriter.h"
#include "EventWriter.h"
#include "ObjectWriter.h"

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

// The object-info list of actives of a plain definition (visible at start, no parts), by handle and name.
inline std::vector<uint8_t> plainActives(std::initializer_list<std::pair<int16_t, const char16_t*>> types) {
    gvdwriter::ObjectDefinition plain;
    plain.flags2 = 0x8;
    std::vector<gvdwriter::ObjectInfo> infos;
    for (const auto& [handle, name] : types) infos.push_back({handle, gvdwriter::objtype::active, 0, 0, 0, name, plain.bytes()});
    DataWriter w;
    gvdwriter::writeObjectInfos(w, infos);
    return w.bytes;
}

// Like `playing`, but answers null when the application does not load; the run of its first frame.
inline CRun* runningFrame(const AppDescription& d, std::vector<uint8_t>& bytes, std::unique_ptr<CRunApp>& app) {
    bytes = writeApplication(d);
    app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
    if (!app || !app->load()) return nullptr;
    app->startApplication();
    app->playApplication(false);
    return app->run.get();
}

// The program with the condition counts of the system types -7 to -1 that the routine tables hold,
// which a program's header gives the engine.
inline EventProgramWriter withSystemConditionCounts(EventProgramWriter program, int maxObjects) {
    program.maxObjects = maxObjects;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int t = 0; t < 7; t++) program.nConditions[static_cast<size_t>(t)] = systemConditions[t];
    return program;
}

}  // namespace bench
