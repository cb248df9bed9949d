#include "CExtension.h"

#include "CExtLoader.h"
#include "CRun.h"
#include "CRunApp.h"

void CExtension::initWithType(int32_t type, CRun* run) {
    hoType = static_cast<int16_t>(type);
    hoAdRunHeader = run;
    CRunApp* app = run != nullptr ? run->rhApp : nullptr;
    ext.reset(app != nullptr && app->extLoader ? app->extLoader->loadRunObject(type) : nullptr);
}
