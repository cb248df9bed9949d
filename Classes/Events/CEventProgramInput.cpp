/*
 * Turns a mouse press into runs of the click events: first the two general click conditions, then
 * the click-on-object condition for each object found under the pointer. The click kind and the
 * object travel in rhCurParam and rh4_2ndObject, which are filled before the events that read
 * them. Nothing runs while the run is paused or before the event program is linked.
 */
#include <vector>

#include "CEventProgram.h"
#include "CObject.h"
#include "CRun.h"
#include "CSprite.h"
#include "CSpriteGen.h"

namespace {
constexpr int32_t CND_CLICK = evrec::makeCode(OBJ_KEYBOARD, -5);
constexpr int32_t CND_CLICK_ANY = evrec::makeCode(OBJ_KEYBOARD, -6);
constexpr int32_t CND_CLICK_ON_OBJECT = evrec::makeCode(OBJ_KEYBOARD, -7);
constexpr int32_t CLICK_DOUBLE = 0x100;
}  // namespace

void CEventProgram::onMouseButton(int32_t tapCount) {
    if (rhPtr == nullptr || rhPtr->rh2PauseCompteur != 0 || !bReady) return;
    CRun& run = *rhPtr;
    run.rh4TimeOut = 0;
    rh2CurrentClick = tapCount == 2 ? CLICK_DOUBLE : 0;
    rhCurParam[0] = rh2CurrentClick;
    handle_GlobalEvents(CND_CLICK);
    handle_GlobalEvents(CND_CLICK_ANY);

    auto clickOn = [&](CObject* ho) {
        rhCurParam[1] = ho->hoOi;
        rh4_2ndObject = ho;
        handle_GlobalEvents(CND_CLICK_ON_OBJECT);
    };
    // Subtracting as unsigned lets extreme values wrap instead of overflowing a signed type; a
    // mouse at 100 with the window at 30 gives 70.
    const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(run.rh2MouseX) - static_cast<uint32_t>(run.rhWindowX));
    const int32_t y = static_cast<int32_t>(static_cast<uint32_t>(run.rh2MouseY) - static_cast<uint32_t>(run.rhWindowY));

    // The sprites under the point are gathered before any event runs.
    if (run.spriteGen != nullptr) {
        std::vector<CObject*> owners;
        for (CSprite* s = run.spriteGen->spriteCol_TestPoint(nullptr, -1, x, y, 0); s != nullptr;
             s = run.spriteGen->spriteCol_TestPoint(s, -1, x, y, 0))
            owners.push_back(s->sprExtraInfo);
        // The flag is read just before each run, so an object that an earlier click event marked
        // destroyed is passed over.
        for (CObject* ho : owners)
            if (ho != nullptr && (ho->hoFlags & CObject::HOF_DESTROYED) == 0) clickOn(ho);
    }

    // Objects drawn without a sprite of their own are tested by their box.
    constexpr uint16_t skip = CObject::HOF_DESTROYED | CObject::HOF_REALSPRITE | CObject::HOF_OWNERDRAW;
    for (size_t i = 0; i < run.rhObjectList.size(); i++) {
        CObject* ho = run.rhObjectList[i];
        if (ho == nullptr || (ho->hoFlags & skip) != 0) continue;
        // 64-bit edges cannot overflow. The left and top edges count as inside, the right and
        // bottom ones do not.
        int64_t left = int64_t{ho->hoX} - ho->hoImgXSpot - run.rhWindowX;
        int64_t top = int64_t{ho->hoY} - ho->hoImgYSpot - run.rhWindowY;
        if (x >= left && x < left + ho->hoImgWidth && y >= top && y < top + ho->hoImgHeight) clickOn(ho);
    }
}
