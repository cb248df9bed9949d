// The game service's achievements object ("GameCenterAchievements"): queues achievement reports,
// loads the descriptions (always, at creation) and the player's progress, and shows the achievements
// panel. One request runs at a time; requests wait until the player is signed in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CRunExtension.h"
#include "GameService/CESGameCenter.h"

class CRunGameCenterAchievements : public CRunExtension, public IAchievements {
public:
    // Pending requests.
    static constexpr int32_t SEND = 0x1, LOAD_PROGRESS = 0x2, LOAD_DESCRIPTIONS = 0x4;
    // States.
    enum : int32_t { LOOKING = 0, WAITING_SIGN_IN, IDLE, SENDING, LOADING };

    int32_t getNumberOfConditions() override { return 4; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;

    void achievementSent() override;
    void achievementsReceived() override;
    void descriptionsReceived() override;
    void error() override;

    CESGameCenter* gameCenter = nullptr;
    int32_t achievementSentCount = -1, achievementsReceivedCount = -1, descriptionsReceivedCount = -1,
            errorCount = -1;
    std::vector<std::u16string> sendIdentifiers;
    std::vector<int32_t> sendPercents;
    int32_t flags = 0;
    int32_t action_ = LOOKING;
};
