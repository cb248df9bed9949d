// The score object (type 5): a player's score, as digit images or text.
#pragma once

#include <string>

#include "CPlayerValueObject.h"

class CScore : public CPlayerValueObject {
public:
    int32_t oldScore = 0;  // the score the cached text was made from
    std::u16string cachedString;
    int32_t cachedLength = 0;
    int32_t vInt = 0;

    void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) override;
    void getZoneInfos() override;
    void draw(CRenderer* renderer) override;
    // The score as text with the display's formatting flags, made again when the score changed.
    void updateText();

protected:
    const int32_t* entries() const override;
};
