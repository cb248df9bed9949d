/*
 * Serialises sound records into a sound bank and produces the sound bytes that go in them. tone()
 * makes samples, which wav() lays out by hand and flac() and ogg() pass to encoded(); noise()
 * makes bytes that are no sound at all. encoded() runs libsndfile against a growing byte vector
 * through the memory callbacks, which share one Memory object per call. Shortage of memory is
 * noted in that object during the library's calls and thrown only once the library has finished.
 */
#include "SoundWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

// The two optional fields replace only the written length and size; the name and data still go out
// whole, so a record can contradict itself on purpose. The name length counts UTF-16 units, not
// bytes: u"click" gives 5.
void writeSoundRecord(DataWriter& out, const SoundRecord& sound) {
    out.i16(sound.handle);
    out.i16(sound.nameLengthField.value_or(static_cast<int>(sound.name.size())));
    out.text(sound.name);
    out.i32(sound.duration);
    out.i32(sound.sizeField.value_or(static_cast<int32_t>(sound.data.size())));
    out.raw(sound.data);
}

void writeSoundBankBody(DataWriter& out, int handleCount, const std::vector<SoundRecord>& sounds) {
    out.i16(handleCount);
    // This counts the records given and is independent of handleCount, which the caller chooses.
    out.i16(static_cast<int>(sounds.size()));
    for (const SoundRecord& s : sounds) writeSoundRecord(out, s);
}

void writeSoundBank(DataWriter& out, int handleCount, const std::vector<SoundRecord>& sounds) {
    size_t mark = out.beginChunk(0x6668);
    writeSoundBankBody(out, handleCount, sounds);
    out.endChunk(mark);
}

namespace soundfile {

namespace {

// The file libsndfile believes it is writing. position may lie beyond the end of bytes after a
// seek; the read and write callbacks each allow for that.
struct Memory {
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
    bool outOfMemory = false;  // a write found no room: nothing may throw through libsndfile
};

// The room the encoders' own allocations may take: some of them (the Vorbis encoder's among them)
// use what they asked for unchecked, so there must be room for them before they start. Their
// state and buffers take some MiB; a minute of stereo samples, the most the packer makes, fits.
constexpr size_t ENCODER_ROOM = 32 << 20;

sf_count_t memoryLength(void* user) { return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size()); }

// A target before the start returns -1 and leaves the position alone. A target past the end is
// accepted: the vector does not grow until a write happens there, and the gap is then filled with
// zeros by resize().
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? static_cast<sf_count_t>(m->bytes.size()) : 0;
    if (base + offset < 0) return -1;
    m->position = base + offset;
    return m->position;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    auto size = static_cast<sf_count_t>(m->bytes.size());
    if (count <= 0 || m->position >= size) return 0;
    // A read that crosses the end is cut short: with 10 bytes and position 8, asking for 4 gives
    // 2.
    sf_count_t n = std::min(count, size - m->position);
    std::memcpy(out, m->bytes.data() + m->position, static_cast<size_t>(n));
    m->position += n;
    return n;
}

// Overwrites in place where bytes exist and grows the vector only past its end, so an encoder can
// seek back and patch a header without cutting off what follows. With 10 bytes and position 8,
// writing 4 replaces two bytes and leaves 12.
sf_count_t memoryWrite(const void* data, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    if (count <= 0 || m->outOfMemory) return 0;
    auto end = static_cast<size_t>(m->position + count);
    if (end > m->bytes.size()) {
        try {
            m->bytes.resize(end);
        } catch (const std::bad_alloc&) {
            // The flag stays set, so later writes also return 0 and encoded() can tell this
            // failure from others after closing.
            m->outOfMemory = true;
            return 0;
        }
    }
    std::memcpy(m->bytes.data() + m->position, data, static_cast<size_t>(count));
    m->position += count;
    return count;
}

sf_count_t memoryTell(void* user) { return static_cast<Memory*>(user)->position; }

void le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void le32(std::vector<uint8_t>& out, uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

}  // namespace

std::vector<int16_t> tone(double hertz, double seconds, int rate, int channels, double amplitude) {
    auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; f++) {
        double v = amplitude * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(f) / rate);
        // The clamp keeps an amplitude above 1 within 16 bits, flattening the peaks instead of
        // wrapping them. The default amplitude of 0.5 peaks at about 16384.
        auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        for (int c = 0; c < channels; c++) samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = s;
    }
    return samples;
}

std::vector<uint8_t> wav(const std::vector<int16_t>& samples, int channels, int rate, int bits) {
    // Any value of bits other than 8 stores two bytes per sample.
    const uint32_t bytesPerSample = bits == 8 ? 1 : 2;
    const auto dataSize = static_cast<uint32_t>(samples.size() * bytesPerSample);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36. For 400 mono 16-bit samples it is 836, in a file of 844 bytes.
    le32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le32(out, 16);
    le16(out, 1);  // PCM
    le16(out, static_cast<uint32_t>(channels));
    le32(out, static_cast<uint32_t>(rate));
    le32(out, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) * bytesPerSample);
    le16(out, static_cast<uint32_t>(channels) * bytesPerSample);
    le16(out, static_cast<uint32_t>(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    le32(out, dataSize);
    for (int16_t s : samples) {
        // 8-bit WAV is unsigned, so the high byte is shifted up by 128: -32768 becomes 0, 0
        // becomes 128 and 32767 becomes 255.
        if (bits == 8)
            out.push_back(static_cast<uint8_t>((s >> 8) + 128));
        else
            le16(out, static_cast<uint16_t>(s));
    }
    return out;
}

std::vector<uint8_t> encoded(const std::vector<int16_t>& samples, int channels, int rate, int format) {
    // Out of memory is std::bad_alloc here, before libsndfile is called or after it has returned.
    // (Asked of malloc through a volatile pointer, so that the compiler cannot leave the asking out.)
    void* volatile room = std::malloc(ENCODER_ROOM);
    if (room == nullptr) throw std::bad_alloc();
    // Given back at once, because the encoders need this room themselves.
    std::free(room);
    Memory memory;
    SF_VIRTUAL_IO io = {memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (file == nullptr) return {};
    // A frame is one sample per channel; the division drops an incomplete last frame.
    sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    sf_count_t written = sf_writef_short(file, samples.data(), frames);
    // Closing flushes what the encoder still holds through memoryWrite(), so outOfMemory and the
    // bytes are final only after this call.
    sf_close(file);
    // Tested before the frame count, so that a shortage is thrown and not returned as an empty
    // result.
    if (memory.outOfMemory) throw std::bad_alloc();
    if (written != frames) return {};
    return memory.bytes;
}

std::vector<uint8_t> flac(const std::vector<int16_t>& samples, int channels, int rate) {
    return encoded(samples, channels, rate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

std::vector<uint8_t> ogg(const std::vector<int16_t>& samples, int channels, int rate) {
    return encoded(samples, channels, rate, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

std::vector<uint8_t> noise(size_t length, uint32_t seed) {
    std::vector<uint8_t> out(length);
    // A xorshift state of 0 would stay 0 for ever, so seed 0 gives the same bytes as seed 1.
    uint32_t x = seed != 0 ? seed : 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    // Never a header any decoder knows.
    if (length >= 4) std::memcpy(out.data(), "NOPE", 4);
    return out;
}

}  // namespace soundfile
