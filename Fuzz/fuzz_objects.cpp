// Any bytes as an object-info chunk body followed by the definitions it points at: the object infos
// are read, every definition is loaded, reported and unloaded, alterable values are made from each
// object definition, and an object of each animated definition is animated for a few ticks with
// speeds, directions and forced values taken from the data. Each sub-application definition is put
// into an application of three frames that host each other and run for a few ticks, its child driven
// by operations taken from the data. No crash, no read out of bounds, no hang.
#include <cstddef>
#include <cstdint>

#include "FuzzDocuments.h"
#include "CActive.h"
#include "CDefGRB.h"
#include "CGRB.h"
#include "CRun.h"
#include "CRunApp.h"
#include "Tests/Objects/SubAppGameWriter.h"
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
// An application whose frame 0 holds an object of the definition, frames 1 and 2 objects running
// each other, played headless for a few ticks.
void runSubApplication(const CDefGRB& def, const CObjectCommon& oc, const uint8_t* data, size_t size) {
    subapp_test::SubAppGame g;
    g.host.cx = def.odCx, g.host.cy = def.odCy;
    g.host.startFrame = def.odNStartFrame;
    g.host.options = def.odOptions;
    g.host.visible = (oc.ocFlags2 & 0x8) != 0;
    g.nested = true;
    g.hostFrameLayers = (def.odOptions & 0x100) == 0;
    std::vector<uint8_t> bytes = writeApplication(subapp_test::subAppGame(g));
    auto app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
    app->folders.documents = FUZZ_DOCUMENTS;
    if (!app->load()) return;
    app->startApplication();
    auto byte = [&](size_t i) { return size == 0 ? 0 : static_cast<int>(data[i % size]); };
    for (size_t tick = 0; tick < 6 && app->playApplication(false); tick++) {
        CGRB* host = nullptr;
        for (CObject* o : app->run->rhObjectList)
            if ((host = dynamic_cast<CGRB*>(o)) != nullptr) break;
        if (host == nullptr) continue;
        int b = byte(tick);
        switch (b % 12) {
            case 0: host->restartApp(); break;
            case 1: host->nextFrame(); break;
            case 2: host->previousFrame(); break;
            case 3: host->jumpFrame(b - 128); break;
            case 4: host->endApp(); break;
            case 5: host->restartFrame(); break;
            case 6: host->pause(); break;
            case 7: host->resume(); break;
            case 8: host->hide(); host->show(); host->bringToFront(); break;
            case 9: host->setGlobalValue(b - 128, CValue(b)); break;
            case 10: host->setGlobalString(b - 128, u"x"); break;
            default: app->run->f_KillObject(host->hoNumber, false); break;
        }
        host = nullptr;
    }
    app->endApplication();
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
                auto* grb = dynamic_cast<CDefGRB*>(oc->ocObject.get());
                if (grb != nullptr && pass == 0 && i < 2) runSubApplication(*grb, *oc, data, size);
            }
        }
    }
    return 0;
}
