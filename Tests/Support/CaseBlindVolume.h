// A folder mounted as a volume whose names match without regard to case, keeping the case they
// were made in, as FAT, exFAT, NTFS and network shares do: "save.ini" and "SAVE.INI" are one file,
// found under either name, with one identity. Served over FUSE by a child process, backed by a
// folder of its own; where the machine has no FUSE device or may not mount (a container, a build
// without the library), the volume is not mounted and says why.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CaseBlindVolume {
public:
    // Mounts the backing folder (which must exist) at the mount point (made if missing). A server
    // that has not answered by the deadline (stopped, stuck) is ended then: whatever waits on the
    // volume fails rather than hang the tests, and no volume that answers nothing stays mounted.
    CaseBlindVolume(std::string backing, std::string mountPoint, std::chrono::seconds deadline = std::chrono::seconds(120));
    ~CaseBlindVolume();
    CaseBlindVolume(const CaseBlindVolume&) = delete;
    CaseBlindVolume& operator=(const CaseBlindVolume&) = delete;

    bool mounted() const { return mounted_; }
    // Why the volume is not mounted.
    const std::string& why() const { return why_; }
    const std::string& path() const { return mountPoint_; }
    // The server's process; -1 when there is none.
    pid_t server() const { return server_; }

private:
    std::string backing_, mountPoint_, why_;
    pid_t server_ = -1;
    bool mounted_ = false;
    // Ends the server at the deadline unless the volume is gone by then; through a descriptor of
    // the process, which no other process can come to own.
    int serverHandle_ = -1;
    std::mutex watch_;
    std::condition_variable gone_;
    bool unmounted_ = false;
    std::thread watchdog_;
};
