#include "FileWriting.h"

#include "AppFolders.h"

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

// The file a path names once its symbolic links are followed (a link's target is the one written,
// the link staying as it is), or the path itself when it is not a link. A target that does not
// exist yet is where the file will be made. Empty, with errno set, when the links loop.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; hops++) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) {
            if (n >= 0) errno = ENAMETOOLONG;
            return std::string();
        }
        target.resize(static_cast<size_t>(n));
        std::filesystem::path next(target);
        if (next.is_relative()) next = std::filesystem::path(current).parent_path() / next;
        current = next.string();
    }
    errno = ELOOP;
    return std::string();
}

// The temporary name beside the target: its name and ".part-XXXXXX", the name shortened (at a
// character's start) so that the whole fits the 255 bytes a folder entry may hold.
std::string temporaryNameFor(const std::string& path) {
    static constexpr char kTag[] = ".part-XXXXXX";
    static constexpr size_t kLongestEntry = 255;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t keep = path.size() - nameStart;
    if (keep + sizeof kTag - 1 > kLongestEntry) {
        keep = kLongestEntry - (sizeof kTag - 1);
        while (keep > 0 && (static_cast<unsigned char>(path[nameStart + keep]) & 0xC0) == 0x80) keep--;
    }
    return path.substr(0, nameStart + keep) + kTag;
}

}  // namespace

void syncFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

WholeFileWriter::WholeFileWriter(const std::string& path, bool makeFolders, bool namedOutput) : path_(followLinks(path)) {
    // A device, a FIFO or a socket there (through any links, /dev/stdout's among them) is written
    // through as it is when the user named it as an output, never replaced by a file. Any other
    // write there is refused: opening a FIFO with no reader would block the caller for good, and a
    // game's own file never goes into a device.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        path_ = path;
        if (!namedOutput) {
            failWith(path + ": not a regular file");
            return;
        }
        through_ = true;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) failWith(systemReason(path));
        return;
    }
    if (path_.empty()) {
        path_ = path;
        failWith(systemReason(path));
        return;
    }
    std::filesystem::path target(path_);
    std::error_code ec;
    if (makeFolders && target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) {
            failWith(path + ": " + ec.message());
            return;
        }
    }
    // The file keeps the permissions it had; a new one is an ordinary file (a temporary file is
    // made private).
    struct stat status {};
    mode_ = ::stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? (status.st_mode & 07777) : 0644;
    temporary_ = temporaryNameFor(path_);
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
    if (through_) {
        if (fd_ >= 0 && ::close(fd_) != 0) failWith(systemReason(path_));
        fd_ = -1;
        if (failed_ && error != nullptr) *error = reason_;
        return !failed_;
    }
    if (!failed_ && fd_ >= 0) {
        // The bytes reach the disk before the name does: a crash leaves the old file or the new one.
        if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) failWith(systemReason(path_));
        if (::close(fd_) != 0) failWith(systemReason(path_));
        fd_ = -1;
        if (!failed_ && std::rename(temporary_.c_str(), path_.c_str()) != 0) failWith(systemReason(path_));
        if (!failed_) {
            temporary_.clear();  // it is the target now
            // Then the new name. The file is in place whatever this answers (a folder that cannot be
            // synced, on some file systems, is no failed write).
            syncFolderOf(path_);
        }
    }
    // The folder's names changed (or a temporary file came and went): any kept listing is stale.
    forgetFolderNames(std::filesystem::path(path_).parent_path().string());
    if (failed_ && error != nullptr) *error = reason_;
    return !failed_;
}

bool writeFileWhole(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    WholeFileWriter writer(path);
    writer.write(bytes);
    return writer.commit(error);
}

}  // namespace platform
