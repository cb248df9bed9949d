// Any bytes as the body of an event-program chunk; every expression parameter of an accepted
// program is evaluated. However the tokens are arranged (unbalanced parentheses, missing
// arguments, nesting deeper than the evaluator's stacks), the evaluator stays inside the tokens and
// the stacks and comes back to where it started.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CEventProgram.h"
#include "CFile.h"
#include "CRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    auto file = CFile::initWithBytes(data, static_cast<int32_t>(size));
    CEventProgram prog(nullptr);
    if (!prog.load(*file, static_cast<int32_t>(size))) return 0;
    CRun run(nullptr);
    run.rhEvtProg = &prog;
    volatile uint32_t sink = 0;
    prog.forEachParam([&](tagEVT, tagEVP evp) {
        if (!isExpressionParam(evp.evpCode())) return;
        CValue* v = run.get_EventExpressionAnyNoCopy(evp);
        if (run.rh4PosPile != 0 || run.rh4ExpDepth != 0) std::abort();
        sink = sink + static_cast<uint32_t>(v->getInt()) + static_cast<uint32_t>(v->getString().size());
    });
    return 0;
}
