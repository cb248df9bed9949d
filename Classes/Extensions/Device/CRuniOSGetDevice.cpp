/*
 * Reads the hardware model once at creation, then answers each condition by comparing it with one
 * fixed name.
 */
#include "Device/CRuniOSGetDevice.h"

#include "CRun.h"
#include "CValue.h"
#include "DeviceInfo.h"
#include "StringUtilities.h"

namespace {

// Conditions 1 to 12, by number.
constexpr const char16_t* MODELS[] = {u"iPod1,1",   u"iPod2,1",   u"iPod3,1",   u"iPod4,1",
                                      u"iPhone1,1", u"iPhone1,2", u"iPhone2,1", u"iPhone3,1",
                                      u"iPhone4,1", u"iPad1,1",   u"iPad2,1",   u"iPad3,1"};

}  // namespace

bool CRuniOSGetDevice::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    model = utf8ToText(platform::hardwareModel());
    return true;
}

bool CRuniOSGetDevice::matches(int32_t num, std::u16string_view model) {
    if (num == 0) return model == u"i386" || model == u"x86_64";
    // Keeps num - 1 inside the twelve entries of MODELS.
    if (num < 1 || num >= CONDITIONS) return false;
    // The whole string must match: condition 5 reads entry 4, so it holds for "iPhone1,1" but not
    // for "iPhone1,2".
    return model == MODELS[num - 1];
}

bool CRuniOSGetDevice::condition(int32_t num, CCndExtension*) { return matches(num, model); }

CValue* CRuniOSGetDevice::expression(int32_t num) {
    if (rh == nullptr || num != 0) return nullptr;
    return rh->getTempString(model);
}
