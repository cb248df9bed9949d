// Sound records and the sound bank chunk (0x6668) of application data files, and the sound files
// they carry, made in memory: PCM WAV written by hand, other formats through libsndfile's encoders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataWriter.h"

struct SoundRecord {
    int handle = 0;
    std::u16string name;
    int32_t duration = 0;  // milliseconds
    std::vector<uint8_t> data;
    std::optional<int> nameLengthField;   // the name length as written, when it must differ
    std::optional<int32_t> sizeField;     // the data size as written, when it must differ
};

// One record: handle, name length, name, duration, data size, data.
void writeSoundRecord(DataWriter& out, const SoundRecord& sound);
// The body of the sound bank chunk: handle count, record count, the records.
void writeSoundBankBody(DataWriter& out, int handleCount, const std::vector<SoundRecord>& sounds);
// The whole chunk 0x6668.
void writeSoundBank(DataWriter& out, int handleCount, const std::vector<SoundRecord>& sounds);

namespace soundfile {

// Interleaved 16-bit samples of a sine tone, the same on every channel.
std::vector<int16_t> tone(double hertz, double seconds, int rate, int channels, double amplitude = 0.5);
// A PCM WAV file of 8 (unsigned) or 16 bits per sample.
std::vector<uint8_t> wav(const std::vector<int16_t>& samples, int channels, int rate, int bits = 16);
// A file in a libsndfile major format (SF_FORMAT_FLAC, SF_FORMAT_OGG, SF_FORMAT_WAV, ...) and
// subtype (SF_FORMAT_PCM_16, SF_FORMAT_VORBIS, ...); empty when libsndfile cannot write it, and
// std::bad_alloc when there is no room for it.
std::vector<uint8_t> encoded(const std::vector<int16_t>& samples, int channels, int rate, int format);
std::vector<uint8_t> flac(const std::vector<int16_t>& samples, int channels, int rate);
std::vector<uint8_t> ogg(const std::vector<int16_t>& samples, int channels, int rate);
// Bytes that no decoder reads as a sound file.
std::vector<uint8_t> noise(size_t length, uint32_t seed = 1);

}  // namespace soundfile
