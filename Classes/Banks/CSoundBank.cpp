/*
 * Indexes the sound records of the data file and holds the sounds loaded for the current frame.
 * preLoad walks the chunk once and notes where each record starts; setToLoad and setFlags then
 * mark what a frame needs, and load brings the loaded set in line with those marks. Lookups go
 * from handle through handleToIndex to the sounds list. The bank owns the sounds, and the sound
 * player's channels point to them, so a sound leaves by release, which clears those pointers
 * first.
 */
#include "CSoundBank.h"

#include <algorithm>

#include "CFile.h"
#include "CSoundPlayer.h"
#include "Log.h"

std::unique_ptr<CSoundBank> CSoundBank::initWithApp(CFile* dataFile) {
    std::unique_ptr<CSoundBank> bank(new CSoundBank());
    bank->file = dataFile;
    return bank;
}

CSoundBank::~CSoundBank() {
    for (auto& sound : sounds) release(std::move(sound));
}

void CSoundBank::preLoad(int64_t end) {
    offsetsToSounds.clear();
    nHandlesReel = nHandlesTotal = 0;
    if (file == nullptr) return;
    CFile& f = *file;
    int16_t handles = f.readAShort();
    int16_t records = f.readAShort();
    if (f.failed() || handles < 0 || records < 0) {
        platform::logLine("The sound bank is damaged");
        // With both counts at zero the loop does not run and the tables come out empty, so every
        // lookup fails cleanly.
        handles = records = 0;
    }
    nHandlesReel = handles;
    offsetsToSounds.assign(static_cast<size_t>(handles), 0);
    const int64_t unit = f.bUnicode ? 2 : 1;
    for (int32_t i = 0; i < records; i++) {
        int32_t position = f.getFilePointer();
        int16_t handle = f.readAShort();
        int16_t nameLength = f.readAShort();
        // The name length counts characters, and the 4 bytes are the duration. A Unicode name of 5
        // characters skips 5 * 2 + 4 = 14 bytes.
        if (nameLength >= 0) f.skipBytes(nameLength * unit + 4);
        int32_t size = f.readAInt();
        if (size >= 0) f.skipBytes(size);
        if (f.failed() || nameLength < 0 || size < 0 || f.getFilePointer() > end) {
            platform::logFormat("The sound bank is damaged at sound record %i", static_cast<long long>(i));
            break;
        }
        // Offset 0 means "no record" to hasRecord. When two records share a handle, the later one
        // wins.
        if (handle >= 0 && handle < handles) offsetsToSounds[static_cast<size_t>(handle)] = position;
    }
    f.clearFailed();
    useCount.assign(static_cast<size_t>(handles), 0);
    audioFlags.assign(static_cast<size_t>(handles), 0);
    resetToLoad();
}

bool CSoundBank::hasRecord(int16_t handle) const {
    return handle >= 0 && handle < nHandlesReel && static_cast<size_t>(handle) < offsetsToSounds.size() &&
           offsetsToSounds[static_cast<size_t>(handle)] != 0;
}

void CSoundBank::resetToLoad() { std::fill(useCount.begin(), useCount.end(), int16_t{0}); }

void CSoundBank::setToLoad(int16_t handle) {
    if (!hasRecord(handle)) return;
    int16_t& count = useCount[static_cast<size_t>(handle)];
    // The count stops at its maximum, since wrapping round could bring it back to 0, which load
    // reads as "not needed".
    if (count < INT16_MAX) count++;
}

void CSoundBank::setFlags(int16_t handle, int16_t flags) {
    if (hasRecord(handle)) audioFlags[static_cast<size_t>(handle)] = flags;
}

void CSoundBank::release(std::unique_ptr<CSound> sound) {
    if (!sound) return;
    // The channels hold plain pointers, so they are cleared before the sound is destroyed at the
    // end of this method.
    if (soundPlayer != nullptr) soundPlayer->removeSound(sound.get());
    sound->stop();
}

void CSoundBank::load() {
    // Loaded sounds are first sorted by handle; one with a handle out of range, or a second one
    // with the same handle, is released.
    std::vector<std::unique_ptr<CSound>> old(static_cast<size_t>(nHandlesReel));
    for (auto& sound : sounds) {
        int16_t h = sound ? sound->handle : -1;
        if (h >= 0 && h < nHandlesReel && !old[static_cast<size_t>(h)])
            old[static_cast<size_t>(h)] = std::move(sound);
        else
            release(std::move(sound));
    }
    std::vector<std::unique_ptr<CSound>> loaded;
    loaded.reserve(static_cast<size_t>(std::count_if(useCount.begin(), useCount.end(), [](int16_t c) { return c != 0; })));
    for (int32_t h = 0; h < nHandlesReel; h++) {
        auto& kept = old[static_cast<size_t>(h)];
        if (useCount[static_cast<size_t>(h)] == 0) {
            release(std::move(kept));
            continue;
        }
        // A kept sound goes on undisturbed, even while playing. Flags set since it was loaded do
        // not change its player.
        if (kept) {
            loaded.push_back(std::move(kept));
            continue;
        }
        auto sound = CSound::initWithSoundPlayer(soundPlayer, ALPlayer);
        file->clearFailed();
        file->seek(offsetsToSounds[static_cast<size_t>(h)]);
        // A record whose handle is not the one it was indexed under is not this sound.
        if (!sound->load(*file, audioFlags[static_cast<size_t>(h)]) || sound->handle != h) {
            platform::logFormat("Sound %i cannot be read", static_cast<long long>(h));
            // The failed sound is destroyed here and its handle keeps index -1, so a lookup
            // returns null.
            continue;
        }
        loaded.push_back(std::move(sound));
    }
    file->clearFailed();
    sounds = std::move(loaded);
    nSounds = static_cast<int32_t>(sounds.size());
    handleToIndex.assign(static_cast<size_t>(nHandlesReel), -1);
    for (size_t i = 0; i < sounds.size(); i++) handleToIndex[static_cast<size_t>(sounds[i]->handle)] = static_cast<int16_t>(i);
    nHandlesTotal = nHandlesReel;
    // The marks serve one load; the next frame must set its own.
    resetToLoad();
}

CSound* CSoundBank::getSoundFromHandle(int16_t handle) const {
    if (handle < 0 || handle >= nHandlesTotal || static_cast<size_t>(handle) >= handleToIndex.size()) return nullptr;
    // Index -1, a sound that is not loaded, is turned into null by getSoundFromIndex.
    return getSoundFromIndex(handleToIndex[static_cast<size_t>(handle)]);
}

CSound* CSoundBank::getSoundFromIndex(int32_t index) const {
    if (index < 0 || index >= nSounds || static_cast<size_t>(index) >= sounds.size()) return nullptr;
    return sounds[static_cast<size_t>(index)].get();
}

void CSoundBank::cleanMemory() {
    for (auto& sound : sounds)
        if (sound) sound->cleanMemory();
}
