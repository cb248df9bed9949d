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

std::string systemReason(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

WholeFileWriter::WholeFileWriter(const std::string& path) : path_(path) {
    std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) {
            failWith(path + ": " + ec.message());
            return;
        }
    }
    temporary_ = path + ".part-XXXXXX";
    fd_ = mkstemp(temporary_.data());
    if (fd_ < 0) {
        temporary_.clear();
        failWith(systemReason(path));
    }
}

WholeFileWriter::~WholeFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void WholeFileWriter::failWith(std::string reason) {
    if (failed_) return;
    failed_ = true;
    reason_ = std::move(reason);
}

bool WholeFileWriter::write(std::span<const uint8_t> bytes) {
    if (failed_ || fd_ < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failWith(systemReason(path_));
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WholeFileWriter::commit(std::string* error) {
    if (!failed_ && fd_ >= 0) {
        // A temporary file is made private; the written file is an ordinary one.
        fchmod(fd_, 0644);
        int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            failWith(systemReason(path_));
        else if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
            failWith(systemReason(path_));
        else
            temporary_.clear();  // it is the target now
    }
    if (failed_ && error != nullptr) *error = reason_;
    return !failed_;
}

bool writeFileWhole(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    WholeFileWriter writer(path);
    writer.write(bytes);
    return writer.commit(error);
}

}  // namespace platform
