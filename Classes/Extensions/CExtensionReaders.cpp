#include "CActExtension.h"
#include "CCndExtension.h"

namespace {
// The parameters of a record, the first MAX_PARAMS of them; the rest of the table is cleared.
template <size_t N>
void recordParams(tagEVT evt, tagEVP (&params)[N]) {
    int n = evt.p != nullptr ? evt.evtNParams() : 0;
    tagEVP p = n > 0 ? evt.firstParam() : tagEVP{};
    for (size_t i = 0; i < N; i++) {
        if (static_cast<int>(i) < n) {
            params[i] = p;
            p = p.next();
        } else {
            params[i] = tagEVP{};
        }
    }
}
}  // namespace

void CCndExtension::initialize(tagEVT evt) { recordParams(evt, pParams); }

void CActExtension::initialize(tagEVT evt) {
    pEvent = evt;
    recordParams(evt, pParams);
}
