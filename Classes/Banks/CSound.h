// One loaded sound of the sound bank. It plays through the long-sound player (a stream decoded as it
// plays, for long or flagged sounds) or through an OpenAL buffer holding it decoded to 16-bit PCM,
// on the OpenAL slot of its channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ByteBuffer.h"
#include "StreamingSoundPlayer.h"

class CALPlayer;
class CFile;
class CSoundPlayer;

class CSound {
public:
    // Sounds of at least this length (milliseconds) stream, unless their flags choose.
    static constexpr int32_t LONG_SOUND_DURATION = 15000;
    static constexpr int16_t FLAG_LONG_PLAYER = 0x4, FLAG_OPENAL = 0x8;

    static std::unique_ptr<CSound> initWithSoundPlayer(CSoundPlayer* soundPlayer, CALPlayer* alPlayer);
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Reads the record at the reader's position and prepares its player. False when the record does
    // not fit the data (nothing is kept then); a sound that does not decode loads silent.
    bool load(CFile& file, int16_t flags);
    // Playing and stopping both end a pause; a resume acts only on a paused sound.
    void play(int32_t loops, int32_t channel);
    void pause(bool gamePause);
    bool isPaused() const { return bPaused; }
    void resume(bool gameResume);
    void stop();
    void setVolume(int32_t v);
    int32_t getVolume() const;
    void setPosition(int32_t milliseconds);
    int32_t getPosition() const;
    void setPitch(float pitch);
    int32_t getDuration() const { return duration; }
    void checkPlaying();
    void cleanMemory();
    // The long-sound player's end notice.
    void audioPlayerDidFinishPlaying(bool successfully);

    CFile* file = nullptr;
    int32_t pointer = 0;  // file offset of the record's data size field
    CSoundPlayer* soundPlayer = nullptr;
    CALPlayer* ALPlayer = nullptr;
    std::unique_ptr<platform::StreamingSoundPlayer> AVPlayer;
    int16_t handle = -1;
    bool bUninterruptible = false;
    bool bPlaying = false;
    bool bPaused = false;
    bool gamePaused = false;
    std::u16string name;
    double volume = 0;
    int32_t duration = 0;
    bool bAudioPlayer = false;
    uint32_t bufferID = 0;
    int32_t nSound = -1;
    double pauseTime = 0;

private:
    CSound() = default;
    // The record's data bytes, taken again from the file at `pointer`; false when they do not fit.
    bool takeData();
    // Logs, once for this sound, why it cannot be played.
    void refused(const std::string& why);
    bool refusalLogged = false;
    void makeAudioPlayer();
    void makeBuffer();
    void deleteBuffer();
    // True while the OpenAL slot of the play in progress still holds this sound.
    bool holdsSlot() const;

    std::shared_ptr<ByteBuffer> data;  // a slice of the data file's bytes, when the reader owns its bytes
    const uint8_t* bytes = nullptr;    // the data bytes, within the reader's bytes
    size_t length = 0;
};
