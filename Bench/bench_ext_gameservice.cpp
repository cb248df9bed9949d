// The game service family: a message of 64 code units from one copy's multiplayer action 6 (a reliable
// send to all) to the other copy's expression 2, through this computer's match lobby, beside the
// same bytes over a bare socket pair (the limit); and the main thread's cost per tick of polling an
// idle match.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "CEventProgram.h"
#include "CRun.h"
#include "GameService/CRunGameCenterMultiplayer.h"
#include "Tests/Extensions/GameService/GameServiceFixture.h"

namespace {

using namespace gstest;

// Services made now are this computer's, meeting in the lobby folder given.
class BenchLocalServices {
public:
    explicit BenchLocalServices(std::filesystem::path lobby) {
        previous = CESGameCenter::setPlatformMaker([lobby](CRunApp* app) {
            platform::LocalGameService::Options o = CESGameCenter::localServiceOptions(app);
            o.lobbyFolder = lobby.string();
            o.account = [] { return platform::GamePlayer{"Bench", ""}; };
            return std::unique_ptr<platform::GameServicePlatform>(std::make_unique<platform::LocalGameService>(o));
        });
    }
    ~BenchLocalServices() { CESGameCenter::setPlatformMaker(std::move(previous)); }

private:
    CESGameCenter::PlatformMaker previous;
};

// Two copies of a game in a match, the second reading the first's messages.
struct TwoCopies {
    TwoCopies() : services(tmp.path / "lobby") {
        FrameOptions o;
        o.root = tmp.path;
        auto make = [&] {
            return std::make_unique<GameFrame>(
                std::vector<KindObject>{{1, CONNECT, gvdwriter::gameConnectBlock(1), u"Connect"},
                                        {2, MULTIPLAYER, gvdwriter::gameMultiplayerBlock(2, 2, 0), u"Multi"}},
                std::vector<LevelObjectRecord>{{1, 1, 0, 0}, {2, 2, 0, 0}}, o);
        };
        first = make();
        second = make();
        if (first->run == nullptr || second->run == nullptr) return;
        for (int i = 0; i < 3; i++) first->tick(), second->tick();
        multi(*first)->action(1, nullptr);
        first->tick();
        multi(*second)->action(1, nullptr);
        for (int i = 0; i < 6; i++) first->tick(), second->tick();
    }
    static CRunGameCenterMultiplayer* multi(GameFrame& g) { return g.kind<CRunGameCenterMultiplayer>(1); }
    bool ready() const {
        return first && second && first->service() != nullptr && first->service()->match &&
               second->service() != nullptr && second->service()->match;
    }
    ServiceTemp tmp;
    BenchLocalServices services;
    std::unique_ptr<GameFrame> first, second;
};

const std::u16string& message64() {
    static const std::u16string text(64, u'm');
    return text;
}

void BM_GameServiceMatchMessage(benchmark::State& state) {
    TwoCopies copies;
    if (!copies.ready()) {
        state.SkipWithError("the match did not start");
        return;
    }
    CRunGameCenterMultiplayer* reader = TwoCopies::multi(*copies.second);
    CESGameCenter* sender = copies.first->service();
    CESGameCenter* receiver = copies.second->service();
    CRun* readerRun = copies.second->run;
    size_t got = 0;
    for (auto _ : state) {
        // What action 6 does once it has read its text.
        sender->sendAllPlayers(message64(), 0);
        receiver->deliver();
        // As in a running frame: an expression is read from the first temporary value, and the
        // events raised are taken at each tick (here, one message a tick).
        readerRun->rhCurTempValue = readerRun->rhBaseTempValues;
        readerRun->rhEvtProg->clearPushedEvents();
        CValue* v = reader->expression(2);
        got += v != nullptr ? v->getString().size() : 0;
    }
    if (got != 64 * static_cast<size_t>(state.iterations())) state.SkipWithError("a message was lost");
}
BENCHMARK(BM_GameServiceMatchMessage)->Unit(benchmark::kMicrosecond);

void BM_GameServiceBareSocketPair(benchmark::State& state) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    std::vector<uint8_t> bytes = CESGameCenter::encodeMessage(message64()), in(256);
    size_t got = 0;
    for (auto _ : state) {
        ::send(fds[0], bytes.data(), bytes.size(), 0);
        ssize_t n = ::recv(fds[1], in.data(), in.size(), 0);
        got += n > 0 ? static_cast<size_t>(n) : 0;
        benchmark::DoNotOptimize(in.data());
    }
    ::close(fds[0]);
    ::close(fds[1]);
    if (got != bytes.size() * static_cast<size_t>(state.iterations())) state.SkipWithError("a message was lost");
}
BENCHMARK(BM_GameServiceBareSocketPair)->Unit(benchmark::kMicrosecond);

// The view's work between ticks with a match on and nothing arriving.
void BM_GameServiceIdleMatchPoll(benchmark::State& state) {
    TwoCopies copies;
    if (!copies.ready()) {
        state.SkipWithError("the match did not start");
        return;
    }
    CESGameCenter* service = copies.first->service();
    for (auto _ : state) service->deliver();
}
BENCHMARK(BM_GameServiceIdleMatchPoll)->Unit(benchmark::kMicrosecond);

}  // namespace
