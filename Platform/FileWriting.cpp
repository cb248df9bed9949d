#include "FileWriting.h"

#include "AppFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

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

// A temporary file's name is its target's followed by ".part-" and six letters or digits: three
// drawn at random and three that check them with the name before the tag, so that a file a game
// names in that form itself (it may name its files as it likes) is almost never taken for one.
constexpr char TEMPORARY_TAG[] = ".part-";
constexpr size_t TEMPORARY_TAG_LENGTH = sizeof TEMPORARY_TAG - 1;
constexpr size_t TEMPORARY_SUFFIX = 6;
constexpr char NAME_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

constexpr size_t RANDOM_LETTERS = TEMPORARY_SUFFIX / 2;

// The letters that check a temporary name's random ones, for the file name before its tag.
std::string checkLetters(std::string_view fileName, std::string_view random) {
    uint64_t h = nameHash(std::string(fileName) + TEMPORARY_TAG + std::string(random));
    std::string out;
    for (size_t i = RANDOM_LETTERS; i < TEMPORARY_SUFFIX; i++, h /= sizeof NAME_LETTERS - 1)
        out += NAME_LETTERS[h % (sizeof NAME_LETTERS - 1)];
    return out;
}

std::string temporaryName(const std::string& target) {
    uint8_t random[RANDOM_LETTERS] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // No random source: the clock and a count still make names unlikely to meet.
        static uint64_t count = 0;
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        uint64_t mix = nameHash(std::to_string(now.tv_nsec) + "/" + std::to_string(::getpid()) + "/" + std::to_string(++count));
        for (uint8_t& r : random) r = static_cast<uint8_t>(mix >>= 8);
    }
    // The target's name is shortened (at a character's start) so that the whole fits the 255 bytes
    // a folder entry may hold.
    constexpr size_t LONGEST_ENTRY = 255;
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t keep = target.size() - nameStart;
    if (keep + TEMPORARY_TAG_LENGTH + TEMPORARY_SUFFIX > LONGEST_ENTRY) {
        keep = LONGEST_ENTRY - TEMPORARY_TAG_LENGTH - TEMPORARY_SUFFIX;
        while (keep > 0 && (static_cast<unsigned char>(target[nameStart + keep]) & 0xC0) == 0x80) keep--;
    }
    std::string letters;
    for (uint8_t r : random) letters += NAME_LETTERS[r % (sizeof NAME_LETTERS - 1)];
    return target.substr(0, nameStart + keep) + TEMPORARY_TAG + letters +
           checkLetters(std::string_view(target).substr(nameStart, keep), letters);
}

bool isTemporaryName(const std::string& name) {
    if (name.size() <= TEMPORARY_TAG_LENGTH + TEMPORARY_SUFFIX) return false;
    const size_t tag = name.size() - TEMPORARY_SUFFIX - TEMPORARY_TAG_LENGTH;
    if (name.compare(tag, TEMPORARY_TAG_LENGTH, TEMPORARY_TAG) != 0) return false;
    for (size_t i = tag + TEMPORARY_TAG_LENGTH; i < name.size(); i++)
        if (std::strchr(NAME_LETTERS, name[i]) == nullptr || name[i] == 0) return false;
    const std::string_view random(name.data() + tag + TEMPORARY_TAG_LENGTH, RANDOM_LETTERS);
    return name.compare(name.size() - (TEMPORARY_SUFFIX - RANDOM_LETTERS), std::string::npos,
                        checkLetters(std::string_view(name).substr(0, tag), random)) == 0;
}

// Removes the temporary files a writer that died (killed before it could clean up) left in the
// folder: a live writer holds a lock on its temporary file, a dead one's lock went with it. Each
// folder is looked through once a run, at the first file written there.
void removeDeadWritersFiles(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!seen.insert(folder).second) return;
    }
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    bool removed = false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name)) continue;
        int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            removed = ::unlinkat(dirFd, name.c_str(), 0) == 0 || removed;
        ::close(fd);
    }
    ::closedir(dir);
    if (removed) forgetFolderNames(folder);
}

}  // namespace

int createBeside(const std::string& target, mode_t mode, std::string& name) {
    for (int tries = 0; tries < 100; tries++) {
        name = temporaryName(target);
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            // Before the lock was taken another program may have taken the file for a dead writer's
            // and removed it: then another is made.
            struct stat locked {}, named {};
            if (::fstat(fd, &locked) == 0 && ::lstat(name.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
                locked.st_ino == named.st_ino)
                return fd;
            ::close(fd);
            continue;
        }
        if (errno != EEXIST) break;
    }
    name.clear();
    return -1;
}

void syncFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool copyBytes(int in, int out) {
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, block + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w == 0) errno = ENOSPC;
            if (w <= 0) return false;
            done += w;
        }
    }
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
    // The file keeps the permissions it had; a new one gets those the umask leaves of 0666, as
    // `touch` makes it. The temporary file is made with no more than either, so the bytes are never
    // readable by more users than the file will be.
    struct stat status {};
    keepMode_ = ::stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    mode_ = keepMode_ ? (status.st_mode & 07777) : 0;
    const mode_t made = keepMode_ ? (mode_ & 0777) : 0666;
    std::string folder = target.parent_path().string();
    removeDeadWritersFiles(folder);
    // An unnamed file first, which nothing outlives if the program is killed; it gets a name only
    // to take the target's. Where the file system has none, a named one, locked while it is written.
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, made);
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_EX);
        unnamed_ = true;
        return;
    }
    fd_ = createBeside(path_, made, temporary_);
    if (fd_ < 0) failWith(systemReason(path));
}

WholeFileWriter::~WholeFileWriter() {
    if (announced_ != nullptr) *announced_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void WholeFileWriter::announceTemporaryTo(const char* volatile* slot) {
    announced_ = slot;
    announce();
}

void WholeFileWriter::announce() {
    if (announced_ != nullptr) *announced_ = temporary_.empty() ? nullptr : temporary_.c_str();
}

// The unnamed file takes a temporary name beside the target (the lock it holds says it is being
// written), from which it takes the target's.
void WholeFileWriter::nameUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int tries = 0; tries < 100; tries++) {
        temporary_ = temporaryName(path_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) return announce();
        // Without /proc, the file itself (which needs the right to reach any file by its number).
        if (errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH) == 0) return announce();
        if (errno != EEXIST) break;
    }
    temporary_.clear();
    failWith(systemReason(path_));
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
        // A volume that keeps no modes (FAT through FUSE answers ENOSYS, others EPERM or ENOTSUP)
        // keeps the file all the same: that is no failed write.
        if (keepMode_ && ::fchmod(fd_, mode_) != 0 && errno != ENOSYS && errno != EPERM && errno != ENOTSUP)
            failWith(systemReason(path_));
        // The bytes reach the disk before the name does: a crash leaves the old file or the new one.
        // An unnamed file is named only then, so that its name lives no longer than the rename.
        if (!failed_ && ::fsync(fd_) != 0) failWith(systemReason(path_));
        if (!failed_ && unnamed_) nameUnnamed();
        // The file is closed, its lock let go, only once it has the target's name: a temporary file
        // with no lock is a dead writer's to another program's first write into the folder.
        if (!failed_ && std::rename(temporary_.c_str(), path_.c_str()) != 0) failWith(systemReason(path_));
        if (::close(fd_) != 0) failWith(systemReason(path_));
        fd_ = -1;
        if (!failed_) {
            temporary_.clear();  // it is the target now
            announce();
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
