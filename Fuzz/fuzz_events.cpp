// Any bytes as the body of an event-program chunk: the reader refuses what does not nest, and every
// walk over an accepted program (groups, records, parameters, tokens) stays inside its buffer.
#include <cstddef>
#include <cstdint>

#include "CEventProgram.h"
#include "CFile.h"

namespace {

struct Bank {
    int sum = 0;
    void setToLoad(int16_t handle) { sum = static_cast<int>(static_cast<unsigned>(sum) + static_cast<unsigned>(handle)); }
    void setFlags(int16_t handle, uint16_t flags) { sum ^= flags; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    auto file = CFile::initWithBytes(data, static_cast<int32_t>(size));
    CEventProgram prog(nullptr);
    // A chunk that ends before the data does: the reader must not look past it.
    int32_t chunk = size > 0 ? static_cast<int32_t>(size) - (data[0] & 3) : 0;
    if (!prog.load(*file, chunk < 0 ? 0 : chunk)) return 0;

    Bank bank;
    prog.enumSounds(bank);
    volatile unsigned sink = static_cast<unsigned>(prog.getCollisionFlags() + bank.sum);
    prog.forEachParam([&](tagEVT evt, tagEVP evp) {
        sink = sink + static_cast<unsigned>(evt.evtOi()) + static_cast<unsigned>(evt.evtOiList()) + static_cast<unsigned>(evp.dataSize());
        if (!isExpressionParam(evp.evpCode())) return;
        for (tagEXP t = evp.firstToken(); !t.isEnd(); t = t.next()) {
            if (t.expCode() == EXP_LONG) sink = sink + static_cast<unsigned>(t.expLong());
            if (t.expCode() == EXP_DOUBLE) sink = sink + static_cast<unsigned>(static_cast<int>(t.expDouble() != 0.0));
            if (t.expCode() == EXP_STRING) sink = sink + static_cast<unsigned>(t.expStringIndex());
            if (t.expType() > 0) sink = sink + static_cast<unsigned>(t.expOi()) + static_cast<unsigned>(t.expOiList());
        }
    });
    for (tagEVG g = prog.firstGroup(); prog.hasProgram() && !g.isEnd(); g = g.next()) {
        for (int n = 0; n <= g.evgNAct(); n++) {
            tagEVT a = CEventProgram::evg_FindAction(g, n);
            if (a.p != nullptr) sink = sink + static_cast<unsigned>(a.evtCode()) + static_cast<unsigned>(a.evtSize());
        }
    }
    return 0;
}
