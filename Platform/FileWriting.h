// Files the engine writes are written whole or not at all: the bytes go to a temporary file beside
// the target, which then takes the target's name.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Writes the bytes to the path, making its missing folders. False, with the system's reason in
// error, when any step fails; the file that was there before is then left as it was.
bool writeFileWhole(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace platform
