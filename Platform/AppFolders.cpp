#include "AppFolders.h"

#include <cstdlib>
#include <filesystem>

#ifndef GVD_RESOURCES_DIR
#define GVD_RESOURCES_DIR "Resources"
#endif

namespace platform {

namespace {

std::string homeBased(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    std::string base = (home != nullptr && home[0] != 0) ? home : "/tmp";
    return base + "/" + fallback;
}

std::string safeFolderName(std::string_view name) {
    std::string out;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        bool keep = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' ||
                    c == '_' || c == '.' || c == ' ' || u >= 0x80;
        out += keep ? c : '_';
    }
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    if (out.empty()) out = "game";
    return out;
}

}  // namespace

AppFolders defaultAppFolders(std::string_view gameName, std::string_view dataFilePath) {
    AppFolders folders;
    std::string game = safeFolderName(gameName);
    folders.documents = homeBased("XDG_DATA_HOME", ".local/share") + "/gvdrun/" + game;
    folders.caches = homeBased("XDG_CACHE_HOME", ".cache") + "/gvdrun/" + game;
    if (!dataFilePath.empty()) {
        std::filesystem::path parent = std::filesystem::path(std::string(dataFilePath)).parent_path();
        folders.bundle.push_back(parent.empty() ? std::string(".") : parent.string());
    }
    folders.bundle.push_back(GVD_RESOURCES_DIR);
    return folders;
}

std::optional<std::string> cleanRelativePath(std::string_view path) {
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

}  // namespace platform
