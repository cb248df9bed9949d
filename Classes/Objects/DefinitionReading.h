// Shared steps of the definition readers: moving to a block given by its offset, and refusing
// damaged data with one log line.
#pragma once

#include <cstdint>
#include <string_view>

#include "CFile.h"
#include "Log.h"

namespace definition {

// Logs "Damaged object definition: <what>" and answers false.
inline bool refuse(std::string_view what) {
    platform::logFormat("Damaged object definition: %@", what);
    return false;
}

// Answers whether the reader has not failed; logs the refusal of `what` otherwise.
inline bool check(CFile& file, std::string_view what) { return !file.failed() || refuse(what); }

// Moves to start + offset. A negative offset, or a position outside the data, is refused.
inline bool seekToBlock(CFile& file, int32_t start, int64_t offset, std::string_view what) {
    if (offset < 0) return refuse(what);
    file.seek(static_cast<int64_t>(start) + offset);
    return check(file, what);
}

}  // namespace definition
