#include "DeviceInfo.h"

#include <SDL2/SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>

namespace platform {

namespace {

DeviceOrientationSource* installed = nullptr;

std::string unameField(std::string (*pick)(const utsname&)) {
    utsname u{};
    if (uname(&u) != 0) return {};
    return pick(u);
}

}  // namespace

std::string deviceName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string systemName() {
    return unameField([](const utsname& u) { return std::string(u.sysname); });
}

std::string systemVersion() {
    return unameField([](const utsname& u) { return std::string(u.release); });
}

std::string hardwareModel() {
    return unameField([](const utsname& u) { return std::string(u.machine); });
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) return out;
    for (SDL_Locale* l = locales; l->language != nullptr; l++) {
        // A language is two or three letters ("C" and "POSIX" name none).
        std::string tag = l->language;
        bool letters = tag.size() == 2 || tag.size() == 3;
        for (char c : tag) letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
        if (!letters) continue;
        if (l->country != nullptr && l->country[0] != 0) tag += std::string("-") + l->country;
        out.push_back(std::move(tag));
    }
    SDL_free(locales);
    return out;
}

int32_t deviceOrientation() { return installed != nullptr ? installed->orientation() : ORIENTATION_FACE_UP; }

DeviceOrientationSource* setDeviceOrientationSource(DeviceOrientationSource* source) {
    DeviceOrientationSource* previous = installed;
    installed = source;
    return previous;
}

}  // namespace platform
