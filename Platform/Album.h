// The photo album of a game: the folder "Album" inside its Documents folder, one PNG file per
// picture, named photo-0001.png, photo-0002.png and so on. A picture saved there is always a new
// file, written whole or not at all; an existing photo is never replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The album folder of a Documents folder.
std::string albumFolder(const std::string& documents);

// The album's file name for a number: "photo-" and at least four digits, then ".png".
std::string albumPhotoName(uint32_t number);

// Saves RGBA pixels (rows from the top) as an opaque PNG, the next photo of the album after the
// highest number there, its folder made when missing. Answers the new file's path, empty when
// nothing was written.
std::string saveToAlbum(const std::string& documents, int width, int height, const std::vector<uint8_t>& rgba);

// The album's photos, by number.
std::vector<std::string> albumPhotos(const std::string& documents);

}  // namespace platform
