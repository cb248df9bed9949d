// Real small file systems for the tests of full disks and of volumes that refuse hard links: a
// tmpfs of a given size, and a FAT image served by fusefat. Where the machine may not mount (not
// root, a container without the right, no fusefat), the volume is not mounted and says why.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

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
    // A FAT volume of `bytes`, an image made by mkfs.vfat beside the mount point, served by fusefat.
    static SmallVolume fat(const std::string& mountPoint, size_t bytes) {
        SmallVolume v(mountPoint);
        v.image_ = mountPoint + ".img";
        {
            std::ofstream image(v.image_, std::ios::binary);
        }
        std::filesystem::resize_file(v.image_, bytes);
        if (!run({"mkfs.vfat", v.image_.c_str()}))
            v.why_ = "mkfs.vfat cannot make a FAT image here";
        else if (!run({"fusefat", "-o", "rw+", v.image_.c_str(), mountPoint.c_str()}))
            v.why_ = "fusefat cannot mount a FAT image here";
        else
            v.mounted_ = true, v.fuse_ = true;
        return v;
    }

    SmallVolume(SmallVolume&& other) noexcept
        : mountPoint_(std::move(other.mountPoint_)), image_(std::move(other.image_)), why_(std::move(other.why_)),
          mounted_(other.mounted_), fuse_(other.fuse_) {
        other.mounted_ = false;
        other.image_.clear();
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;
    ~SmallVolume() {
        if (mounted_) {
            if (fuse_) run({"fusermount", "-u", "-z", mountPoint_.c_str()});
            if (::umount2(mountPoint_.c_str(), MNT_DETACH) != 0 && !fuse_) {
                // Already gone.
            }
        }
        std::error_code ec;
        if (!image_.empty()) std::filesystem::remove(image_, ec);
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
    // Runs the program with its output silenced; true when it exits 0.
    static bool run(std::initializer_list<const char*> args) {
        std::vector<char*> argv;
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child < 0) return false;
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 1), ::dup2(null, 2);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0)
            if (errno != EINTR) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string mountPoint_, image_, why_;
    bool mounted_ = false, fuse_ = false;
};
