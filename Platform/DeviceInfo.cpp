#include "DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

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

namespace {

// The value of the variable, empty when it is unset (an empty value counts as unset).
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A locale name ("de_DE.UTF-8@euro", "fr", "pt_BR") as a language tag ("de-DE", "fr", "pt-BR");
// empty for one that names no language ("C", "POSIX", anything not two or three letters).
std::string languageTag(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    const size_t underscore = locale.find('_');
    std::string_view language = locale.substr(0, underscore);
    auto letters = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    };
    if ((language.size() != 2 && language.size() != 3) || !letters(language)) return {};
    std::string tag(language);
    if (underscore != std::string_view::npos) {
        std::string_view country = locale.substr(underscore + 1);
        if (!country.empty()) tag += "-" + std::string(country);
    }
    return tag;
}

}  // namespace

std::vector<std::string> preferredLanguages() {
    // The locale of messages: the first of these that is set.
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale.empty()) locale = variable(name);
    std::vector<std::string> out;
    auto add = [&out](std::string_view entry) {
        std::string tag = languageTag(entry);
        if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(std::move(tag));
    };
    // The LANGUAGE list counts unless the locale is C (as it is when none is set).
    if (!locale.empty() && locale != "C" && locale != "POSIX") {
        const std::string list = variable("LANGUAGE");
        for (size_t start = 0; start <= list.size();) {
            size_t colon = list.find(':', start);
            if (colon == std::string::npos) colon = list.size();
            add(std::string_view(list).substr(start, colon - start));
            start = colon + 1;
        }
    }
    if (out.empty()) add(locale);
    return out;
}

int32_t deviceOrientation() { return installed != nullptr ? installed->orientation() : ORIENTATION_FACE_UP; }

DeviceOrientationSource* setDeviceOrientationSource(DeviceOrientationSource* source) {
    DeviceOrientationSource* previous = installed;
    installed = source;
    return previous;
}

}  // namespace platform
