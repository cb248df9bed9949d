// The application's sounds by handle. Opening the data file notes where each sound record lies; each
// frame load makes the sounds its events name, keeps those already loaded and releases the others.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CSound.h"

class CALPlayer;
class CFile;
class CSoundPlayer;

class CSoundBank {
public:
    static constexpr int16_t FLAG_LONG_PLAYER = CSound::FLAG_LONG_PLAYER, FLAG_OPENAL = CSound::FLAG_OPENAL;

    // The bank of an application reading the data file; its sounds play through the two players
    // (plain references, set before the first load).
    static std::unique_ptr<CSoundBank> initWithApp(CFile* dataFile);
    ~CSoundBank();
    CSoundBank(const CSoundBank&) = delete;
    CSoundBank& operator=(const CSoundBank&) = delete;

    // Indexes the chunk body from the reader's position to `end`. Records with a handle outside the
    // handle count are skipped; a record that does not fit the chunk ends the index there (logged).
    void preLoad(int64_t end);
    void resetToLoad();
    void setToLoad(int16_t handle);
    void setFlags(int16_t handle, int16_t flags);
    void load();
    CSound* getSoundFromHandle(int16_t handle) const;
    CSound* getSoundFromIndex(int32_t index) const;
    void cleanMemory();

    CFile* file = nullptr;
    CSoundPlayer* soundPlayer = nullptr;
    CALPlayer* ALPlayer = nullptr;
    std::vector<std::unique_ptr<CSound>> sounds;  // loaded, in handle order
    int32_t nHandlesReel = 0;
    int32_t nHandlesTotal = 0;
    int32_t nSounds = 0;
    std::vector<int32_t> offsetsToSounds;
    std::vector<int16_t> handleToIndex;  // empty until the first load
    std::vector<int16_t> useCount;
    std::vector<int16_t> audioFlags;

private:
    CSoundBank() = default;
    bool hasRecord(int16_t handle) const;
    // Stops the sound and takes it off every channel before it goes.
    void release(std::unique_ptr<CSound> sound);
};
