#include "Album.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "FileWriting.h"
#include "Log.h"
#include "PixelReadback.h"

namespace platform {

namespace {

constexpr uint32_t ALBUM_MAX_NUMBER = 99999999;  // photo-99999999.png: the album holds no more
constexpr int ALBUM_NAME_TRIES = 64;             // numbers tried when other writers take them first

// The number of an album file name, or nothing for another file.
std::optional<uint32_t> albumNumberOf(const std::string& name) {
    const std::string head = "photo-", tail = ".png";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (digits.size() > 8 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(digits));
}

std::vector<std::pair<uint32_t, std::string>> numberedAlbumPhotos(const std::string& folder) {
    std::vector<std::pair<uint32_t, std::string>> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::optional<uint32_t> n = albumNumberOf(it->path().filename().string());
        if (n && it->is_regular_file(ec)) out.emplace_back(*n, it->path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::string albumFolder(const std::string& documents) { return (std::filesystem::path(documents) / "Album").string(); }

std::string albumPhotoName(uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%04u.png", number);
    return name;
}

std::vector<std::string> albumPhotos(const std::string& documents) {
    std::vector<std::string> out;
    for (auto& [n, path] : numberedAlbumPhotos(albumFolder(documents))) out.push_back(std::move(path));
    return out;
}

std::string saveToAlbum(const std::string& documents, int width, int height, const std::vector<uint8_t>& rgba) {
    if (documents.empty()) return {};
    const std::string folder = albumFolder(documents);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    static std::atomic<uint32_t> serial{0};
    const std::string temporary =
        folder + "/.photo-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".png";
    std::vector<uint8_t> png;
    if (!encodePNG(png, width, height, rgba, true)) return {};
    std::string error;
    if (!writeFileWhole(temporary, png, &error)) {
        // The line names the album and the photo it was to be, not the hidden name it is written as.
        std::vector<std::pair<uint32_t, std::string>> photos = numberedAlbumPhotos(folder);
        const std::string photo = albumPhotoName(photos.empty() ? 1 : photos.back().first + 1);
        if (error.compare(0, temporary.size() + 2, temporary + ": ") == 0) error.erase(0, temporary.size() + 2);
        logFormat("Cannot save the picture to the album %@", folder + " as " + photo + ": " + error);
        return {};
    }
    std::vector<std::pair<uint32_t, std::string>> photos = numberedAlbumPhotos(folder);
    uint32_t next = photos.empty() ? 1 : photos.back().first + 1;
    std::string saved;
    // A hard link takes the name only when no file has it: a photo that appears meanwhile is kept.
    for (int i = 0; i < ALBUM_NAME_TRIES && next <= ALBUM_MAX_NUMBER && saved.empty(); i++, next++) {
        const std::string target = folder + "/" + albumPhotoName(next);
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            saved = target;
        } else if (errno == EPERM || errno == ENOSYS || errno == ENOTSUP || errno == EMLINK) {
            // A volume without hard links (FAT): the name is taken by a rename that replaces nothing.
            int taken = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
            if (taken != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
                // Nor a rename that refuses to replace: the name is taken when no file has it now.
                struct stat st;
                if (::lstat(target.c_str(), &st) == 0) continue;
                taken = std::rename(temporary.c_str(), target.c_str());
            }
            if (taken == 0)
                saved = target;
            else if (errno != EEXIST)
                break;
        } else if (errno != EEXIST) {
            break;
        }
    }
    ::unlink(temporary.c_str());
    if (saved.empty()) logFormat("Cannot save the picture to the album %@", folder);
    return saved;
}

}  // namespace platform
