// The game service's achievement object ("GameCenterAchievement"): one achievement shown as one of
// two images, the second once it is complete, and its texts as expressions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CRunExtension.h"

class CESGameCenter;

class CRunGameCenterAchievement : public CRunExtension {
public:
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    CValue* expression(int32_t num) override;

    // The image shown now: the second at 100 percent, else the first; -1 for none (or no service).
    int16_t shownImage() const;

    std::array<int16_t, 2> images{-1, -1};
    std::u16string identifier;
    int32_t action_ = 0;  // 0 looking for the service, 1 found
    CESGameCenter* gameCenter = nullptr;
};
