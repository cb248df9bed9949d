// Any bytes as an object-info chunk body followed by the definitions it points at: the object infos
// are read, every definition is loaded, reported and unloaded, and alterable values are made from
// each object definition. No crash, no read out of bounds, no hang.
#include <cstddef>
#include <cstdint>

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
            }
        }
    }
    return 0;
}
