// A real small file system for the tests of full disks: a tmpfs of a given size. Where the machine
// may not mount one (not root, a container without the right), it is not mounted and says why.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

class SmallVolume {
public:
    // A tmpfs of `bytes` at the mount point (made if missing).
    static SmallVolume tmpfs(const std::string& mountPoint, size_t bytes) {
        SmallVolume v(mountPoint);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0)
            v.why_ = std::string("tmpfs cannot be mounted here: ") + std::strerror(errno);
        else
            v.mounted_ = true;
        return v;
    }
    SmallVolume(SmallVolume&& other) noexcept
        : mountPoint_(std::move(other.mountPoint_)), why_(std::move(other.why_)), mounted_(other.mounted_) {
        other.mounted_ = false;
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;
    ~SmallVolume() {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return mountPoint_; }

    // Fills what room is left with a file of that name: its writes fail from then on (ENOSPC).
    void fill(const std::string& name) const {
        std::ofstream out(mountPoint_ + "/" + name, std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 1 << 20 && out; i++) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        out.close();
        // The last part block: written a byte at a time until none fits.
        for (std::ofstream tail(mountPoint_ + "/" + name, std::ios::binary | std::ios::app); tail && tail.put('x').flush();) {
        }
    }

private:
    explicit SmallVolume(std::string mountPoint) : mountPoint_(std::move(mountPoint)) {
        std::filesystem::create_directories(mountPoint_);
    }
    std::string mountPoint_, why_;
    bool mounted_ = false;
};
