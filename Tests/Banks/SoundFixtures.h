// Games with sounds written in memory, and the audio devices the sound tests play on: OpenAL Soft's
// null back end by default, a loopback device where the mix must follow the test's own clock, or
// none at all.
#pragma once

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Application/AppFixtures.h"
#include "AudioDevice.h"
#include "CALPlayer.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CSound.h"
#include "CSoundBank.h"
#include "CSoundPlayer.h"
#include "EventWriter.h"
#include "SoundWriter.h"

constexpr int kRate = 22050;

// A mono 16-bit WAV tone of the given length.
inline std::vector<uint8_t> toneWav(double seconds, double hertz = 440, int rate = kRate, int channels = 1) {
    return soundfile::wav(soundfile::tone(hertz, seconds, rate, channels), channels, rate);
}

struct MarkedSound {
    int handle;
    int flags = 0;
};

// The event program of a frame that names the sounds: one play action per sound.
inline std::vector<uint8_t> soundEvents(const std::vector<MarkedSound>& marks) {
    EventProgramWriter w;
    std::vector<EventRecord> actions;
    for (const MarkedSound& m : marks) actions.push_back(action(-2, 0, -1, {eventparam::sound(m.handle, m.flags)}));
    if (actions.empty()) actions.push_back(action(-1, 0));
    w.event({condition(-1, -1)}, actions);
    return w.body();
}

// An application whose sound bank holds the records and whose frames name the sounds given for each;
// several sounds may play at once (header flag 0x400).
inline AppDescription soundGame(const std::vector<SoundRecord>& records, const std::vector<std::vector<MarkedSound>>& frames,
                                int handleCount = -1) {
    AppDescription d = plainApplication(static_cast<int>(frames.size()));
    d.header.flags |= 0x400;
    int handles = 0;
    for (const SoundRecord& r : records) handles = std::max(handles, r.handle + 1);
    DataWriter bank(d.unicode);
    writeSoundBankBody(bank, handleCount >= 0 ? handleCount : handles, records);
    d.soundBank = bank.bytes;
    for (size_t i = 0; i < frames.size(); i++) d.frames[i].events = soundEvents(frames[i]);
    return d;
}

inline SoundRecord soundRecord(int handle, std::vector<uint8_t> data, int32_t duration = 100,
                               std::u16string name = u"") {
    SoundRecord r;
    r.handle = handle;
    r.name = name.empty() ? u"sound" + std::u16string(1, static_cast<char16_t>(u'0' + handle % 10)) : name;
    r.duration = duration;
    r.data = std::move(data);
    return r;
}

// The application started, its first frame loaded and run once.
inline std::unique_ptr<CRunApp> startedGame(const AppDescription& d) {
    auto app = loadedApp(d);
    if (!app) return nullptr;
    app->startApplication();
    if (!app->playApplication(false)) return nullptr;
    return app;
}

// One tick that ends the running frame with the quit code (1: the next frame) and starts the next.
inline bool nextFrame(CRunApp& app, int16_t code = 1) {
    app.run->rhQuit = code;
    return app.playApplication(false);
}

// While it lives, the applications made open a loopback device (or none), mixed only when the test
// renders it.
class TestAudio {
public:
    enum Kind { Loopback, NoDevice };
    explicit TestAudio(Kind kind = Loopback, int rate = 44100, int channels = 2) : channels_(channels) {
        previous_ = platform::AudioDevice::setOpener([this, kind, rate, channels]() -> std::unique_ptr<platform::AudioDevice> {
            if (kind == NoDevice) return nullptr;
            auto d = platform::AudioDevice::openLoopback(rate, channels);
            device = d.get();
            return d;
        });
    }
    ~TestAudio() { platform::AudioDevice::setOpener(std::move(previous_)); }
    TestAudio(const TestAudio&) = delete;
    TestAudio& operator=(const TestAudio&) = delete;

    // Mixes the next frames, refilling the device's streams and queues first unless told not to
    // (where the run view's tick refills them).
    std::vector<int16_t> render(int frames, bool refill = true) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * static_cast<size_t>(channels_));
        if (device != nullptr) {
            if (refill) device->update();
            device->render(out.data(), frames);
        }
        return out;
    }

    platform::AudioDevice* device = nullptr;

private:
    int channels_;
    platform::AudioDevice::Opener previous_;
};

// The root-mean-square level of the samples.
inline double rms(const std::vector<int16_t>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// A source's gain and state, read back from OpenAL.
inline float sourceGain(CALPlayer& player, int slot) {
    float gain = -1;
    if (player.bind() && player.pSources[slot] != 0) alGetSourcef(player.pSources[slot], AL_GAIN, &gain);
    return gain;
}

inline ALint sourceState(CALPlayer& player, int slot) {
    ALint state = 0;
    if (player.bind() && player.pSources[slot] != 0) alGetSourcei(player.pSources[slot], AL_SOURCE_STATE, &state);
    return state;
}
