/*
 * Shares a fixed set of channels among the bank's sounds. play finds the sound by handle, ends its
 * earlier play, settles on a channel, starts the sound there and gives it the channel's volume.
 * Channels hold plain pointers to sounds owned by the bank, so removeSound must run before a sound
 * is destroyed. Volumes and locks belong to the channel and outlast the sound on it. The methods
 * by handle, channel and name look through the channels, so they do not reach a loaded sound that
 * is on none.
 */
#include "CSoundPlayer.h"

#include <algorithm>

#include "CSound.h"
#include "CSoundBank.h"

namespace {
int32_t clampVolume(int32_t v) { return std::clamp(v, 0, 100); }
}  // namespace

CSoundPlayer::CSoundPlayer() { volumes.fill(100); }

std::unique_ptr<CSoundPlayer> CSoundPlayer::initWithBank(CSoundBank* soundBank) {
    std::unique_ptr<CSoundPlayer> player(new CSoundPlayer());
    player->bank = soundBank;
    return player;
}

std::unique_ptr<CSoundPlayer> CSoundPlayer::initWithBank(CSoundBank* soundBank, CSoundPlayer* parent) {
    auto player = initWithBank(soundBank);
    player->parentPlayer = parent;
    return player;
}

float CSoundPlayer::pitchOf(int32_t frequency) {
    // Out-of-range values are clamped, and 0 stands for the default. A negative frequency
    // therefore gives pitch 1.0, and half the default gives 0.5.
    int32_t f = std::clamp(frequency, 0, 100000);
    if (f == 0) f = DEFAULT_FREQUENCY;
    return static_cast<float>(f) / static_cast<float>(DEFAULT_FREQUENCY);
}

// ---------------------------------------------------------------------------------------------
// Playing and stopping

void CSoundPlayer::play(int16_t handle, int32_t loops, int32_t channel, bool prio) {
    if (!bOn || bank == nullptr) return;
    CSound* sound = bank->getSoundFromHandle(handle);
    if (sound == nullptr) return;
    // With multiple sounds off, every sound shares channel 0 and replaces the one before it,
    // unless that one is uninterruptible.
    if (!bMultipleSounds) channel = 0;
    // A sound has one play state and one slot or stream, so it can hold one channel at a time.
    // Playing it again ends the earlier play, or is ignored if that play is uninterruptible.
    for (int32_t n = 0; n < NCHANNELS; n++) {
        if (channels[n] != sound) continue;
        if (sound->bUninterruptible) return;
        stopOn(n);
        break;
    }
    if (channel < 0) {
        // A negative channel asks for the lowest one that is both empty and unlocked.
        for (int32_t n = 0; n < NCHANNELS && channel < 0; n++)
            if (channels[n] == nullptr && !bLocked[n]) channel = n;
        if (channel < 0) {
            // Every channel is busy or locked: the interruptible sounds of the unlocked ones stop,
            // and this sound does not play.
            for (int32_t n = 0; n < NCHANNELS; n++)
                if (!bLocked[n] && channels[n] != nullptr && !channels[n]->bUninterruptible) stopOn(n);
            return;
        }
        // A channel chosen here starts at the main volume; one named by the caller keeps its own.
        // If channel 3 was set to 40, a sound sent to channel 3 plays at 40.
        volumes[channel] = mainVolume;
    }
    if (channel >= NCHANNELS) return;
    // Locks are not looked at here: they bind the automatic choice, not a caller who names the
    // channel.
    if (CSound* other = channels[channel]) {
        if (other->bUninterruptible) return;
        other->stop();
    }
    // The channel is filled before the start, so that an end notice finds the sound there and can
    // free it.
    channels[channel] = sound;
    sound->bUninterruptible = prio;
    sound->play(loops, channel);
    // Must follow play: a buffer sound's volume goes to its OpenAL slot, which play has just
    // assigned.
    sound->setVolume(volumes[channel]);
}

void CSoundPlayer::stopOn(int32_t channel) {
    CSound* sound = channels[channel];
    if (sound == nullptr) return;
    sound->stop();
    // The flag belongs to the play that ends here; left set, it would outlive that play.
    sound->bUninterruptible = false;
    channels[channel] = nullptr;
}

void CSoundPlayer::stopAllSounds() {
    // Locked channels and uninterruptible sounds stop too.
    for (int32_t n = 0; n < NCHANNELS; n++) stopOn(n);
}

void CSoundPlayer::stopSample(int16_t handle) {
    for (int32_t n = 0; n < NCHANNELS; n++)
        if (channels[n] != nullptr && channels[n]->handle == handle) stopOn(n);
}

void CSoundPlayer::stopChannel(int32_t channel) {
    if (validChannel(channel)) stopOn(channel);
}

// Frees the channel without stopping the sound. It serves sounds that have ended and sounds the
// bank is about to release. A null argument is skipped, as it would match the empty channels.
void CSoundPlayer::removeSound(CSound* sound) {
    for (auto& c : channels) {
        if (c != sound || sound == nullptr) continue;
        sound->bUninterruptible = false;
        c = nullptr;
    }
}

void CSoundPlayer::setOnOff(bool on) {
    if (on == bOn) return;
    bOn = on;
    // Sounds stopped here do not come back when the player is switched on again.
    if (!on) stopAllSounds();
}

// Unlocks the channels but leaves their sounds and volumes as they are.
void CSoundPlayer::reset() { bLocked.fill(false); }

void CSoundPlayer::lockChannel(int32_t channel) {
    if (validChannel(channel)) bLocked[channel] = true;
}

void CSoundPlayer::unLockChannel(int32_t channel) {
    if (validChannel(channel)) bLocked[channel] = false;
}

// Must run after the bank's marks are reset and before its load, which would otherwise release
// sounds still playing from the frame before.
void CSoundPlayer::keepCurrentSounds() {
    if (bank == nullptr) return;
    for (CSound* sound : channels)
        if (sound != nullptr && sound->bPlaying) bank->setToLoad(sound->handle);
}

// Needs calling regularly: buffer sounds give no end notice, so without this pass their channels
// would stay taken.
void CSoundPlayer::checkPlaying() {
    // A sound found ended leaves its channel during the pass.
    for (int32_t n = 0; n < NCHANNELS; n++)
        if (CSound* sound = channels[n]) sound->checkPlaying();
}

// ---------------------------------------------------------------------------------------------
// By sound

void CSoundPlayer::pauseSample(int16_t handle) {
    // Passing false marks this as the sound's own pause, which a later game resume does not lift.
    for (CSound* sound : channels)
        if (sound != nullptr && sound->handle == handle) sound->pause(false);
}

void CSoundPlayer::resumeSample(int16_t handle) {
    for (CSound* sound : channels)
        if (sound != nullptr && sound->handle == handle) sound->resume(false);
}

void CSoundPlayer::setPositionSample(int16_t handle, int32_t position) {
    // Milliseconds. A stream moves to the position, while a buffer sound acts on 0 alone, by
    // rewinding.
    for (CSound* sound : channels)
        if (sound != nullptr && sound->handle == handle) sound->setPosition(position);
}

void CSoundPlayer::setVolumeSample(int16_t handle, int32_t volume) {
    // 150 becomes 100 and -5 becomes 0.
    int32_t v = clampVolume(volume);
    for (int32_t n = 0; n < NCHANNELS; n++) {
        if (channels[n] == nullptr || channels[n]->handle != handle) continue;
        // Kept for the channel as well, so the next sound sent to it by number starts at this
        // volume.
        volumes[n] = v;
        channels[n]->setVolume(v);
    }
}

void CSoundPlayer::setFreqSample(int16_t handle, int32_t frequency) {
    float pitch = pitchOf(frequency);
    for (CSound* sound : channels)
        if (sound != nullptr && sound->handle == handle) sound->setPitch(pitch);
}

const CSound* CSoundPlayer::firstWithHandle(int16_t handle) const {
    // The lowest channel wins if several sounds match.
    for (const CSound* sound : channels)
        if (sound != nullptr && sound->handle == handle) return sound;
    return nullptr;
}

bool CSoundPlayer::isSamplePlaying(int16_t handle) const {
    for (const CSound* sound : channels)
        if (sound != nullptr && sound->handle == handle && sound->bPlaying) return true;
    return false;
}

bool CSoundPlayer::isSamplePaused(int16_t handle) const {
    const CSound* sound = firstWithHandle(handle);
    return sound != nullptr && sound->isPaused();
}

int32_t CSoundPlayer::getPositionSample(int16_t handle) const {
    const CSound* sound = firstWithHandle(handle);
    return sound != nullptr ? sound->getPosition() : 0;
}

bool CSoundPlayer::isSoundPlaying() const {
    // A paused stream still counts as playing, since pausing leaves bPlaying set.
    return std::any_of(channels.begin(), channels.end(), [](const CSound* s) { return s != nullptr && s->bPlaying; });
}

// ---------------------------------------------------------------------------------------------
// By channel

void CSoundPlayer::pauseChannel(int32_t channel) {
    if (CSound* sound = soundOn(channel)) sound->pause(false);
}

void CSoundPlayer::resumeChannel(int32_t channel) {
    if (CSound* sound = soundOn(channel)) sound->resume(false);
}

void CSoundPlayer::setPositionChannel(int32_t channel, int32_t position) {
    if (CSound* sound = soundOn(channel)) sound->setPosition(position);
}

int32_t CSoundPlayer::getPositionChannel(int32_t channel) const {
    const CSound* sound = soundOn(channel);
    return sound != nullptr ? sound->getPosition() : 0;
}

void CSoundPlayer::setVolumeChannel(int32_t channel, int32_t volume) {
    if (!validChannel(channel)) return;
    int32_t v = clampVolume(volume);
    // Stored even when the channel is empty, so a volume may be set before the sound is played
    // there.
    volumes[channel] = v;
    if (CSound* sound = channels[channel]) sound->setVolume(v);
}

void CSoundPlayer::setFreqChannel(int32_t channel, int32_t frequency) {
    if (CSound* sound = soundOn(channel)) sound->setPitch(pitchOf(frequency));
}

int32_t CSoundPlayer::getVolumeChannel(int32_t channel) const {
    // An empty channel reports 0, whatever volume is stored for it.
    return soundOn(channel) != nullptr ? volumes[channel] : 0;
}

int32_t CSoundPlayer::getDurationChannel(int32_t channel) const {
    const CSound* sound = soundOn(channel);
    // The length in milliseconds as given by the sound's record, not measured from the decoded
    // data.
    return sound != nullptr ? sound->getDuration() : 0;
}

bool CSoundPlayer::isChannelPlaying(int32_t channel) const {
    const CSound* sound = soundOn(channel);
    return sound != nullptr && sound->bPlaying;
}

bool CSoundPlayer::isChannelPaused(int32_t channel) const {
    const CSound* sound = soundOn(channel);
    return sound != nullptr && sound->isPaused();
}

// ---------------------------------------------------------------------------------------------
// By name and overall

int32_t CSoundPlayer::getChannel(std::u16string_view name) const {
    // The name must match exactly, including case; the lowest matching channel is returned.
    for (int32_t n = 0; n < NCHANNELS; n++)
        if (channels[n] != nullptr && channels[n]->name == name) return n;
    return -1;
}

// When no name matches, getChannel gives -1, and this relies on soundOn to answer that with null.
const CSound* CSoundPlayer::firstWithName(std::u16string_view name) const { return soundOn(getChannel(name)); }

int32_t CSoundPlayer::getSamplePosition(std::u16string_view name) const {
    const CSound* sound = firstWithName(name);
    return sound != nullptr ? sound->getPosition() : 0;
}

int32_t CSoundPlayer::getSampleVolume(std::u16string_view name) const {
    const CSound* sound = firstWithName(name);
    // Reads the sound's own last volume, where getVolumeChannel reads the channel's.
    return sound != nullptr ? sound->getVolume() : 0;
}

int32_t CSoundPlayer::getSampleDuration(std::u16string_view name) const {
    const CSound* sound = firstWithName(name);
    return sound != nullptr ? sound->getDuration() : 0;
}

void CSoundPlayer::setMainVolume(int32_t volume) {
    int32_t v = clampVolume(volume);
    mainVolume = v;
    // Overwrites the volumes set for single channels, empty ones included. mainVolume is kept
    // apart for channels that play picks later.
    volumes.fill(v);
    for (CSound* sound : channels)
        if (sound != nullptr) sound->setVolume(v);
}

void CSoundPlayer::pause(bool gamePause) {
    // Sounds already paused on their own keep that kind of pause, so resume(true) afterwards wakes
    // just those the game paused.
    for (CSound* sound : channels)
        if (sound != nullptr) sound->pause(gamePause);
}

void CSoundPlayer::resume(bool gameResume) {
    for (CSound* sound : channels)
        if (sound != nullptr) sound->resume(gameResume);
}
