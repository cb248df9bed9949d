/*
 * Loads a library through dlopen at the first lookup and keeps the outcome; separately, a
 * process-wide list under one mutex holds the names to report as hidden, which opening never
 * consults.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex& hiddenLock() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& hiddenFiles() {
    static std::vector<std::string> files;
    return files;
}

}  // namespace

bool SharedLibrary::open() {
    if (!tried_) {
        tried_ = true;
        // RTLD_NOW makes a symbol that cannot be resolved fail here rather than at a later call.
        handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            const char* why = dlerror();
            error_ = why != nullptr ? why : file_ + ": cannot be opened";
        }
    }
    return handle_ != nullptr;
}

void* SharedLibrary::address(const char* name) {
    if (!open()) return nullptr;
    dlerror();
    void* at = dlsym(handle_, name);
    if (at == nullptr) error_ = file_ + " has no function " + name;
    return at;
}

void SharedLibrary::setHidden(const std::string& file, bool hidden) {
    std::lock_guard<std::mutex> guard(hiddenLock());
    auto& files = hiddenFiles();
    // Dropping the old entry first keeps each name listed once, so one un-hide is enough.
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    if (hidden) files.push_back(file);
}

bool SharedLibrary::hidden(const std::string& file) {
    std::lock_guard<std::mutex> guard(hiddenLock());
    const auto& files = hiddenFiles();
    // A file shorter than the entry never matches: hiding "libcurl.so" leaves "libcurl" visible.
    return std::any_of(files.begin(), files.end(), [&](const std::string& h) { return file.compare(0, h.size(), h) == 0; });
}

}  // namespace platform
