// The device family: a 1 MB GET from a server on 127.0.0.1 through the web request object, its
// ticks back to back with the network service polled before each, beside a plain libcurl transfer
// of the same address (the limit); and ten touches moving every tick, per touch, from the
// application's routing to the multiple touch object's raised condition and its event.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "Device/CRunGet.h"
#include "Device/CRunMultipleTouch.h"
#include "NetworkService.h"
#include "Tests/Extensions/Device/DeviceFixture.h"
#include "Tests/Extensions/Device/LoopbackServer.h"

namespace {

using namespace devicetest;

constexpr int FETCHER = 30, TOUCHER = 20;
// The body is 1 << 20 = 1,048,576 bytes, built on the first call and then shared by reference, so
// both servers send it and both size checks compare with it without building it again.
const std::string& megabyte() {
    static const std::string body(1 << 20, 'x');
    return body;
}

void webGetThroughTheObject(benchmark::State& state) {
    LoopbackServer server([](const LoopbackRequest&) { return httpReply(200, megabyte()); }, std::chrono::minutes(5));
    DeviceFrame f({{FETCHER, GET}});
    CRunGet* get = f.kind<CRunGet>();
    if (get == nullptr) {
        state.SkipWithError("the frame did not start");
        return;
    }
    const std::u16string address = asciiToText(server.url("/big"));
    platform::NetworkService& service = platform::NetworkService::shared();
    int64_t ticks = 0;
    // One iteration is a whole request: startRequest, then a poll and a tick in turn until
    // getPending clears. The poll comes first so that the tick after it can act on what has just
    // come in.
    for (auto _ : state) {
        get->startRequest(address);
        while (get->getPending) {
            service.poll();
            f.tick();
            ticks++;
        }
        // Only the length is compared; a short or failed reply ends the benchmark with an error
        // instead of passing as a fast transfer.
        if (get->receivedData.body().size() != megabyte().size()) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
    }
    // kAvgIterations divides the total by the iterations: 600 ticks over 200 iterations are shown
    // as 3.
    state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(megabyte().size()));
}
BENCHMARK(webGetThroughTheObject)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl hands over the body in pieces, so each is appended. Returning any count other than the
// bytes given would make libcurl abort the transfer.
size_t keepBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void webGetPlainLibcurl(benchmark::State& state) {
    LoopbackServer server([](const LoopbackRequest&) { return httpReply(200, megabyte()); }, std::chrono::minutes(5));
    const std::string url = server.url("/big");
    for (auto _ : state) {
        std::string body;
        // A new handle for each transfer means a new connection too, as the connections kept for
        // reuse go with the handle at cleanup.
        CURL* e = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, keepBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
        CURLcode r = curl_easy_perform(e);
        curl_easy_cleanup(e);
        if (r != CURLE_OK || body.size() != megabyte().size()) {
            state.SkipWithError("the transfer failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(megabyte().size()));
}
BENCHMARK(webGetPlainLibcurl)->Unit(benchmark::kMillisecond)->UseRealTime();

void tenTouchesMoving(benchmark::State& state) {
    EventProgramWriter w = programWriter();
    // Each time the condition holds, value 0 goes up by one; the check after the loop reads it.
    w.event({ownCondition(MULTITOUCH, TOUCHER, 4, {expr(-1)})}, {addValue(0, 1)});
    DeviceFrame f({{TOUCHER, MULTITOUCH}}, w);
    if (f.run == nullptr || f.kind<CRunMultipleTouch>() == nullptr) {
        state.SkipWithError("the frame did not start");
        return;
    }
    CTouchSet set(10);
    for (int i = 0; i < 10; i++) {
        set[i].identifier = i + 1;
        set[i].x = 10.0 * i;
        set[i].y = 5;
    }
    f.app->touchesBegan(set);
    int step = 0;
    for (auto _ : state) {
        // The step runs 1 to 63, then 0, so y stays within 5 to 68 and differs from the call
        // before, even at the wrap from 68 to 5.
        step = (step + 1) & 63;
        for (CTouch& t : set) t.y = 5 + step;
        f.app->touchesMoved(set);
    }
    if (f.value(0) <= 0) state.SkipWithError("no move was raised");
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(tenTouchesMoving);

}  // namespace
