// The extension host's own cost. The handle of 10,000 extension objects whose handleRunObject
// answers 0, against the limit: a loop of the same virtual calls reached through the same hosts.
// An extension expression of three parameters (read with getExpParam) against the system function
// of three arguments that makes a colour, both evaluated as an action's expression parameter.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "AppWriter.h"
#include "BenchSupport.h"
#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ObjectWriter.h"

namespace bench_extensions {

constexpr int OBJECTS = 10000;

class Zero : public CRunExtension {
public:
    int32_t handleRunObject() override { return 0; }
};

struct Hosts {
    std::vector<std::unique_ptr<CExtension>> owned;
    std::vector<CObject*> objects;
    Hosts() {
        for (int i = 0; i < OBJECTS; i++) {
            auto host = std::make_unique<CExtension>();
            host->ext = std::make_unique<Zero>();
            host->hoType = 32;
            objects.push_back(host.get());
            owned.push_back(std::move(host));
        }
    }
};

void extensionHandle(benchmark::State& state) {
    Hosts hosts;
    for (auto _ : state)
        for (CObject* ho : hosts.objects) ho->handle();
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * OBJECTS,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(extensionHandle)->Unit(benchmark::kMicrosecond);

// The limit: objects of the same size whose handle makes the same call and nothing else.
class BareHost : public CObject {
public:
    void handle() override { answer |= ext->handleRunObject(); }
    std::unique_ptr<CRunExtension> ext = std::make_unique<Zero>();
    bool noHandle = false;
    int32_t answer = 0;
};

void extensionHandleLimit(benchmark::State& state) {
    std::vector<std::unique_ptr<BareHost>> owned;
    std::vector<CObject*> objects;
    for (int i = 0; i < OBJECTS; i++) {
        owned.push_back(std::make_unique<BareHost>());
        objects.push_back(owned.back().get());
    }
    for (auto _ : state)
        for (CObject* ho : objects) ho->handle();
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * OBJECTS,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(extensionHandleLimit)->Unit(benchmark::kMicrosecond);

// Answers red + green * 256 + blue * 65536 of its three parameters, as the colour function does.
class Colour : public CRunExtension {
public:
    CValue* expression(int32_t) override {
        int32_t r = ho->getExpParam()->getInt();
        int32_t g = ho->getExpParam()->getInt();
        int32_t b = ho->getExpParam()->getInt();
        return rh->getTempValue(r + g * 256 + b * 65536);
    }
};

constexpr const char16_t* NAME = u"CalcRect";

// One extension object and an action whose two parameters are the extension's expression and the
// system's colour function, each of (10, 20, 30).
struct ExpressionFrame {
    std::optional<CExtMaker> previous;
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    tagEVP extension, system;

    ExpressionFrame() {
        previous = CExtLoad::setMaker(NAME, CExtMaker::of<Colour>("3"));
        AppDescription d = plainApplication(1);
        d.extensions = std::vector<ExtensionRecord>{{0, NAME, u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        gvdwriter::ObjectDefinition def;
        def.flags2 = 0x8;
        DataWriter infos;
        gvdwriter::writeObjectInfos(infos, {{1, 32, 0, 0, 0, u"Colour", def.bytes()}});
        d.objectInfos = infos.bytes;
        d.frames[0].levelObjects = {{1, 1, 0, 0, 0, 0, 0}};
        auto args = [](ExpressionWriter& e) { e.integer(10).separator().integer(20).separator().integer(30).close(); };
        ExpressionWriter ext, sys;
        ext.object(32, 80, 1);
        args(ext);
        sys.function(-1, 42);
        args(sys);
        EventProgramWriter program;
        program.nConditions = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
        program.event({condition(-1, -1)},
                      {action(-1, 0, -1, {eventparam::expression(22, 0, ext), eventparam::expression(22, 0, sys)})});
        d.frames[0].events = program.body();
        app = bench::playing(d, bytes);
        run = app->run.get();
        tagEVT act = run->rhEvtProg->firstGroup().firstAction();
        extension = act.param(0);
        system = act.param(1);
    }
    ~ExpressionFrame() {
        app.reset();
        if (previous) CExtLoad::setMaker(NAME, *previous);
    }
};

void evaluate(benchmark::State& state, bool ofExtension) {
    ExpressionFrame frame;
    tagEVP param = ofExtension ? frame.extension : frame.system;
    if (frame.run->get_EventExpressionInt(param) != 10 + 20 * 256 + 30 * 65536) state.SkipWithError("wrong value");
    for (auto _ : state) {
        frame.run->rhCurTempValue = frame.run->rhBaseTempValues;  // as each evaluation of an event list does
        benchmark::DoNotOptimize(frame.run->get_EventExpressionInt(param));
    }
}
void extensionExpression3(benchmark::State& state) { evaluate(state, true); }
void systemFunction3(benchmark::State& state) { evaluate(state, false); }
BENCHMARK(extensionExpression3);
BENCHMARK(systemFunction3);

}  // namespace bench_extensions
