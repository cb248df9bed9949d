// The game service family: a message of 64 code units from one copy's multiplayer action 6 (a reliable
// send to all) to the other copy's expression 2, through this computer's match lobby, beside the
// same bytes over a bare socket pair (the limit); the main thread's cost per tick of polling an
// idle match; and what a copy that never reads costs the host, sent one-character messages until it
// is dropped: the queue's own count beside the heap's growth.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "CEventProgram.h"
#include "CRun.h"
#include "GameService/CRunGameCenterMultiplayer.h"
#include "MatchLobby.h"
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

// What the heap holds now, mapped blocks included.
size_t heapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A hosting lobby and a copy that says hello and then never reads; the host sends it messages of one
// character (two bytes) until it is dropped. Reported: the most the queues counted, the most the
// heap grew by meanwhile, and the messages sent. Fails when the heap grew past what was counted by
// more than a block and a little.
void BM_GameServiceNonReaderQueue(benchmark::State& state) {
    using platform::MatchLobby;
    size_t counted = 0, grown = 0, sent = 0;
    for (auto _ : state) {
        ServiceTemp tmp;
        MatchLobby::Options o;
        o.folder = (tmp.path / "lobby").string();
        o.gameName = "queue";
        o.playerId = o.alias = "host";
        MatchLobby host(o);
        if (!host.find(2, 2, 0)) {
            state.SkipWithError("no lobby");
            return;
        }
        const std::string path = host.socketPath(0);
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            state.SkipWithError("no connection");
            return;
        }
        const uint8_t hello[] = {MatchLobby::HELLO, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 'r', 'a', 'w', 3, 0, 'R', 'a', 'w'};
        ::send(fd, hello, sizeof hello, 0);
        std::vector<platform::MatchEvent> events;
        events.reserve(16);
        host.poll(events);
        const std::vector<uint8_t> one = {'x', 0};
        const size_t before = heapInUse();
        size_t most = 0, peak = before, count = 0;
        bool lost = false;
        while (!lost && count < 20'000'000) {
            for (int i = 0; i < 4096; i++, count++) host.send(one, std::string(), false);
            most = std::max(most, host.queuedBytes());
            peak = std::max(peak, heapInUse());
            events.clear();
            host.poll(events);
            for (const platform::MatchEvent& e : events) lost = lost || e.kind == platform::MatchEvent::Kind::Lost;
        }
        ::close(fd);
        if (!lost) {
            state.SkipWithError("the copy was never dropped");
            return;
        }
        counted = most;
        grown = peak - before;
        sent = count;
    }
    constexpr double MIB = 1024.0 * 1024.0;
    state.counters["counted_MiB"] = static_cast<double>(counted) / MIB;
    state.counters["heap_MiB"] = static_cast<double>(grown) / MIB;
    state.counters["messages"] = static_cast<double>(sent);
    if (grown > counted + platform::MatchLobby::QUEUE_BLOCK + 64 * 1024) {
        const std::string why = "the heap grew by " + std::to_string(grown / (1024 * 1024)) + " MiB, past the " +
                                std::to_string(counted / (1024 * 1024)) + " MiB the queue counted, for " +
                                std::to_string(sent) + " messages";
        state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_GameServiceNonReaderQueue)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
