// The sample player: 32 channels that the sound actions, conditions and expressions drive. It plays
// sounds of its application's bank by handle on a chosen or a free channel, stops, pauses and resumes
// them by sound, by channel or all, and keeps volumes per channel and overall, frequencies, positions,
// channel locks and uninterruptible sounds. Channel n plays on the OpenAL slot n.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CSound;
class CSoundBank;

class CSoundPlayer {
public:
    static constexpr int32_t NCHANNELS = 32;
    static constexpr int32_t DEFAULT_FREQUENCY = 42000;

    // The root application's player on its bank (a plain reference), and a sub-application's.
    static std::unique_ptr<CSoundPlayer> initWithBank(CSoundBank* bank);
    static std::unique_ptr<CSoundPlayer> initWithBank(CSoundBank* bank, CSoundPlayer* parent);

    // Playing and stopping.
    void play(int16_t handle, int32_t loops, int32_t channel, bool prio);
    void stopAllSounds();
    void stopSample(int16_t handle);
    void stopChannel(int32_t channel);
    // The sound's end: every channel holding it is freed, without stopping it.
    void removeSound(CSound* sound);
    void setOnOff(bool on);
    bool getOnOff() const { return bOn; }
    void setMultipleSounds(bool multiple) { bMultipleSounds = multiple; }
    void reset();
    void lockChannel(int32_t channel);
    void unLockChannel(int32_t channel);
    void keepCurrentSounds();
    void checkPlaying();

    // By sound: every channel whose sound has the handle.
    void pauseSample(int16_t handle);
    void resumeSample(int16_t handle);
    void setPositionSample(int16_t handle, int32_t position);
    void setVolumeSample(int16_t handle, int32_t volume);
    void setFreqSample(int16_t handle, int32_t frequency);
    bool isSamplePlaying(int16_t handle) const;
    bool isSamplePaused(int16_t handle) const;
    int32_t getPositionSample(int16_t handle) const;
    bool isSoundPlaying() const;

    // By channel, 0 to 31; other channels are ignored or answer 0 or false.
    void pauseChannel(int32_t channel);
    void resumeChannel(int32_t channel);
    void setPositionChannel(int32_t channel, int32_t position);
    int32_t getPositionChannel(int32_t channel) const;
    void setVolumeChannel(int32_t channel, int32_t volume);
    void setFreqChannel(int32_t channel, int32_t frequency);
    int32_t getVolumeChannel(int32_t channel) const;
    int32_t getDurationChannel(int32_t channel) const;
    bool isChannelPlaying(int32_t channel) const;
    bool isChannelPaused(int32_t channel) const;

    // By name and overall.
    int32_t getChannel(std::u16string_view name) const;
    int32_t getSamplePosition(std::u16string_view name) const;
    int32_t getSampleVolume(std::u16string_view name) const;
    int32_t getSampleDuration(std::u16string_view name) const;
    void setMainVolume(int32_t volume);
    int32_t getMainVolume() const { return mainVolume; }
    void pause(bool gamePause);
    void resume(bool gameResume);

    // The pitch a frequency gives: clamped to 0..100000, 0 meaning 42000, over 42000.
    static float pitchOf(int32_t frequency);

    CSoundBank* bank = nullptr;  // plain reference
    bool bOn = true;
    std::array<CSound*, NCHANNELS> channels{};
    bool bMultipleSounds = true;
    std::array<bool, NCHANNELS> bLocked{};
    std::array<int32_t, NCHANNELS> volumes{};
    int32_t mainVolume = 100;
    CSoundPlayer* parentPlayer = nullptr;

private:
    CSoundPlayer();
    static bool validChannel(int32_t channel) { return channel >= 0 && channel < NCHANNELS; }
    // Stops the channel's sound, clears its uninterruptible mark and frees the channel.
    void stopOn(int32_t channel);
    CSound* soundOn(int32_t channel) const { return validChannel(channel) ? channels[channel] : nullptr; }
    const CSound* firstWithHandle(int16_t handle) const;
    const CSound* firstWithName(std::u16string_view name) const;
};
