#include "Support/CaseBlindVolume.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#if GVD_TEST_FUSE
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fuse.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>

#include "StringUtilities.h"
#endif

namespace case_blind_volume {

#if GVD_TEST_FUSE

// The server's backing folder (the server is a process of its own: one volume each).
std::string root;

std::string folded(const std::string& name) { return textToUtf8(foldCaseText(utf8ToText(name))); }

// The backing path of a path of the volume: each part that is not there exactly is the first entry
// of its folder equal to it without case; a part that matches nothing is taken as it stands.
std::string backingPath(const char* path) {
    std::string current = root;
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty()) continue;
        std::string next = current + "/" + part;
        struct stat status {};
        if (::lstat(next.c_str(), &status) != 0) {
            if (DIR* folder = ::opendir(current.c_str())) {
                const std::string wanted = folded(part);
                while (dirent* entry = ::readdir(folder))
                    if (folded(entry->d_name) == wanted) {
                        next = current + "/" + entry->d_name;
                        break;
                    }
                ::closedir(folder);
            }
        }
        current = std::move(next);
    }
    return current;
}

int result(int answer) { return answer < 0 ? -errno : 0; }

void* init(fuse_conn_info*, fuse_config* config) {
    // The backing file's inode is the volume's (every name of a file answers one), and nothing is
    // cached: a name made under one case is found at once under another.
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->hard_remove = 1;
    config->direct_io = 1;
    return nullptr;
}

int getattr(const char* path, struct stat* status, fuse_file_info* file) {
    if (file != nullptr) return result(::fstat(static_cast<int>(file->fh), status));
    return result(::lstat(backingPath(path).c_str(), status));
}

int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* folder = ::opendir(backingPath(path).c_str());
    if (folder == nullptr) return -errno;
    while (dirent* entry = ::readdir(folder)) fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    ::closedir(folder);
    return 0;
}

int openFile(const char* path, fuse_file_info* file, mode_t mode, bool create) {
    const int fd = ::open(backingPath(path).c_str(), file->flags | (create ? O_CREAT : 0), mode);
    if (fd < 0) return -errno;
    file->fh = static_cast<uint64_t>(fd);
    file->direct_io = 1;
    return 0;
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.init = init;
    ops.getattr = getattr;
    ops.readdir = readdir;
    ops.open = [](const char* path, fuse_file_info* file) { return openFile(path, file, 0, false); };
    ops.create = [](const char* path, mode_t mode, fuse_file_info* file) { return openFile(path, file, mode, true); };
    ops.read = [](const char*, char* buffer, size_t size, off_t at, fuse_file_info* file) {
        const ssize_t n = ::pread(static_cast<int>(file->fh), buffer, size, at);
        return n < 0 ? -errno : static_cast<int>(n);
    };
    ops.write = [](const char*, const char* buffer, size_t size, off_t at, fuse_file_info* file) {
        const ssize_t n = ::pwrite(static_cast<int>(file->fh), buffer, size, at);
        return n < 0 ? -errno : static_cast<int>(n);
    };
    ops.release = [](const char*, fuse_file_info* file) { return result(::close(static_cast<int>(file->fh))); };
    ops.fsync = [](const char*, int, fuse_file_info* file) { return result(::fsync(static_cast<int>(file->fh))); };
    ops.truncate = [](const char* path, off_t size, fuse_file_info* file) {
        return result(file != nullptr ? ::ftruncate(static_cast<int>(file->fh), size) : ::truncate(backingPath(path).c_str(), size));
    };
    ops.chmod = [](const char* path, mode_t mode, fuse_file_info* file) {
        return result(file != nullptr ? ::fchmod(static_cast<int>(file->fh), mode) : ::chmod(backingPath(path).c_str(), mode));
    };
    ops.utimens = [](const char* path, const timespec times[2], fuse_file_info*) {
        return result(::utimensat(AT_FDCWD, backingPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
    };
    ops.mkdir = [](const char* path, mode_t mode) { return result(::mkdir(backingPath(path).c_str(), mode)); };
    ops.unlink = [](const char* path) { return result(::unlink(backingPath(path).c_str())); };
    ops.rmdir = [](const char* path) { return result(::rmdir(backingPath(path).c_str())); };
    ops.rename = [](const char* from, const char* to, unsigned int flags) {
        if (flags != 0) return -EINVAL;
        return result(::rename(backingPath(from).c_str(), backingPath(to).c_str()));
    };
    ops.statfs = [](const char*, struct statvfs* status) { return result(::statvfs(root.c_str(), status)); };
    return ops;
}

[[noreturn]] void serve(const std::string& backing, const std::string& mountPoint, pid_t parent) {
    // The test process may have left signals ignored or blocked, which the child inherits: the
    // server ends at its signals, and with the test process.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    // Killed with the test process, whatever state it is in (stopped, stuck): a volume whose
    // server is gone answers every call at once that it is not connected, where one whose server
    // lives on without answering would hang whatever touches it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The test process may have ended before the request took effect.
    if (::getppid() != parent) _exit(1);
    // Nothing of the test's output is held: a runner reading it to its end never waits for the server.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
    }
    root = backing;
    std::string program = "gvd-case-blind", foreground = "-f", single = "-s", point = mountPoint;
    char* argv[] = {program.data(), foreground.data(), single.data(), point.data(), nullptr};
    const fuse_operations ops = operations();
    _exit(fuse_main(4, argv, &ops, nullptr));
}

#endif

bool isMountPoint(const std::string& path) {
    struct stat inside {}, outside {};
    return ::stat(path.c_str(), &inside) == 0 && ::stat((path + "/..").c_str(), &outside) == 0 && inside.st_dev != outside.st_dev;
}

}  // namespace case_blind_volume

CaseBlindVolume::CaseBlindVolume(std::string backing, std::string mountPoint, std::chrono::seconds deadline)
    : backing_(std::move(backing)), mountPoint_(std::move(mountPoint)) {
    using namespace case_blind_volume;
#if !GVD_TEST_FUSE
    why_ = "the tests were built without the FUSE library";
#else
    std::error_code error;
    std::filesystem::create_directories(mountPoint_, error);
    const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        why_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
        return;
    }
    ::close(device);
    const std::string errors = mountPoint_ + ".log";
    const pid_t parent = ::getpid();
    server_ = fork();
    if (server_ < 0) {
        why_ = std::string("no process for the server: ") + std::strerror(errno);
        return;
    }
    if (server_ == 0) {
        const int log = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log >= 0) ::dup2(log, STDERR_FILENO);
        serve(backing_, mountPoint_, parent);
    }
    serverHandle_ = static_cast<int>(::syscall(SYS_pidfd_open, server_, 0));
    if (serverHandle_ >= 0) {
        watchdog_ = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(watch_);
            if (!gone_.wait_for(lock, deadline, [this] { return unmounted_; }))
                ::syscall(SYS_pidfd_send_signal, serverHandle_, SIGKILL, nullptr, 0);
        });
    }
    // Mounted within seconds, or the server has given up.
    for (int tries = 0; tries < 500 && !mounted_; tries++) {
        if (isMountPoint(mountPoint_)) {
            mounted_ = true;
            break;
        }
        int status = 0;
        if (waitpid(server_, &status, WNOHANG) == server_) {
            server_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!mounted_) {
        std::ostringstream text;
        text << std::ifstream(errors).rdbuf();
        why_ = "the volume could not be mounted: " + text.str();
        if (why_.back() == '\n') why_.pop_back();
    }
#endif
}

CaseBlindVolume::~CaseBlindVolume() {
    // Unmounted first, which ends the server's loop whatever it does with its signals; then asked
    // to end, and made to after a while. Not asked first whether it is mounted: that question goes
    // to the server, which may answer nothing (a path that is no mount point is refused as such).
    if (server_ > 0 && ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0 && errno != EINVAL) {
        const std::string command = "fusermount3 -u -z '" + mountPoint_ + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    if (server_ > 0) {
        ::kill(server_, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int tries = 0; tries < 300 && !ended; tries++) {
            ended = waitpid(server_, &status, WNOHANG) != 0;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Not yet reaped, so the number is still the server's.
        if (!ended && ::kill(server_, SIGKILL) == 0) waitpid(server_, &status, 0);
    }
    if (watchdog_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(watch_);
            unmounted_ = true;
        }
        gone_.notify_all();
        watchdog_.join();
    }
    if (serverHandle_ >= 0) ::close(serverHandle_);
    std::error_code error;
    std::filesystem::remove(mountPoint_ + ".log", error);
}
