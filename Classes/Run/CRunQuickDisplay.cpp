// The quick-display chain: objects drawn by the screen update after the sprites, in the order they
// were added, without a sprite of their own.
#include "CObject.h"
#include "CRun.h"

namespace {
constexpr int16_t CHAIN_END = static_cast<int16_t>(0x8000);

CObject* objectAt(const CRun& run, int16_t n) {
    return n >= 0 && static_cast<size_t>(n) < run.rhObjectList.size() ? run.rhObjectList[static_cast<size_t>(n)] : nullptr;
}
}  // namespace

void CRun::add_QuickDisplay(CObject* ho) {
    if (ho == nullptr) return;
    CObject* last = objectAt(*this, rh4LastQuickDisplay);
    ho->hoPreviousQuickDisplay = last != nullptr ? rh4LastQuickDisplay : CHAIN_END;
    ho->hoNextQuickDisplay = CHAIN_END;
    if (last != nullptr) last->hoNextQuickDisplay = ho->hoNumber; else rh4FirstQuickDisplay = ho->hoNumber;
    rh4LastQuickDisplay = ho->hoNumber;
}

void CRun::remove_QuickDisplay(CObject* ho) {
    if (ho == nullptr) return;
    CObject* prev = objectAt(*this, ho->hoPreviousQuickDisplay);
    CObject* next = objectAt(*this, ho->hoNextQuickDisplay);
    bool linked = prev != nullptr || next != nullptr || rh4FirstQuickDisplay == ho->hoNumber;
    if (!linked) return;
    if (prev != nullptr) prev->hoNextQuickDisplay = ho->hoNextQuickDisplay; else rh4FirstQuickDisplay = ho->hoNextQuickDisplay;
    if (next != nullptr) next->hoPreviousQuickDisplay = ho->hoPreviousQuickDisplay; else rh4LastQuickDisplay = ho->hoPreviousQuickDisplay;
    ho->hoNextQuickDisplay = ho->hoPreviousQuickDisplay = CHAIN_END;
}

void CRun::draw_QuickDisplay(CRenderer* r) {
    // A chain longer than the table has a loop in it: it is cut there.
    size_t steps = rhObjectList.size();
    for (CObject* ho = objectAt(*this, rh4FirstQuickDisplay); ho != nullptr && steps > 0; steps--) {
        CObject* next = objectAt(*this, ho->hoNextQuickDisplay);
        uint16_t flags = ho->ros != nullptr ? ho->ros->rsFlags : 0;
        if ((flags & (CRSpr::RSFLAG_HIDDEN | CRSpr::RSFLAG_SLEEPING)) == 0) ho->draw(r);
        ho = next;
    }
}
