// The accelerometer object ("Accelerometer"): the acceleration on three axes as the application
// measures it (raw, filtered and instant), and an event when the device's orientation changes. A
// desktop lies still, face up: its orientation changes only when a test scripts it.
#pragma once

#include <cstdint>

#include "CRunExtension.h"

class CRunApp;

class CRunAccelerometer : public CRunExtension {
public:
    enum : int32_t { CND_ORIENTATIONCHANGED = 0 };

    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    int32_t orientationCount = -1;
    int32_t oldOrientation = 0;

private:
    CRunApp* app = nullptr;  // whose readings it started (plain reference)
};
