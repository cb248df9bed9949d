// Decoding a 10-second 44.1 kHz stereo WAV held in memory, against the limit: libsndfile reading the
// same bytes alone into a block sized from the header. And 32 channels restarted every tick: the
// time of one play.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>

#include "AppWriter.h"
#include "CFile.h"
#include "CRunApp.h"
#include "CSoundBank.h"
#include "CSoundPlayer.h"
#include "EventWriter.h"
#include "FFmpegSound.h"
#include "SoundDecoder.h"
#include "SoundWriter.h"

namespace bench_sounds {

// The benchmarks here time WAV decoding by decodeSound and by libsndfile alone, the restart of 32
// channels through CSoundPlayer, and a seek with a short read late in an AAC track. The two WAV
// benchmarks share the bytes built here on the first call, and both count the size of the WAV, so
// their rates compare directly. Building the test sounds and the application stays outside the
// timed loops.
const std::vector<uint8_t>& tenSeconds() {
    static std::vector<uint8_t> wav = soundfile::wav(soundfile::tone(440, 10.0, 44100, 2), 2, 44100);
    return wav;
}

void BM_DecodeSound10sWav(benchmark::State& state) {
    const auto& wav = tenSeconds();
    for (auto _ : state) {
        platform::DecodedSound d;
        if (!platform::decodeSound(wav.data(), wav.size(), d)) state.SkipWithError("no sound");
        benchmark::DoNotOptimize(d.samples());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wav.size()));
}
BENCHMARK(BM_DecodeSound10sWav)->Unit(benchmark::kMillisecond);

// A read cursor over memory it does not own; at is the byte offset that the callbacks below move.
struct Bytes {
    const uint8_t* data;
    sf_count_t size, at;
};

void BM_DecodeSound10sWavLibsndfileAlone(benchmark::State& state) {
    const auto& wav = tenSeconds();
    // The callbacks capture nothing, so they convert to C function pointers; their state arrives
    // through the user pointer, which lets one table serve every iteration.
    SF_VIRTUAL_IO io = {
        [](void* u) { return static_cast<Bytes*>(u)->size; },
        [](sf_count_t o, int w, void* u) {
            auto* b = static_cast<Bytes*>(u);
            // SEEK_SET falls to the last case with base 0. With 100 bytes, SEEK_END and o = -4
            // give 96.
            b->at = (w == SEEK_CUR ? b->at : w == SEEK_END ? b->size : 0) + o;
            return b->at;
        },
        [](void* out, sf_count_t n, void* u) {
            auto* b = static_cast<Bytes*>(u);
            // Cuts the request to what is left, and to 0 once at has passed the end: with 100
            // bytes, at 90 and n 16, 10 are copied.
            sf_count_t k = std::max<sf_count_t>(0, std::min(n, b->size - b->at));
            std::memcpy(out, b->data + b->at, static_cast<size_t>(k));
            b->at += k;
            return k;
        },
        [](const void*, sf_count_t, void*) { return sf_count_t{0}; },
        [](void* u) { return static_cast<Bytes*>(u)->at; }};
    for (auto _ : state) {
        Bytes b{wav.data(), static_cast<sf_count_t>(wav.size()), 0};
        SF_INFO info{};
        SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &b);
        // Must follow the open, which fills info: 441,000 frames of 2 channels make 882,000
        // samples. Plain new leaves them uninitialised, so no time goes into zeroing.
        std::unique_ptr<int16_t[]> samples(new int16_t[static_cast<size_t>(info.frames * info.channels)]);
        benchmark::DoNotOptimize(sf_readf_short(f, samples.get(), info.frames));
        sf_close(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wav.size()));
}
BENCHMARK(BM_DecodeSound10sWavLibsndfileAlone)->Unit(benchmark::kMillisecond);

// A frame that loads 32 short sounds, on OpenAL Soft's null back end; every iteration is one tick:
// each channel restarts its sound, then the tick's poll.
void BM_RestartThirtyTwoChannels(benchmark::State& state) {
    AppDescription d = plainApplication(1);
    d.header.flags |= 0x400;
    std::vector<SoundRecord> records;
    std::vector<EventRecord> actions;
    std::vector<uint8_t> click = soundfile::wav(soundfile::tone(1000, 0.5, 22050, 1), 1, 22050);
    for (int h = 0; h < 32; h++) {
        records.push_back({h, u"s", 500, click, {}, {}});
        actions.push_back(action(-2, 0, -1, {eventparam::sound(h, 0)}));
    }
    DataWriter bank;
    writeSoundBankBody(bank, 32, records);
    d.soundBank = bank.bytes;
    EventProgramWriter events;
    events.event({condition(-1, -1)}, actions);
    d.frames[0].events = events.body();
    auto bytes = writeApplication(d);
    auto app = CRunApp::initWithFile(CFile::initWithData(ByteBuffer::copyOf(bytes.data(), bytes.size())));
    app->folders.documents = "/nonexistent-gvd-bench";
    // The tests run in order, so the bank is looked at only after the earlier steps succeed; the
    // loop below needs all 32 sounds.
    if (!app->load() || !app->startApplication() || !app->playApplication(false) || app->soundBank->nSounds != 32) {
        state.SkipWithError("the sounds did not load");
        return;
    }
    CSoundPlayer& player = *app->soundPlayer;
    for (auto _ : state) {
        // c is both sound and channel. Each sound lasts half a second, so in a short tick it is
        // still playing when it is played again.
        for (int c = 0; c < 32; c++) player.play(static_cast<int16_t>(c), 1, c, false);
        player.checkPlaying();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 32);
    state.counters["us_per_play"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 32, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    app->endApplication();
}
BENCHMARK(BM_RestartThirtyTwoChannels)->Unit(benchmark::kMicrosecond);

// A 10-minute AAC track (made by ffmpeg) whose position is set late in it each tick, as a game
// moving a streamed sound's position does: the time of one seek and the read that follows it.
void BM_SeekLateInTenMinuteAac(benchmark::State& state) {
    // Encoded once per process, as the library may call this function several times; an empty
    // result, left when the encoding fails, is kept as well.
    static const std::vector<uint8_t> m4a = [] {
        // The process id keeps two runs at once from writing the same file.
        const std::string file = "/tmp/gvd-bench-aac-" + std::to_string(::getpid()) + ".m4a";
        std::vector<uint8_t> bytes;
        const std::string make = "ffmpeg -nostdin -y -f lavfi -i sine=f=440:r=44100:d=600 -ac 2 -c:a aac '" + file +
                                 "' >/dev/null 2>&1";
        if (std::system(make.c_str()) == 0) {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ::unlink(file.c_str());
        return bytes;
    }();
    if (m4a.empty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    std::string why;
    auto sound = platform::FFmpegSound::open(m4a.data(), m4a.size(), why);
    if (!sound) {
        state.SkipWithError(why.c_str());
        return;
    }
    // 735 stereo frames are one sixtieth of a second at 44,100 Hz.
    std::vector<int16_t> out(735 * 2);
    // Positions are in frames: 590 s is frame 26,019,000 of a 600 s track.
    int64_t at = int64_t{590} * 44100;
    for (auto _ : state) {
        if (!sound->seek(at) || sound->read(out.data(), 735) != 735) state.SkipWithError("no seek");
        at += 735;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SeekLateInTenMinuteAac)->Unit(benchmark::kMillisecond);

}  // namespace bench_sounds
