// Any bytes as a sound bank chunk: indexed, every sound loaded with flags that choose each player,
// played, steered and mixed on a loopback device, then released. No crash, no read outside the
// bytes, no hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "AudioDevice.h"
#include "CALPlayer.h"
#include "CFile.h"
#include "CSoundBank.h"
#include "CSoundPlayer.h"

namespace {
CALPlayer& player() {
    // One loopback device for the whole run: it mixes only when asked.
    static std::unique_ptr<CALPlayer> al = [] {
        platform::AudioDevice::setOpener([] { return platform::AudioDevice::openLoopback(22050, 2); });
        return CALPlayer::init();
    }();
    return *al;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    CALPlayer& al = player();
    auto file = CFile::initWithBytes(data, static_cast<int32_t>(size));
    auto bank = CSoundBank::initWithApp(file.get());
    auto samples = CSoundPlayer::initWithBank(bank.get());
    bank->soundPlayer = samples.get();
    bank->ALPlayer = &al;
    bank->preLoad(static_cast<int64_t>(size));
    for (int h = -1; h < 9; h++) {
        bank->setToLoad(static_cast<int16_t>(h));
        bank->setFlags(static_cast<int16_t>(h), static_cast<int16_t>((h & 3) << 2));
    }
    bank->load();
    for (int h = 0; h < 8; h++) samples->play(static_cast<int16_t>(h), h % 3, h % 2 == 0 ? -1 : h, h == 5);
    samples->setVolumeChannel(1, 40);
    samples->setFreqSample(2, 84000);
    samples->setPositionChannel(0, 250);
    samples->pause(false);
    samples->resume(false);
    std::vector<int16_t> mix(2 * 512);
    for (int tick = 0; tick < 3; tick++) {
        if (platform::AudioDevice* device = al.getDevice()) {
            device->update();
            device->render(mix.data(), 512);
        }
        samples->checkPlaying();
    }
    samples->keepCurrentSounds();
    bank->load();
    bank->cleanMemory();
    samples->stopAllSounds();
    bank.reset();
    return 0;
}
