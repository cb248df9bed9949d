// The active backdrop object ("ActiveBackdrop"): a picture that events switch among a fixed list of
// images, move, show and hide. It draws its current image at its position, without hot spot.
#pragma once

#include <cstdint>
#include <vector>

#include "CRunExtension.h"

class CImage;

class CRunActiveBackdrop : public CRunExtension {
public:
    static constexpr int32_t FLAG_VISIBLE = 0x1;

    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void displayRunObject(CRenderer* renderer) override;
    void getZoneInfos() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Shows image `index` of the list; an index outside it changes nothing.
    void setImage(int32_t index);
    void setVisible(bool visible);
    // The object's place in the frame, as it stands (no movement).
    void setX(int32_t x);
    void setY(int32_t y);
    // The image shown, null when the list is empty or its image is not loaded.
    CImage* currentImageOf() const;

    int32_t nImages = 0;
    std::vector<int16_t> imageList;
    int32_t flags = 0;
    int32_t currentImage = -1;  // -1 when the list is empty

private:
    // The object takes the current image's size (1 x 1 without one) and the whole frame is redrawn.
    void changed();
};
