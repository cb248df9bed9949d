// A picture decoded in a child whose data may grow only so much past what it holds, so that
// pixels made for a false claim show as a failed allocation rather than as memory taken.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <new>
#include <span>
#include <string>

#include "JpegImage.h"
#include "Support/ChildProcess.h"

namespace limiteddecode {

// Whether a lowered data limit holds the decoding to it: not under the address sanitizer, whose
// own memory does not keep to it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LIMITS_HOLD = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LIMITS_HOLD = false;
#else
constexpr bool LIMITS_HOLD = true;
#endif
#else
constexpr bool LIMITS_HOLD = true;
#endif

// The data the process holds (its private memory), in bytes; 0 when it cannot tell.
inline size_t heldData() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0) return static_cast<size_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

enum Outcome { DECODED = 0, NO_LIMIT = 2, REFUSED = 3, OUT_OF_MEMORY = 4, NO_CHILD = -1 };

// What decodePicture did with the bytes, allowed `room` bytes more than the child holds.
inline int decodeWithin(std::span<const uint8_t> bytes, size_t room) {
    return runInChild([&] {
        const size_t held = heldData();
        if (held == 0) return int{NO_LIMIT};
        const rlimit limit{held + room, held + room};
        if (setrlimit(RLIMIT_DATA, &limit) != 0) return int{NO_LIMIT};
        try {
            return platform::decodePicture(bytes) ? int{DECODED} : int{REFUSED};
        } catch (const std::bad_alloc&) {
            return int{OUT_OF_MEMORY};
        }
    });
}

}  // namespace limiteddecode
