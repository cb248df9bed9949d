// A folder mounted as a volume whose names match without regard to case, keeping the case they
// were made in, as FAT, exFAT, NTFS and network shares do: "save.ini" and "SAVE.INI" are one file,
// found under either name, with one identity. Served over FUSE by a child process, backed by a
// folder of its own; where the machine has no FUSE device or may not mount (a container, a build
// without the library), the volume is not mounted and says why.
#pragma once

#include <sys/types.h>

#include <string>

class CaseBlindVolume {
public:
    // Mounts the backing folder (which must exist) at the mount point (made if missing).
    CaseBlindVolume(std::string backing, std::string mountPoint);
    ~CaseBlindVolume();
    CaseBlindVolume(const CaseBlindVolume&) = delete;
    CaseBlindVolume& operator=(const CaseBlindVolume&) = delete;

    bool mounted() const { return mounted_; }
    // Why the volume is not mounted.
    const std::string& why() const { return why_; }
    const std::string& path() const { return mountPoint_; }

private:
    std::string backing_, mountPoint_, why_;
    pid_t server_ = -1;
    bool mounted_ = false;
};
