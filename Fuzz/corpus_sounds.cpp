/*
 * Encodes short tones in several formats, plus some noise, and uses them twice: raw for the
 * decoder target, and wrapped as records of a sound bank for the bank target. The banks are
 * written with the unicode flag off and on.
 */
#include <sndfile.h>

#include "Corpora.h"
#include "SoundWriter.h"

namespace corpus_sounds {
Seeds soundFiles() {
    std::vector<int16_t> mono = soundfile::tone(440, 0.05, 8000, 1), stereo = soundfile::tone(300, 0.05, 11025, 2);
    return {soundfile::wav(mono, 1, 8000, 8), soundfile::wav(stereo, 2, 11025, 16), soundfile::flac(mono, 1, 8000),
            soundfile::ogg(stereo, 2, 11025), soundfile::encoded(mono, 1, 8000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16),
            soundfile::wav(soundfile::tone(200, 0.02, 8000, 6), 6, 8000), soundfile::noise(300)};
}

Seeds soundBanks() {
    Seeds seeds;
    Seeds files = soundFiles();
    for (bool unicode : {false, true}) {
        DataWriter d(unicode);
        std::vector<SoundRecord> records;
        for (size_t i = 0; i < files.size(); i++) {
            SoundRecord r;
            r.handle = static_cast<int>(i);
            r.name = u"s";
            // Index 3 is the Ogg file, so this depends on the order in soundFiles; reordering that
            // list gives the long duration to another format.
            r.duration = i == 3 ? 20000 : 50;
            r.data = files[i];
            records.push_back(r);
        }
        writeSoundBankBody(d, 8, records);
        seeds.push_back(d.bytes);
    }
    return seeds;
}

CorpusRegistration banks("fuzz_sounds", soundBanks);
CorpusRegistration decoder("fuzz_sound_decoder", soundFiles);
}  // namespace corpus_sounds
