// Any bytes as the body of an event-program chunk; every expression parameter of an accepted
// program is evaluated, with an extension list of two kinds: object type 32 a kind with counts for
// its expressions, 33 one the engine does not host. However the tokens are arranged (unbalanced
// parentheses, missing arguments, nesting deeper than the evaluator's stacks, any ending codes), the
// evaluator stays inside the tokens and the stacks and comes back to where it started.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CExtLoader.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"

namespace {
// An application without a data file: the endings of calls without a count are learned from the
// program under test.
CRunApp& application() {
    static CRunApp app;
    static const bool listed = [] {
        auto list = std::make_unique<CExtLoader>(&app);
        auto counted = std::make_unique<CExtLoad>();
        counted->handle = 0;
        counted->name = u"IIF";
        list->expressionArguments = {counted->maker().expressionArguments, {}};
        list->extensions.push_back(std::move(counted));
        list->extensions.push_back(nullptr);
        list->numOfConditions = {0, 0};
        list->extMaxHandles = 2;
        app.extLoader = std::move(list);
        return true;
    }();
    (void)listed;
    return app;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    auto file = CFile::initWithBytes(data, static_cast<int32_t>(size));
    CEventProgram prog(nullptr);
    if (!prog.load(*file, static_cast<int32_t>(size))) return 0;
    CRunApp& app = application();
    app.extLoader->endings = CExtLoader::Endings::UNKNOWN;  // each input is a file of its own
    CRun run(nullptr);
    run.rhApp = &app;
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
