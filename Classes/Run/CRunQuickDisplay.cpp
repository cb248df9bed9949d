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
