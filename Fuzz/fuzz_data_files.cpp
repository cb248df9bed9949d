// The data extensions' readers of outside data. The first byte chooses:
//   even: the rest is an array file, loaded into a number array and a text array; a file taken is
//         written again and reads back the same;
//   odd:  the rest is a text and a pattern (split at the first 0xFF byte, 8-bit characters), searched
//         and matched with and without wildcards: answers stay inside the text, in bounded time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Data/CRunJxArray.h"
#include "Data/CRunparser.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

int32_t at(std::span<const uint8_t> bytes, size_t offset) {
    if (bytes.size() < offset + 4) return 0;
    return static_cast<int32_t>(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                                uint32_t(bytes[offset + 3]) << 24);
}

void arrayFile(std::span<const uint8_t> bytes) {
    // Arrays up to the engine's limit (2^24 cells) are taken whatever the file's length; the target
    // keeps to smaller ones, so that a run stays quick.
    int64_t cells = 1;
    for (size_t offset : {14, 18, 22})
        if ((cells *= std::max<int64_t>(1, at(bytes, offset))) > 65536) return;
    for (int32_t flags : {JxArrayData::FLAG_NUMBERS, JxArrayData::FLAG_TEXTS | JxArrayData::FLAG_GLOBAL}) {
        JxArrayData array;
        array.initWithFlags(flags, 2, 1, 1);
        if (!jxarrayfile::decode(bytes, array)) {
            check(array.lDimensionX == 2 && array.lFlags == flags);
            continue;
        }
        check((array.lFlags & JxArrayData::FLAG_GLOBAL) == 0);
        std::vector<uint8_t> again = jxarrayfile::encode(array);
        JxArrayData back;
        check(jxarrayfile::decode(again, back));
        check(back.lDimensionX == array.lDimensionX && back.lDimensionY == array.lDimensionY &&
              back.lDimensionZ == array.lDimensionZ && back.lFlags == array.lFlags);
        check(jxarrayfile::encode(back) == again);
    }
}

void search(std::span<const uint8_t> bytes) {
    size_t split = 0;
    while (split < bytes.size() && bytes[split] != 0xFF) split++;
    std::u16string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(split));
    std::u16string pattern;
    if (split < bytes.size()) pattern.assign(bytes.begin() + static_cast<std::ptrdiff_t>(split) + 1, bytes.end());
    // Both bounded, so that each input stays quick under the sanitizers.
    if (text.size() > 256 || pattern.size() > 24) return;
    for (bool wildcards : {false, true}) {
        int32_t previous = -1;
        for (int32_t k = 0; k < 4; k++) {
            int32_t at = parsersearch::indexOf(text, pattern, k, wildcards);
            check(at >= -1 && at < static_cast<int32_t>(text.size()));
            if (at < 0) break;
            check(at > previous);
            previous = at;
        }
        bool whole = parsersearch::matches(text, pattern, wildcards);
        if (!wildcards) check(whole == (text == pattern));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 20)) return 0;
    std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0)
        arrayFile(rest);
    else
        search(rest);
    return 0;
}
