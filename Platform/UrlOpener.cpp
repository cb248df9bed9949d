#include "UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "Log.h"
#include "WebText.h"

extern char** environ;

namespace platform {

namespace {

UrlOpener* installed = nullptr;

}  // namespace

bool UrlOpener::open(std::string_view url) {
    if (!isWebAddress(url)) {
        logFormat("Address not opened, only http and https addresses are: %@", url);
        return false;
    }
    return launch(std::string(url));
}

bool SystemUrlOpener::launch(const std::string& url) {
    // Without a desktop session there is no browser to open it in.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        logFormat("Address not opened, no desktop to open it in: %@", url);
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        logFormat("Could not open the address: %@", url);
        return false;
    }
    // Reaped when it ends, so that none is left behind; only this child is waited for.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool RecordingUrlOpener::launch(const std::string& url) {
    opened.push_back(url);
    logFormat("Address opened: %@", url);
    return true;
}

UrlOpener& urlOpener() {
    static SystemUrlOpener system;
    return installed != nullptr ? *installed : system;
}

UrlOpener* setUrlOpener(UrlOpener* opener) {
    UrlOpener* previous = installed;
    installed = opener;
    return previous;
}

}  // namespace platform
