// Any bytes as an object-info chunk body followed by the definitions it points at: the object infos
// are read, every definition is loaded, reported and unloaded, alterable values are made from each
// object definition, and an object of each animated definition is animated for a few ticks with
// speeds, directions and forced values taken from the data. No crash, no read out of bounds, no hang.
#include <cstddef>
#include <cstdint>

#include "CActive.h"
#include "CFile.h"
#include "COIList.h"
#include "CObjectCommon.h"
#include "CRVal.h"
#include "IEnum.h"

namespace {
class Replacing : public IEnum {
public:
    int16_t enumerate(int16_t handle) override { return handle & 1 ? -1 : static_cast<int16_t>(handle + 1); }
};

// An object of the definition with common run data and an animation part, made and animated.
void animate(CObjectCommon* oc, const uint8_t* data, size_t size) {
    CActive ho;
    ho.hoCommon = oc;
    ho.roc = std::make_unique<CRCom>();
    ho.roa = std::make_unique<CRAni>();
    ho.roa->initWithHO(&ho);
    auto byte = [&](size_t i) { return size == 0 ? 0 : static_cast<int>(data[i % size]); };
    ho.roc->rcSpeed = byte(0);
    ho.roc->rcMaxSpeed = byte(1);
    ho.roa->initRAni();
    for (size_t t = 0; t < 12; t++) {
        int b = byte(t + 2);
        ho.roc->rcDir = b - 128;
        ho.roc->rcSpeed = b % 120;
        ho.roc->rcAnim = b % 17 - 1;
        switch (b % 9) {
            case 0: ho.roa->animation_Force(b - 140); break;
            case 1: ho.roa->animDir_Force(b); break;
            case 2: ho.roa->animSpeed_Force(b - 20); break;
            case 3: ho.roa->animFrame_Force(b - 100); break;
            case 4: ho.roa->animation_Restore(); ho.roa->animFrame_Restore(); break;
            case 5: ho.roa->raAnimStopped = static_cast<uint8_t>(b & 1); break;
            case 6: ho.roa->animation_OneLoop(); break;
            default: break;
        }
        ho.roa->animate();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    for (int unicode = 0; unicode < 2; unicode++) {
        auto file = CFile::initWithBytes(data, static_cast<int32_t>(size));
        file->setUnicode(unicode != 0);
        COIList list;
        if (!list.preLoad(*file)) continue;
        for (int pass = 0; pass < 2; pass++) {
            list.resetToLoad();
            for (int32_t i = 0; i < list.oiMaxIndex; i++)
                if ((i + pass) % 2 == 0 || pass == 0) list.setToLoad(list.getOIFromIndex(i)->oiHandle);
            file->clearFailed();
            list.load(*file);
            Replacing images, fonts;
            list.enumElements(&images, &fonts);
            for (int32_t i = 0; i < list.oiMaxIndex; i++) {
                auto* oc = dynamic_cast<CObjectCommon*>(list.getOIFromIndex(i)->oiOC.get());
                if (oc == nullptr) continue;
                CRVal values;
                values.initWithHO(nullptr, oc, nullptr);
                if (oc->ocAnimations) animate(oc, data, size);
            }
        }
    }
    return 0;
}
