// What the machine tells of itself: its name, the system's name, version and hardware model, the
// user's preferred languages, and how the device lies. A desktop lies still, face up, so its
// orientation never changes unless a test scripts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// gethostname; empty when it cannot be read.
std::string deviceName();
// uname's sysname, release and machine.
std::string systemName();
std::string systemVersion();
std::string hardwareModel();
// The user's preferred languages, most preferred first, as BCP 47 tags ("en-GB", "fr"), by the
// rule of the system's messages: the LANGUAGE list unless the locale is C, else the language of the
// first of LC_ALL, LC_MESSAGES and LANG that is set; each once.
std::vector<std::string> preferredLanguages();

// Device orientations: 0 unknown, 1 portrait, 2 portrait upside down, 3 landscape left,
// 4 landscape right, 5 face up, 6 face down.
constexpr int32_t ORIENTATION_FACE_UP = 5;

class DeviceOrientationSource {
public:
    virtual ~DeviceOrientationSource() = default;
    virtual int32_t orientation() = 0;
};

// How the device lies now.
int32_t deviceOrientation();
// Puts a source in place of the machine's (null restores it); answers the one in place before.
DeviceOrientationSource* setDeviceOrientationSource(DeviceOrientationSource* source);

}  // namespace platform
