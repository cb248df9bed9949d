// Any bytes as a sound file held in memory: decoded whole, and read in pieces from seeks as the
// streaming player reads it. No crash, no read outside the bytes, no hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Log.h"
#include "SoundDecoder.h"

// Lines the decoding logs are dropped. Linking the log also brings the leak checker's list of what
// system libraries leave behind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    platform::DecodedSound whole;
    platform::decodeSound(data, size, whole);
    auto reader = platform::SoundReader::open(data, size);
    if (!reader || reader->channels() > 8) return 0;
    std::vector<int16_t> block(static_cast<size_t>(reader->channels()) * 1024);
    for (int64_t at : {int64_t{0}, int64_t{1000}, int64_t{37}, int64_t{1} << 40}) {
        reader->seek(at);
        for (int i = 0; i < 4 && reader->read(block.data(), 1024) > 0; i++) {
        }
    }
    return 0;
}
