#include "FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

bool fail(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
    return false;
}

std::string systemReason(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool writeFileWhole(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return fail(error, path + ": " + ec.message());
    }
    std::string temporary = path + ".part-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return fail(error, systemReason(path));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string reason = systemReason(path);
            ::close(fd);
            std::remove(temporary.c_str());
            return fail(error, reason);
        }
        done += static_cast<size_t>(n);
    }
    // A temporary file is made private; the written file is an ordinary one.
    fchmod(fd, 0644);
    if (::close(fd) != 0) {
        std::string reason = systemReason(path);
        std::remove(temporary.c_str());
        return fail(error, reason);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string reason = systemReason(path);
        std::remove(temporary.c_str());
        return fail(error, reason);
    }
    return true;
}

}  // namespace platform
