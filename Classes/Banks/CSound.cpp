/*
 * Loads one sound record and plays it by one of two routes chosen at load: a streaming player
 * reading the encoded bytes, or an OpenAL buffer decoded in advance and played on a slot of the
 * shared OpenAL player. load keeps the file offset of the data, so play can take the bytes again
 * and rebuild a stream or buffer that cleanMemory dropped. Both routes share the flags bPlaying,
 * bPaused and gamePaused. A stream reports its end through a callback, a buffer sound is polled by
 * checkPlaying, and both then leave their channel through the sound player.
 */
#include "CSound.h"

#include <AL/al.h>

#include <cmath>

#include "CALPlayer.h"
#include "CFile.h"
#include "CSoundPlayer.h"
#include "CValue.h"
#include "Log.h"
#include "SoundDecoder.h"
#include "StringUtilities.h"

std::unique_ptr<CSound> CSound::initWithSoundPlayer(CSoundPlayer* player, CALPlayer* alPlayer) {
    std::unique_ptr<CSound> sound(new CSound());
    sound->soundPlayer = player;
    sound->ALPlayer = alPlayer;
    return sound;
}

CSound::~CSound() {
    if (AVPlayer) {
        // The callback captures this, so it is cleared before the stream stops: no end notice may
        // reach a sound being destroyed.
        AVPlayer->onFinished = nullptr;
        AVPlayer->stop();
        AVPlayer.reset();
    }
    // The slot is stopped only while it still plays this sound: since the poll freed it, another
    // sound may hold it.
    if (ALPlayer != nullptr) ALPlayer->detachSound(this, bufferID);
    deleteBuffer();
}

bool CSound::takeData() {
    if (file == nullptr) return false;
    // A failure left by an earlier read would make the check below refuse a good record.
    file->clearFailed();
    file->seek(pointer);
    int32_t size = file->readAInt();
    if (file->failed() || size < 0 || !file->has(size)) return false;
    data = file->getSubData(size);
    // Taken before skipBytes, while the reader still stands on the first data byte.
    bytes = file->pData + file->getFilePointer();
    length = static_cast<size_t>(size);
    file->skipBytes(size);
    return true;
}

bool CSound::load(CFile& f, int16_t flags) {
    file = &f;
    handle = f.readAShort();
    int16_t nameLength = f.readAShort();
    if (f.failed() || nameLength < 0) return false;
    name = f.readAStringWithSize(nameLength);
    duration = f.readAInt();
    if (f.failed()) return false;
    // Noted exactly here, after the duration: takeData seeks to this offset and expects the size
    // field.
    pointer = f.getFilePointer();
    if (!takeData()) return false;

    // Either flag overrides the duration, and the long-player flag wins over the other. With 20000
    // ms, flags 0 stream, flags 0x8 use a buffer and flags 0xC stream.
    if ((flags & (FLAG_LONG_PLAYER | FLAG_OPENAL)) != 0)
        bAudioPlayer = (flags & FLAG_LONG_PLAYER) != 0;
    else
        bAudioPlayer = duration >= LONG_SOUND_DURATION;
    if (bAudioPlayer)
        makeAudioPlayer();
    else
        makeBuffer();
    return true;
}

void CSound::refused(const std::string& why) {
    // Each play tries again; the line is written once.
    if (refusalLogged) return;
    refusalLogged = true;
    platform::logLine("Sound \"" + textToUtf8(name) + "\" cannot be played: " + why);
}

void CSound::makeAudioPlayer() {
    platform::AudioDevice* device = ALPlayer != nullptr ? ALPlayer->getDevice() : nullptr;
    if (device == nullptr) return;
    std::string why;
    AVPlayer = platform::StreamingSoundPlayer::create(device, bytes, length, &why);
    if (!AVPlayer && !why.empty()) refused(why);
}

void CSound::makeBuffer() {
    if (ALPlayer == nullptr || !ALPlayer->bind()) return;
    platform::DecodedSound pcm;
    std::string why;
    if (!platform::decodeSound(bytes, length, pcm, &why)) {
        refused(why);
        return;
    }
    // Clears any older OpenAL error, which would otherwise be taken for a failure of alGenBuffers.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return;
    // OpenAL copies the samples, so pcm may go at the end of this method.
    alBufferData(buffer, pcm.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.samples(),
                 static_cast<ALsizei>(pcm.byteSize()), pcm.rate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    bufferID = buffer;
}

void CSound::deleteBuffer() {
    if (bufferID == 0) return;
    if (ALPlayer != nullptr && ALPlayer->bind()) {
        // OpenAL refuses to delete a buffer still attached to a source, so the slots let go of it
        // first.
        ALPlayer->detachSound(nullptr, bufferID);
        alDeleteBuffers(1, &bufferID);
    }
    // Zero tells the next play to build the buffer again.
    bufferID = 0;
}

bool CSound::holdsSlot() const {
    return ALPlayer != nullptr && nSound >= 0 && nSound < CALPlayer::NSLOTS && ALPlayer->pSounds[nSound] == this;
}

void CSound::play(int32_t loops, int32_t channel) {
    // A new play is not paused, whatever the play before it was: the poll frees its channel when it
    // ends, and a resume does not take it back to the old play's position.
    bPaused = false;
    gamePaused = false;
    if (bAudioPlayer) {
        if (!AVPlayer) {
            if (!takeData()) return;
            makeAudioPlayer();
            if (!AVPlayer) return;
        }
        // The stream counts repeats after the first pass: loops 1 becomes 0 and 3 becomes 2, while
        // 0 becomes -1 and negative values pass unchanged.
        AVPlayer->setNumberOfLoops(loops >= 0 ? loops - 1 : loops);
        // Set at every play, because stop clears it.
        AVPlayer->onFinished = [this](bool successfully) { audioPlayerDidFinishPlaying(successfully); };
        bPlaying = true;
        AVPlayer->setCurrentTime(0);
        AVPlayer->play();
        return;
    }
    if (bufferID == 0 && takeData()) makeBuffer();
    nSound = ALPlayer != nullptr ? ALPlayer->play(this, loops, channel) : -1;
    bPlaying = true;
}

void CSound::pause(bool gamePause) {
    // The first pause decides the kind. A sound paused by itself and then by the game keeps
    // gamePaused false, so the game's resume leaves it paused.
    if (!bPaused) gamePaused = gamePause;
    if (!bPlaying) return;
    if (bAudioPlayer) {
        if (AVPlayer) {
            pauseTime = AVPlayer->currentTime();
            AVPlayer->stop();
        }
    } else if (ALPlayer != nullptr) {
        ALPlayer->pause(nSound);
    }
    bPaused = true;
}

void CSound::resume(bool gameResume) {
    // A game resume lifts a game pause alone; any other resume lifts both kinds.
    if (gameResume && !gamePaused) return;
    if (!bPaused) return;
    bPaused = false;
    gamePaused = false;
    if (!bAudioPlayer) {
        if (ALPlayer != nullptr) ALPlayer->resume(nSound);
    } else if (AVPlayer) {
        AVPlayer->prepareToPlay();
        AVPlayer->setCurrentTime(pauseTime);
        AVPlayer->play();
    }
}

void CSound::stop() {
    if (bAudioPlayer) {
        if (AVPlayer) {
            // Cleared first so that a requested stop is not reported as a natural end. The caller
            // empties the channel itself.
            AVPlayer->onFinished = nullptr;
            if (AVPlayer->isPlaying()) AVPlayer->stop();
        }
    } else if (holdsSlot()) {
        ALPlayer->stop(nSound);
    }
    bPlaying = false;
    bPaused = false;
    gamePaused = false;
}

void CSound::setVolume(int32_t v) {
    volume = v;
    // Percent to gain: 75 gives 0.75.
    float gain = static_cast<float>(v / 100.0);
    if (bAudioPlayer) {
        if (AVPlayer) AVPlayer->setVolume(gain);
    } else if (ALPlayer != nullptr) {
        ALPlayer->setVolume(nSound, gain);
    }
}

int32_t CSound::getVolume() const { return doubleToIntSaturated(volume); }

void CSound::setPosition(int32_t milliseconds) {
    if (bAudioPlayer) {
        if (AVPlayer) AVPlayer->setCurrentTime(milliseconds / 1000.0);
        return;
    }
    // Position 0 rewinds the source; a sound that is not paused plays on from its start.
    if (milliseconds != 0 || !holdsSlot()) return;
    ALPlayer->rewind(nSound);
    if (!bPaused) ALPlayer->restart(nSound);
}

int32_t CSound::getPosition() const {
    if (!bAudioPlayer || !AVPlayer) return 0;
    // Seconds to whole milliseconds, cut and not rounded: 1.2345 s gives 1234. Buffer sounds
    // report 0 above.
    return doubleToIntSaturated(std::trunc(AVPlayer->currentTime() * 1000.0));
}

void CSound::setPitch(float pitch) {
    if (!bAudioPlayer && ALPlayer != nullptr) ALPlayer->setPitch(nSound, pitch);
}

void CSound::checkPlaying() {
    if (bAudioPlayer) return;
    bPlaying = ALPlayer != nullptr && ALPlayer->checkPlaying(nSound);
    // A paused sound keeps its channel, or a later resume by channel or handle could not find it.
    if (!bPlaying && !bPaused && soundPlayer != nullptr) soundPlayer->removeSound(this);
}

void CSound::cleanMemory() {
    if (bPlaying) return;
    AVPlayer.reset();
    deleteBuffer();
}

void CSound::audioPlayerDidFinishPlaying(bool) {
    bPlaying = false;
    if (soundPlayer != nullptr) soundPlayer->removeSound(this);
}
