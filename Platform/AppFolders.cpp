#include "AppFolders.h"

#include "FileWriting.h"
#include "Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#ifndef GVD_RESOURCES_DIR
#define GVD_RESOURCES_DIR "Resources"
#endif

namespace platform {

namespace {

// The user's home: $HOME when it is a full path, else the account's own folder (an empty
// environment, as a service or `env -i` starts with, still has an account); empty when neither is
// known. Never a shared folder such as /tmp, where another account could plant links.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') return found->pw_dir;
    return {};
}

// The folder named by the variable when it is a full path, else the home's `fallback`; empty when
// there is no home.
std::string homeBased(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    std::string home = homeFolder();
    if (home.empty()) return {};
    return home + "/" + fallback;
}

// Bytes a game's folder name keeps as they are.
bool keptInFolderName(unsigned char u) {
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-' || u == '_' ||
           u == '.' || u == ' ' || u >= 0x80;
}

// The folder name of a game's name, one to one: each byte that is not kept (and a leading dot or
// space) is written "%XX", so an ordinary name (kept bytes only, not starting with a dot or a
// space) stays as it is. An ordinary name holds no "%"
// and every other holds one, and "%" is never kept, so no two names share a folder. The empty name
// is "%", which no other name gives.
std::string safeFolderName(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < name.size(); i++) {
        const auto u = static_cast<unsigned char>(name[i]);
        if (keptInFolderName(u) && !(i == 0 && (u == '.' || u == ' '))) {
            out += name[i];
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    if (out.empty()) out.push_back('%');
    return out;
}

// The longest name a folder can have, in bytes.
constexpr size_t MAX_FOLDER_NAME = 255;

// A folder name longer than a folder's can be, cut at a whole character (and, with `escapes`, never
// inside a "%XX") and followed by "~" and the hash of the whole game name; a shorter one as it is.
std::string cutFolderName(std::string out, std::string_view gameName, bool escapes);

// The folder name a game's name had before names were made one to one: each byte that is not kept
// written "_", leading dots and spaces dropped, "game" for a name left empty.
std::string formerFolderName(std::string_view gameName) {
    std::string out;
    for (char c : gameName) out += keptInFolderName(static_cast<unsigned char>(c)) ? c : '_';
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    if (out.empty()) out = "game";
    return cutFolderName(std::move(out), gameName, false);
}

// Copies the regular files and folders of one folder into another, with their permissions and
// times, each synced to the disk; links and other kinds of files are left out. False with the
// reason when a step fails.
bool copyFolderContents(int from, int to, std::string& reason) {
    const int listFd = ::dup(from);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        if (listFd >= 0) ::close(listFd);
        reason = std::strerror(errno);
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) reason = std::strerror(errno), ok = false;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat status {};
        if (::fstatat(from, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            reason = std::strerror(errno), ok = false;
            break;
        }
        if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) continue;
        int in = -1, out = -1;
        if (S_ISDIR(status.st_mode)) {
            if (::mkdirat(to, name, 0700) == 0) {
                in = ::openat(from, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                out = ::openat(to, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            ok = in >= 0 && out >= 0 && copyFolderContents(in, out, reason);
        } else {
            in = ::openat(from, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            out = in < 0 ? -1 : ::openat(to, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            ok = in >= 0 && out >= 0 && copyBytes(in, out);
        }
        if (ok && reason.empty()) {
            const timespec times[2] = {status.st_atim, status.st_mtim};
            ok = ::fchmod(out, status.st_mode & 07777) == 0 && ::futimens(out, times) == 0 && ::fsync(out) == 0;
        }
        if (!ok && reason.empty()) reason = std::strerror(errno != 0 ? errno : EIO);
        if (in >= 0) ::close(in);
        if (out >= 0 && ::close(out) != 0 && ok) reason = std::strerror(errno), ok = false;
    }
    ::closedir(dir);
    return ok;
}

// A game whose folder has no copy yet under its one-to-one name starts from a copy of the folder its
// name had before (which stays where it is: another game's name may have had it too, or have it as
// its own). The copy is made in a new folder beside, which takes the game's folder's name only when
// it is whole.
void carryOverFormerFolder(const std::string& parent, const std::string& name, const std::string& former) {
    if (former == name) return;
    const std::string target = parent + "/" + name;
    const std::string source = parent + "/" + former;
    struct stat status {};
    if (::lstat(target.c_str(), &status) == 0 || errno != ENOENT) return;
    if (::stat(source.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
    std::string copy = parent + "/.carry-over-XXXXXX";
    std::string reason;
    if (::mkdtemp(copy.data()) == nullptr) {
        logLine("The files of " + oneLine(source) + " could not be carried over to " + oneLine(target) + ": " +
                std::strerror(errno));
        return;
    }
    const int from = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int to = ::open(copy.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = from >= 0 && to >= 0;
    if (!ok) reason = std::strerror(errno);
    ok = ok && copyFolderContents(from, to, reason);
    if (ok && (::fchmod(to, status.st_mode & 07777) != 0 || ::fsync(to) != 0)) reason = std::strerror(errno), ok = false;
    if (from >= 0) ::close(from);
    if (to >= 0) ::close(to);
    // The whole copy takes the name, unless another run of the game gave it one in the meantime.
    bool taken = false;
    int renamed = ok ? ::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) : -1;
    // (A file system that cannot refuse to replace takes a plain rename while the name is free.)
    if (ok && renamed != 0 && errno == EINVAL)
        renamed = ::lstat(target.c_str(), &status) == 0 ? (errno = EEXIST, -1) : std::rename(copy.c_str(), target.c_str());
    if (ok && renamed != 0) {
        taken = errno == EEXIST || errno == ENOTEMPTY;
        if (!taken) reason = std::strerror(errno);
        ok = false;
    }
    if (ok) {
        syncFolderOf(target);
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(copy, ignored);
    if (!taken)
        logLine("The files of " + oneLine(source) + " could not be carried over to " + oneLine(target) + ": " + reason);
}

}  // namespace

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

uint64_t nameHash(std::string_view text) {
    uint64_t h = 14695981039346656037ull;
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

std::string cutFolderName(std::string out, std::string_view gameName, bool escapes) {
    if (out.size() <= MAX_FOLDER_NAME) return out;
    constexpr size_t HASH_PART = 17;  // "~" and 16 hexadecimal digits
    size_t keep = MAX_FOLDER_NAME - HASH_PART;
    // Cut before a character's continuation bytes, and before an escape, so the name keeps whole
    // characters and whole escapes.
    while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80) keep--;
    for (size_t back = 1; escapes && back <= 2 && back <= keep; back++)
        if (out[keep - back] == '%') {
            keep -= back;
            break;
        }
    char hash[HASH_PART + 1];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(nameHash(gameName)));
    return out.substr(0, keep) + hash;
}

}  // namespace

std::string gameFolderName(std::string_view gameName) { return cutFolderName(safeFolderName(gameName), gameName, true); }

AppFolders defaultAppFolders(std::string_view gameName, std::string_view dataFilePath) {
    AppFolders folders;
    std::string game = gameFolderName(gameName);
    const std::string data = homeBased("XDG_DATA_HOME", ".local/share");
    const std::string cache = homeBased("XDG_CACHE_HOME", ".cache");
    const std::string former = formerFolderName(gameName);
    if (!data.empty()) {
        folders.documents = data + "/gvdrun/" + game;
        carryOverFormerFolder(data + "/gvdrun", game, former);
    }
    if (!cache.empty()) {
        folders.caches = cache + "/gvdrun/" + game;
        carryOverFormerFolder(cache + "/gvdrun", game, former);
    }
    if (!dataFilePath.empty()) {
        // The folder of the file itself, not of a link to it (a shortcut, a link in another folder):
        // the files beside the data file are where it really lies.
        std::error_code error;
        std::filesystem::path real = std::filesystem::canonical(std::string(dataFilePath), error);
        if (error) real = std::string(dataFilePath);
        std::filesystem::path parent = real.parent_path();
        folders.bundle.push_back(parent.empty() ? std::string(".") : parent.string());
    }
    folders.bundle.push_back(GVD_RESOURCES_DIR);
    return folders;
}

std::optional<std::string> cleanRelativePath(std::string_view path) {
    // The system's calls end a name at a zero byte: such a name would stand for another file.
    if (path.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    if (parts.empty()) return std::nullopt;
    std::string out;
    for (auto part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

std::optional<std::string> joinInside(std::string_view folder, std::string_view relative) {
    // No folder is no place: joined, it would name a file at the root of the file system.
    if (folder.empty()) return std::nullopt;
    auto clean = cleanRelativePath(relative);
    if (!clean) return std::nullopt;
    std::string out(folder);
    if (out.back() != '/') out += '/';
    return out + *clean;
}

bool regularFileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

namespace {

// A folder's names, folded, as they were at a modification time of the folder.
struct FolderListing {
    // The folder listed: another folder put in its place is another listing, whatever its times.
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};  // a folder's time can be set back; its change time cannot
    bool kept = false;  // the times are older than the listing by more than their resolution
    NameFolding fold = nullptr;
    std::unordered_map<std::string, std::vector<std::string>> names;  // by folded name, in byte order
};

// A change to a folder sets its time from a clock that moves in steps of a few milliseconds: a
// listing this much newer than the folder's time saw every change made at that time. A file system
// that keeps whole seconds (or FAT's two) gives a time with no part of a second, and a change made
// later in the same second or two leaves it as it was: there the listing must be newer than the
// time by two seconds.
constexpr int64_t SETTLED_NS = 100'000'000;
constexpr int64_t SETTLED_WHOLE_SECONDS_NS = 2'000'000'000;
// Folders kept at most; past that, all are listed again as needed.
constexpr size_t MAX_LISTINGS = 64;

std::mutex listingsMutex;
std::unordered_map<std::string, FolderListing>& listings() {
    static std::unordered_map<std::string, FolderListing> kept;
    return kept;
}

std::string listingKey(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    return std::string(folder);
}

int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

uint64_t listingsMade = 0;  // under listingsMutex

}  // namespace

bool listingSettled(const timespec& listed, const timespec& modified, const timespec& changed) {
    const timespec& last = nanoseconds(modified) >= nanoseconds(changed) ? modified : changed;
    const int64_t settled = last.tv_nsec == 0 ? SETTLED_WHOLE_SECONDS_NS : SETTLED_NS;
    return nanoseconds(listed) - nanoseconds(last) > settled;
}

FolderListingCounts folderListingCounts() {
    std::lock_guard<std::mutex> lock(listingsMutex);
    FolderListingCounts counts;
    counts.made = listingsMade;
    for (const auto& entry : listings())
        if (entry.second.kept) counts.kept++;
    return counts;
}

std::vector<std::string> namesFoldingTo(const std::string& folder, const std::string& folded, NameFolding fold) {
    const std::string key = listingKey(folder);
    struct stat st {};
    std::lock_guard<std::mutex> lock(listingsMutex);
    auto& kept = listings();
    if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        kept.erase(key);
        return {};
    }
    auto found = kept.find(key);
    if (found == kept.end() || !found->second.kept || found->second.fold != fold || found->second.device != st.st_dev ||
        found->second.inode != st.st_ino || nanoseconds(found->second.modified) != nanoseconds(st.st_mtim) ||
        nanoseconds(found->second.changed) != nanoseconds(st.st_ctim)) {
        FolderListing listing;
        listing.device = st.st_dev;
        listing.inode = st.st_ino;
        listing.modified = st.st_mtim;
        listing.changed = st.st_ctim;
        listing.fold = fold;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::error_code error;
        listingsMade++;
        for (std::filesystem::directory_iterator it(key, error), end; !error && it != end; it.increment(error)) {
            std::string name = it->path().filename().string();
            listing.names[fold(name)].push_back(std::move(name));
        }
        for (auto& entry : listing.names) std::sort(entry.second.begin(), entry.second.end());
        listing.kept = !error && listingSettled(now, st.st_mtim, st.st_ctim);
        if (found == kept.end() && kept.size() >= MAX_LISTINGS) kept.clear();
        found = kept.insert_or_assign(key, std::move(listing)).first;
    }
    auto names = found->second.names.find(folded);
    return names != found->second.names.end() ? names->second : std::vector<std::string>();
}

void forgetFolderNames(std::string_view folder) {
    std::lock_guard<std::mutex> lock(listingsMutex);
    listings().erase(listingKey(folder));
}

}  // namespace platform
