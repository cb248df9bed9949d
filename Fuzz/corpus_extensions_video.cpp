// Seeds of the video player object for the extension fuzz target: its block in both encodings, whole,
// short and empty, with a name that is found nowhere, an address and none; its conditions, every
// action with and without a player, and its expressions.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Corpora.h"
#include "ExtVideoBlocks.h"
#include "ExtensionSeeds.h"
#include "VideoClipWriter.h"

namespace corpus_extensions_video {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::letters;

Record videoAct(uint8_t n, std::vector<Param> params) { return {false, false, n, std::move(params)}; }
Record videoCnd(uint8_t n, bool negated = false) { return {true, negated, n, {}}; }
Param videoOwn(uint8_t n) { return {22, {0, 3, n, 0, 0}}; }

Seeds videoSeeds() {
    Seeds seeds;
    struct Block {
        int32_t flags;
        int16_t controls, scaling;
        std::u16string url;
        size_t keep;  // bytes of the block kept; 0 for all
    } blocks[] = {
        {0x1, 1, 1, u"missing.mkv", 0},
        {0x7, 2, 2, u"http://", 0},
        {0x4, 9, -3, u"", 0},
        {0x5, 0, 3, u"a.b", 13},
    };
    for (bool unicode : {false, true})
        for (const Block& b : blocks) {
            gvdwriter::VideoBlock v;
            v.width = 64;
            v.height = 48;
            v.flags = b.flags;
            v.controls = b.controls;
            v.scaling = b.scaling;
            v.url = b.url;
            Input in = extfuzz::ofKind("iOSVideo");
            in.flags = extfuzz::SURROUNDINGS | extfuzz::VIEW | (unicode ? extfuzz::UNICODE : 0);
            in.block = v.bytes(unicode);
            if (b.keep != 0 && b.keep < in.block.size()) in.block.resize(b.keep);
            for (uint8_t n = 0; n <= 4; n++) in.records.push_back(videoCnd(n, n == 1));
            in.records.push_back(videoAct(1, {integer(100)}));
            in.records.push_back(videoAct(2, {integer(-1)}));
            in.records.push_back(videoAct(3, {integer(1)}));
            in.records.push_back(videoAct(0, {letters(3)}));
            for (uint8_t n = 4; n <= 11; n++) in.records.push_back(videoAct(n, {integer(static_cast<int8_t>(n * 10))}));
            for (uint8_t n = 0; n <= 4; n++) in.records.push_back(videoAct(7, {videoOwn(n)}));
            seeds.push_back(extfuzz::encode(in));
        }
    Input empty = extfuzz::ofKind("iOSVideo");
    seeds.push_back(extfuzz::encode(empty));
    return seeds;
}

extfuzz::SeedEntry videoEntry("iOSVideo", videoSeeds);

}  // namespace corpus_extensions_video

namespace corpus_extensions_video {

// Clips for fuzz_video: the operations byte, then the file; tiny, with and without sound.
std::vector<uint8_t> clipSeed(uint8_t ops, gvdwriter::VideoClip clip) {
    char pattern[] = "/tmp/gvd-video-seed-XXXXXX";
    const char* folder = mkdtemp(pattern);
    std::vector<uint8_t> seed = {ops};
    if (folder == nullptr) return seed;
    const std::string path = std::string(folder) + "/seed.mkv";
    if (clip.write(path)) {
        std::ifstream in(path, std::ios::binary);
        seed.insert(seed.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return seed;
}

CorpusRegistration videoClips("fuzz_video", [] {
    gvdwriter::VideoClip small;
    small.width = 16;
    small.height = 16;
    small.seconds = 0.3;
    small.rate = 8000;
    small.keyInterval = 4;
    gvdwriter::VideoClip silent = small;
    silent.sound = false;
    silent.colours = {0x00FF00, 0xFFFFFF, 0x000000};
    return Seeds{clipSeed(0x01, small), clipSeed(0x1B, small), clipSeed(0x67, silent), clipSeed(0xA5, silent), {0x01}};
});

}  // namespace corpus_extensions_video
