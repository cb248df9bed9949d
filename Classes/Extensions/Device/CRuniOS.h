// The application events object ("iOS"): the application's life-cycle events (reactivated,
// deactivated, memory warning), raised by the application delegate through the registration the
// object makes with its application; the ad banner's state and permission; the machine's names,
// system and version; the preferred languages; opening a web address; vibrating (which a desktop
// cannot: nothing happens).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CRunExtension.h"

class CIAdViewController;
class CRunApp;

class CRuniOS : public CRunExtension {
public:
    enum : int32_t { CND_ADSOK = 0, CND_REACTIVATED = 1, CND_DEACTIVATED = 2, CND_MEMORYWARNING = 3, CND_ADSHOWN = 4 };
    enum : int32_t { ACT_OPENURL = 0, ACT_VIBRATE = 1, ACT_AUTHORISEADS = 2 };

    int32_t getNumberOfConditions() override { return 5; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;

    // The ad banner controller of the root application, or null.
    CIAdViewController* adController() const;

    // Read once, at creation.
    std::u16string deviceName, systemName, systemVersion;
    std::vector<std::u16string> languages;

private:
    CRunApp* app = nullptr;  // where the object is registered (plain reference)
};
