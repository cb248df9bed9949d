#include "PackerOutputs.h"

#include "FileWriting.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace packer {

namespace {

std::string reasonOf(const std::string& path) { return "cannot write " + path + ": " + std::strerror(errno); }

// The file a path names once its symbolic links are followed (the link stays as it is), or the path
// itself when it is not a link. False, with errno set, when the links loop.
bool followLinks(const std::string& path, std::string& out) {
    out = path;
    for (int hops = 0; hops < 40; hops++) {
        struct stat status {};
        if (::lstat(out.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(out, ec);
        if (ec) return errno = ec.value(), false;
        if (next.is_relative()) next = std::filesystem::path(out).parent_path() / next;
        out = next.string();
    }
    errno = ELOOP;
    return false;
}

// A new file's unique name beside `target`, made (empty) by mkstemp: its descriptor, or -1.
int makeBeside(const std::string& target, const char* tag, std::string& name) {
    name = target + tag + "-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) name.clear();
    return fd;
}

// The signals that end a run, which a run being written turns into removing its temporary files
// first; the Outputs that does (one at a time) and the handlers it took their place from.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t ENDING_SIGNAL_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];
Outputs* listening = nullptr;
struct sigaction replaced[ENDING_SIGNAL_COUNT];

// Holds the ending signals back while it lives, so that the handler never sees the files' list or a
// name half changed, nor the names changing. (The packer runs on one thread.)
class HeldSignals {
public:
    HeldSignals() {
        sigset_t set;
        ::sigemptyset(&set);
        for (int s : ENDING_SIGNALS) ::sigaddset(&set, s);
        ::sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t before_;
};

// Copies the file at `from` into a new file `to`, with its permissions and
// owner: a second copy of an old file where the volume takes no second name. False, with errno
// set, when a step fails.
bool copyInto(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    struct stat status {};
    ok = ok && ::fstat(in, &status) == 0;
    ok = ok && platform::copyBytes(in, out);
    if (ok && ::fchown(out, status.st_uid, status.st_gid) != 0) {
        // Another owner is no loss of bytes.
    }
    ok = ok && ::fchmod(out, status.st_mode & 07777) == 0 && ::fsync(out) == 0;
    const int saved = errno;
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && ok) return false;
    errno = saved;
    return ok;
}

}  // namespace

bool writtenThrough(const std::string& target) {
    struct stat status {};
    return ::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Outputs::Outputs() {
    HeldSignals held;
    if (listening != nullptr) return;
    listening = this;
    listening_ = true;
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    for (int s : ENDING_SIGNALS) ::sigaddset(&action.sa_mask, s);
    for (size_t i = 0; i < ENDING_SIGNAL_COUNT; i++) {
        ::sigaction(ENDING_SIGNALS[i], nullptr, &replaced[i]);
        // A signal the run was started to ignore stays ignored.
        if ((replaced[i].sa_flags & SA_SIGINFO) != 0 || replaced[i].sa_handler != SIG_IGN)
            ::sigaction(ENDING_SIGNALS[i], &action, nullptr);
    }
}

Outputs::~Outputs() {
    HeldSignals held;
    if (!committed_) undo();
    if (!listening_) return;
    for (size_t i = 0; i < ENDING_SIGNAL_COUNT; i++) ::sigaction(ENDING_SIGNALS[i], &replaced[i], nullptr);
    listening = nullptr;
}

// Removes the temporary files and the folders made, then lets the signal do what it did before
// (end the run, as a rule). Only calls that are safe in a signal handler.
void Outputs::onSignal(int signal) {
    const int saved = errno;
    if (listening != nullptr && !listening->committed_) listening->undo();
    for (size_t i = 0; i < ENDING_SIGNAL_COUNT; i++)
        if (ENDING_SIGNALS[i] == signal) ::sigaction(signal, &replaced[i], nullptr);
    ::raise(signal);
    errno = saved;
}

// Removes what was made and not kept, and lets the files go; allocates nothing, so that it is safe out of memory.
void Outputs::undo() {
    for (File& f : files_) {
        if (!f.temporary.empty()) ::unlink(f.temporary.c_str());
        if (!f.kept.empty()) ::unlink(f.kept.c_str());
    }
    unlock();
    for (size_t i = madeFolders_.size(); i-- > 0;) ::rmdir(madeFolders_[i].c_str());
}

bool Outputs::begin(const std::string& target, File*& made, int& fd, std::string& error, bool named) {
    // A device or a FIFO (through any links, /dev/stdout's among them) named by the user is written
    // through as it is, never replaced by a file; one where a file beside it goes is refused, never
    // opened. The open waits for a FIFO's reader with the stop signals free, so that they still end
    // the run meanwhile.
    if (writtenThrough(target)) {
        if (!named) return error = "cannot write " + target + ": not a regular file", false;
        if (!input_.empty() && sameFile(target, input_))
            return error = "cannot write " + target + ": it is the description being packed", false;
        fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return error = reasonOf(target), false;
        HeldSignals held;
        File& file = *(made = &files_.emplace_back());
        file.target = target;
        file.through = true;
        return true;
    }
    HeldSignals held;
    // A pack of more files than the process may keep open lets the locks of those written go (they
    // are then as a dead writer's until their names change), leaving room for an encoder's files.
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && held_ + 32 >= limit.rlim_cur) unlock();
    File& file = *(made = &files_.emplace_back());
    if (!followLinks(target, file.target)) return error = reasonOf(target), false;
    // The folders missing on the way to the file, made from the outermost.
    std::filesystem::path folder = std::filesystem::path(file.target).parent_path();
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path f = folder; !f.empty(); f = f.parent_path()) {
        struct stat status {};
        if (::stat(f.c_str(), &status) == 0) break;
        missing.push_back(f);
        if (f == f.parent_path()) break;
    }
    for (size_t i = missing.size(); i-- > 0;) {
        if (::mkdir(missing[i].c_str(), 0755) != 0) return error = reasonOf(target), false;
        madeFolders_.push_back(missing[i].string());
    }
    if (!input_.empty() && sameFile(file.target, input_))
        return error = "cannot write " + target + ": it is the description being packed", false;
    struct stat status {};
    if (::stat(file.target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return error = "cannot write " + target + ": it is a folder", false;
        file.existed = true;
        file.mode = status.st_mode & 07777;
    }
    // A new file gets the permissions the umask leaves of 0666, as `touch` makes it.
    fd = platform::createBeside(file.target, file.existed ? (file.mode & 0777) : 0666, file.temporary);
    if (fd < 0) return error = reasonOf(target), false;
    return true;
}

// The descriptor stays open until the file takes its name: its lock says the file is being
// written, so that another program's first write into the folder does not take it for a dead
// writer's leftover meanwhile.
bool Outputs::finish(File& file, int fd, std::string& error) {
    if (file.through) {
        if (::close(fd) != 0) return error = reasonOf(file.target), false;
        return true;
    }
    // The bytes reach the disk before the name does: a crash leaves the old file or the new one.
    const bool ok = (!file.existed || ::fchmod(fd, file.mode) == 0) && ::fsync(fd) == 0;
    file.locked = fd;
    held_++;
    if (!ok) return error = reasonOf(file.target), false;
    return true;
}

void Outputs::unlock() {
    for (File& f : files_)
        if (f.locked >= 0) {
            ::close(f.locked);
            f.locked = -1;
        }
    held_ = 0;
}

bool Outputs::add(const std::string& target, std::span<const uint8_t> bytes, std::string& error, bool named) {
    File* made = nullptr;
    int fd = -1;
    if (!begin(target, made, fd, error, named)) return false;
    File& file = *made;
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            error = reasonOf(target);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return finish(file, fd, error);
}

bool Outputs::add(const std::string& target, const PathWriter& write, std::string& error) {
    File* made = nullptr;
    int fd = -1;
    if (!begin(target, made, fd, error, false)) return false;
    File& file = *made;
    // The descriptor stays open while the writer writes, so the file stays locked as being written.
    // The writer opens the file by its name: its owner may write it meanwhile, whatever permissions
    // it takes (those of the file it replaces, or the umask's), which it gets back after.
    struct stat created {};
    const bool opened = ::fstat(fd, &created) == 0 && (created.st_mode & 0600) != 0600 &&
                        ::fchmod(fd, (created.st_mode & 07777) | 0600) == 0;
    std::string reason;
    if (!write(file.temporary, reason)) {
        ::close(fd);
        return error = "cannot write " + target + ": " + reason, false;
    }
    if (opened && ::fchmod(fd, created.st_mode & 07777) != 0) {
        error = reasonOf(target);
        ::close(fd);
        return false;
    }
    return finish(file, fd, error);
}

bool Outputs::commit(std::string& error) {
    HeldSignals held;
    // Each old file gets a second name first, so that a name that cannot change puts every file back.
    // Where the volume takes no second name (FAT, exFAT, another user's file) it gets a copy, and
    // where there is no room for one it is moved aside to that name just before the new file takes
    // its own.
    for (File& f : files_) {
        if (!f.existed) continue;
        int fd = makeBeside(f.target, ".old", f.kept);
        if (fd < 0) continue;
        ::close(fd);
        if (::unlink(f.kept.c_str()) == 0 && ::link(f.target.c_str(), f.kept.c_str()) == 0) continue;
        if (copyInto(f.target, f.kept)) continue;
        ::unlink(f.kept.c_str());
        f.aside = true;
    }
    for (size_t i = 0; i < files_.size(); i++) {
        File& f = files_[i];
        if (f.through) continue;
        if (f.aside && ::rename(f.target.c_str(), f.kept.c_str()) != 0) f.kept.clear();
        if (::rename(f.temporary.c_str(), f.target.c_str()) == 0) {
            f.temporary.clear();
            continue;
        }
        error = reasonOf(f.target);
        if (f.aside && !f.kept.empty() && ::rename(f.kept.c_str(), f.target.c_str()) == 0) f.kept.clear();
        for (size_t k = 0; k < i; k++) {
            if (files_[k].through) continue;
            if (!files_[k].kept.empty() && ::rename(files_[k].kept.c_str(), files_[k].target.c_str()) == 0)
                files_[k].kept.clear();
            else if (!files_[k].existed)
                ::unlink(files_[k].target.c_str());
        }
        return false;
    }
    committed_ = true;
    unlock();
    for (File& f : files_) {
        if (f.through) continue;
        if (!f.kept.empty()) ::unlink(f.kept.c_str());
        platform::syncFolderOf(f.target);
    }
    return true;
}

}  // namespace packer
