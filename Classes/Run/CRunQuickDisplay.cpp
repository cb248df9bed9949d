#include "CObject.h"
#include "CRun.h"

namespace {
constexpr int16_t CHAIN_END = static_cast<int16_t>(0x8000);
}

void CRun::add_QuickDisplay(CObject* ho) {
    if (ho == nullptr) return;
    auto at = [this](int16_t n) -> CObject* {
        return n >= 0 && static_cast<size_t>(n) < rhObjectList.size() ? rhObjectList[static_cast<size_t>(n)] : nullptr;
    };
    CObject* last = at(rh4LastQuickDisplay);
    ho->hoPreviousQuickDisplay = last != nullptr ? rh4LastQuickDisplay : CHAIN_END;
    ho->hoNextQuickDisplay = CHAIN_END;
    if (last != nullptr) last->hoNextQuickDisplay = ho->hoNumber; else rh4FirstQuickDisplay = ho->hoNumber;
    rh4LastQuickDisplay = ho->hoNumber;
}

void CRun::remove_QuickDisplay(CObject* ho) {
    if (ho == nullptr) return;
    auto at = [this](int16_t n) -> CObject* {
        return n >= 0 && static_cast<size_t>(n) < rhObjectList.size() ? rhObjectList[static_cast<size_t>(n)] : nullptr;
    };
    CObject* prev = at(ho->hoPreviousQuickDisplay);
    CObject* next = at(ho->hoNextQuickDisplay);
    bool linked = prev != nullptr || next != nullptr || rh4FirstQuickDisplay == ho->hoNumber;
    if (!linked) return;
    if (prev != nullptr) prev->hoNextQuickDisplay = ho->hoNextQuickDisplay; else rh4FirstQuickDisplay = ho->hoNextQuickDisplay;
    if (next != nullptr) next->hoPreviousQuickDisplay = ho->hoPreviousQuickDisplay; else rh4LastQuickDisplay = ho->hoPreviousQuickDisplay;
    ho->hoNextQuickDisplay = ho->hoPreviousQuickDisplay = CHAIN_END;
}
