// The keyboard-and-mouse object's conditions and expressions (object type -6): the pointer (the touch
// that moves the emulated mouse), its zones, the objects under it and the clicks the touches queue.
// A click condition compares its click kind (an s16: 0 single, 0x100 double) with the click being
// raised (the event's current parameter) or, tested, with the last click; either way the
// application's last interaction becomes where it happened.
#include "CEventProgram.h"
#include "CObject.h"
#include "CRunApp.h"
#include "CServices.h"
#include "SystemTypeRoutines.h"

using namespace sysroutines;

namespace {

using Zone = CEventProgram::tagZONE;

bool pointerIn(CRun* rh, const Zone& z) {
    return rh->rh2MouseX >= z.left && rh->rh2MouseX < z.right && rh->rh2MouseY >= z.top && rh->rh2MouseY < z.bottom;
}

void interactionAtPointer(CRun* rh) {
    if (rh->rhApp == nullptr) return;
    double* r = rh->rhApp->lastInteraction;
    r[0] = rh->rh2MouseX;
    r[1] = rh->rh2MouseY;
    r[2] = 1;
    r[3] = 1;
}

// The click being raised, or the last click when tested.
int32_t clickOf(CRun* rh, bool raised) { return raised ? rh->rhEvtProg->rhCurParam[0] : rh->rhEvtProg->rh2CurrentClick; }

bool clickIs(tagEVT cnd, CRun* rh, bool raised) {
    if (rh->rhEvtProg == nullptr || shortData(cnd.param(0)) != clickOf(rh, raised)) return false;
    interactionAtPointer(rh);
    return true;
}

bool cndKey(tagEVT cnd, CRun*, CObject*) { return negated(cnd, false); }

bool cndPointerInZone(tagEVT cnd, CRun* rh, CObject*) {
    return negated(cnd, pointerIn(rh, Zone::fromParam(cnd.param(0))));
}

bool cndPointerOverObject(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP p = cnd.param(0);
    bool negate = (cnd.evtFlags2() & EVFLAG2_NOT) != 0;
    if (!p || p.dataSize() < 2) return negate;
    return rh->getMouseOnObjectsEDX(p.oiList(), negate);
}

bool cndClickRaised(tagEVT cnd, CRun* rh, CObject*) { return clickIs(cnd, rh, true); }
bool cndClickTested(tagEVT cnd, CRun* rh, CObject*) { return clickIs(cnd, rh, false); }

bool clickInZone(tagEVT cnd, CRun* rh, bool raised) {
    return clickIs(cnd, rh, raised) && pointerIn(rh, Zone::fromParam(cnd.param(1)));
}
bool cndClickInZoneRaised(tagEVT cnd, CRun* rh, CObject*) { return clickInZone(cnd, rh, true); }
bool cndClickInZoneTested(tagEVT cnd, CRun* rh, CObject*) { return clickInZone(cnd, rh, false); }

// Whether the object parameter names the clicked object: by its handle, or by a qualifier whose
// types hold it.
bool namesObject(CEventProgram& prog, tagEVP p, const CObject* ho, bool& qualifier) {
    qualifier = false;
    if (p.dataSize() < 4) return false;
    if (p.oi() == ho->hoOi) return true;
    CQualToOiList* q = (p.oi() & 0x8000) != 0 ? prog.qualAt(p.oiList()) : nullptr;
    if (q == nullptr || !q->qoiList) return false;
    for (int32_t i = 0; i + 1 < q->nQoi && q->qoiList[i] != -1; i += 2)
        if (q->qoiList[i] == ho->hoOi) return qualifier = true;
    return false;
}

bool cndClickOnObjectRaised(tagEVT cnd, CRun* rh, CObject*) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr || shortData(cnd.param(0)) != prog->rhCurParam[0]) return false;
    CObject* ho = prog->rh4_2ndObject;
    tagEVP p = cnd.param(1);
    bool qualifier = false;
    if (ho == nullptr || !p || !namesObject(*prog, p, ho, qualifier)) return false;
    if (qualifier)
        prog->evt_ForceOneObject(p.oiList(), ho);
    else
        prog->evt_AddCurrentObject(ho);
    if (rh->rhApp != nullptr && ho->roc != nullptr) {
        if (const CSprite* sprite = ho->roc->rcSprite) {
            FloatRect r = CServices::CGRectFromSprite(sprite);
            double* at = rh->rhApp->lastInteraction;
            at[0] = r.x;
            at[1] = r.y;
            at[2] = r.width;
            at[3] = r.height;
        }
    }
    return true;
}

bool cndClickOnObjectTested(tagEVT cnd, CRun* rh, CObject*) {
    if (!clickIs(cnd, rh, false)) return false;
    tagEVP p = cnd.param(1);
    if (!p || p.dataSize() < 2) return false;
    return rh->getMouseOnObjectsEDX(p.oiList(), false);
}

bool cndMouseDown(tagEVT cnd, CRun* rh, CObject*) {
    return negated(cnd, rh->rhApp != nullptr && rh->rhApp->bMouseDown);
}

void expPointerX(CRun* rh) { result(rh).forceInt(rh->rh2MouseX); }
void expPointerY(CRun* rh) { result(rh).forceInt(rh->rh2MouseY); }

}  // namespace

constinit const std::array<CndRoutine, 12> keyboardTriggerRoutines = {
    cndKey,         cndKey,           cndPointerInZone, cndPointerOverObject,
    cndClickRaised, cndClickInZoneRaised, cndClickOnObjectRaised, cndMouseDown,
    cndTrue,        cndFalse,         cndTrue,          cndTrue,
};
constinit const std::array<CndRoutine, 12> keyboardConditionRoutines = {
    cndKey,         cndKey,           cndPointerInZone, cndPointerOverObject,
    cndClickTested, cndClickInZoneTested, cndClickOnObjectTested, cndMouseDown,
    cndFalse,       cndFalse,         cndFalse,         cndFalse,
};
constinit const std::array<ActRoutine, 2> keyboardActionRoutines = {actNothing, actNothing};
constinit const std::array<ExpRoutine, 3> keyboardExpressionRoutines = {expPointerX, expPointerY, nullptr};
