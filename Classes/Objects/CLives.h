// The lives object (type 6): a player's lives, as digit images, one image per life, or text.
#pragma once

#include <string>

#include "CPlayerValueObject.h"

class CLives : public CPlayerValueObject {
public:
    void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) override;
    void getZoneInfos() override;
    void draw(CRenderer* renderer) override;
    // The lives as text: "%i", whatever the display flags.
    std::u16string livesText() const;

protected:
    const int32_t* entries() const override;
};
