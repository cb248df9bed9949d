// The folders a game reads and writes: its bundle (the data file's folder, then the engine's
// Resources), and its Documents and Caches folders under the XDG data and cache folders, one folder
// per game. Paths that come from a game are cleaned before they are joined to a folder, so they stay
// inside it.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct AppFolders {
    std::string documents;
    std::string caches;
    std::vector<std::string> bundle;  // searched in order
};

// The folders of a game: Documents in $XDG_DATA_HOME (else ~/.local/share), Caches in
// $XDG_CACHE_HOME (else ~/.cache), each under "gvdrun/<game>"; the bundle is the data file's folder
// (when there is a path) followed by the engine's Resources folder. The game name is reduced to a
// single safe folder name; one longer than a folder name can be is cut at a whole character and
// followed by "~" and the hash of the whole game name. A game whose folder does not exist yet, and
// whose name had another folder name before names were one to one (a byte that is not kept was
// "_", leading dots and spaces were dropped), starts from a copy of that folder's files and folders
// when it exists; the former folder stays.
AppFolders defaultAppFolders(std::string_view gameName, std::string_view dataFilePath);
// The folder name of a game, as above.
std::string gameFolderName(std::string_view gameName);

// A relative path made safe to join inside a folder: backslashes are not touched (callers have
// turned them into slashes), leading slashes are dropped, "." parts and empty parts are removed and a
// ".." part takes back the part before it. Answers nothing when ".." would climb above the folder,
// when nothing is left, or when the path holds a zero byte.
std::optional<std::string> cleanRelativePath(std::string_view path);

// The folder joined with a cleaned relative path; nothing when the path cannot be cleaned or the
// folder is empty (an application whose folders were never set has none).
std::optional<std::string> joinInside(std::string_view folder, std::string_view relative);

// True when a regular file exists at the path.
bool regularFileExists(const std::string& path);

// How a name is folded so that names equal without regard to case fold alike.
using NameFolding = std::string (*)(std::string_view name);
// The names in the folder that fold to `folded`, in byte order; none when the folder cannot be
// read. The folder's names are listed once and kept, folded, until the engine writes in the
// folder (forgetFolderNames), the folder's modification or change time moves, or another folder
// takes its place. A listing taken within the times' resolution of the folder's last change is not
// kept (listingSettled): a change in that same step could leave the times as they were.
std::vector<std::string> namesFoldingTo(const std::string& folder, const std::string& folded, NameFolding fold);
// Drops the names kept of the folder: the engine has written or removed a file there.
void forgetFolderNames(std::string_view folder);
// Whether a listing made at `listed` of a folder of these times saw every change that leaves them
// as they are: newer than the later of them by more than their resolution (100 ms, or 2 s for a
// time with no part of a second, as file systems of whole seconds and FAT's two keep).
bool listingSettled(const timespec& listed, const timespec& modified, const timespec& changed);
// The folders listed since the program started, and the listings kept now.
struct FolderListingCounts {
    uint64_t made = 0;
    size_t kept = 0;
};
FolderListingCounts folderListingCounts();

// The text with its line ends written "\n" and "\r", so that a name holding one keeps a log or
// error line one line.
std::string oneLine(std::string_view text);

// A 64-bit hash of the bytes (FNV-1a), for names too long to be used whole.
uint64_t nameHash(std::string_view text);

}  // namespace platform
