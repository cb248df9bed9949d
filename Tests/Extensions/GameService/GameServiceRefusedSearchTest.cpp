// A search that a host refuses because its match is under way goes on: it asks again once a
// retry time has passed on the lobby's clock (stepped by the tests), never sooner, until it joins a
// match or hosts one, so that it meets the copies that look once that match ends. Also: refused by
// two hosts in a row, a host gone while the retry waits, a host gone before its match starts, a
// search cancelled between retries, a failure of another kind ending the search as before, and
// copies of a game, automatic search and matchmaking panel alike; two copies refused together, a
// retry while the old host waits to remove its socket, a match that then adds players, games that
// cancel or end while refused, the lobby's folder removed before a retry, and clocks at their ends
// or stepped back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Extensions/GameService/GameServiceFixture.h"
#include "Extensions/GameService/GameServiceMatchSupport.h"
#include "MatchLobby.h"
#include "Support/LogCapture.h"

namespace gstest {
namespace refused_search_test {

using platform::MatchEvent;
using platform::MatchLobby;

constexpr int RETRY = 1000;

// A hosting copy as the test plays it: it holds the lobby's socket and refuses every copy that
// says hello, counting them.
class RefusingHost {
public:
    explicit RefusingHost(const std::string& path) {
        fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 16) == 0;
    }
    ~RefusingHost() { ::close(fd); }
    // Refuses the copies waiting to be taken; the number of connections taken so far.
    int refuse() {
        for (;;) {
            int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return taken;
            taken++;
            uint8_t hello[512];
            if (::recv(c, hello, sizeof hello, 0) > 0 && hello[0] == MatchLobby::HELLO) {
                const uint8_t refused[] = {MatchLobby::REFUSED};
                ::send(c, refused, sizeof refused, MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }
    int fd = -1;
    bool bound = false;
    int taken = 0;
};

bool has(const std::vector<MatchEvent>& events, MatchEvent::Kind kind) {
    return std::any_of(events.begin(), events.end(), [&](const MatchEvent& e) { return e.kind == kind; });
}

class RefusedSearch : public ::testing::Test {
protected:
    RefusedSearch() : lobby(tmp.path / "lobby") {}
    // A copy of the game "g" on the test's clock.
    std::unique_ptr<MatchLobby> copy(const std::string& player) {
        MatchLobby::Options o = lobbyOptions(lobby, "g", player);
        o.retryMillis = RETRY;
        o.clock = [this] { return now; };
        return std::make_unique<MatchLobby>(o);
    }
    // Polls the copies in turn, a bounded number of rounds, on the clock as it stands.
    void pollAll(const std::vector<MatchLobby*>& copies, int rounds = 8) {
        for (int i = 0; i < rounds; i++)
            for (MatchLobby* c : copies) c->poll(events[c]);
    }
    // Four copies of a game over the services made now, the first two in a match by automatic search.
    static std::vector<std::unique_ptr<GameFrame>> firstTwoInAMatch(const std::filesystem::path& root) {
        std::vector<std::unique_ptr<GameFrame>> g;
        for (int i = 0; i < 4; i++) g.push_back(copyOfGame(root));
        tickAll({g[0].get(), g[1].get(), g[2].get(), g[3].get()}, 3);
        multiOf(*g[0])->action(1, nullptr);
        g[0]->tick();
        multiOf(*g[1])->action(1, nullptr);
        tickAll({g[0].get(), g[1].get()}, 5);
        return g;
    }
    // Two copies in a match of two, the first hosting.
    void startMatch(MatchLobby& host, MatchLobby& guest) {
        ASSERT_TRUE(host.find(2, 2, 0));
        ASSERT_TRUE(host.hosting());
        ASSERT_TRUE(guest.find(2, 2, 0));
        pollAll({&host, &guest});
        ASSERT_TRUE(host.inMatch() && guest.inMatch());
    }
    // A copy that looks while the match of `host` is under way, and is refused.
    void refusedBy(MatchLobby& host, MatchLobby& late) {
        ASSERT_TRUE(late.find(2, 2, 0));
        pollAll({&host, &late});
        EXPECT_FALSE(late.inMatch());
        EXPECT_FALSE(late.hosting());
        EXPECT_TRUE(late.busy()) << "still looking";
        EXPECT_FALSE(has(events[&late], MatchEvent::Kind::Failed));
        EXPECT_EQ(host.players().size(), 2u);
    }

    ServiceTemp tmp;
    std::filesystem::path lobby;
    int64_t now = 0;
    std::map<MatchLobby*, std::vector<MatchEvent>> events;
};

// The copy refused is asked again once a retry time has passed, not sooner, however often it is
// polled, and never waits for a lock another copy holds; a new search asks at once; a cancelled one
// asks no more.
TEST_F(RefusedSearch, ARefusedSearchAsksAgainAtTheRetryTimeAndNoMoreOnceCancelled) {
    std::unique_ptr<MatchLobby> late = copy("late");
    RefusingHost host(late->socketPath(0));
    ASSERT_TRUE(host.bound);
    LogCapture log;
    ASSERT_TRUE(late->find(2, 2, 0));
    EXPECT_EQ(host.refuse(), 1);
    for (int64_t at : {0, 1, RETRY / 2, RETRY - 1}) {
        now = at;
        for (int i = 0; i < 50; i++) late->poll(events[late.get()]);
        EXPECT_EQ(host.refuse(), 1) << "asked again at " << at;
    }
    for (int round = 1; round <= 3; round++) {
        now = int64_t{round} * RETRY;
        for (int i = 0; i < 50; i++) late->poll(events[late.get()]);
        EXPECT_EQ(host.refuse(), 1 + round) << round;
        late->poll(events[late.get()]);  // takes the refusal
        EXPECT_TRUE(late->busy());
    }
    // Another copy holds the lobby's lock at the retry time: the polls go on without waiting for it,
    // and the first one after it is free asks.
    {
        const int lockFd = ::open((late->socketPath(0) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
        now += RETRY;
        for (int i = 0; i < 50; i++) late->poll(events[late.get()]);
        EXPECT_EQ(host.refuse(), 4);
        EXPECT_TRUE(late->busy());
        ::close(lockFd);
    }
    late->poll(events[late.get()]);
    EXPECT_EQ(host.refuse(), 5);
    late->poll(events[late.get()]);
    EXPECT_TRUE(events[late.get()].empty());
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("under way") != std::string::npos; }),
              1)
        << "one line a search";
    // Cancelled between two tries: nothing more is asked.
    late->leave();
    EXPECT_FALSE(late->busy());
    for (int i = 1; i <= 5; i++) {
        now += RETRY;
        late->poll(events[late.get()]);
    }
    EXPECT_EQ(host.refuse(), 5);
    // A new search does not wait for the old one's time.
    ASSERT_TRUE(late->find(2, 2, 0));
    EXPECT_EQ(host.refuse(), 6);
    EXPECT_TRUE(events[late.get()].empty());
}

// A copy refused while a match is under way meets the copy that looks once that match has ended.
TEST_F(RefusedSearch, ACopyRefusedMeetsTheCopyThatLooksOnceTheMatchEnds) {
    std::unique_ptr<MatchLobby> a = copy("a"), b = copy("b"), c = copy("c"), d = copy("d");
    startMatch(*a, *b);
    refusedBy(*a, *c);
    a->leave();  // the match ends for b
    pollAll({b.get()});
    EXPECT_TRUE(has(events[b.get()], MatchEvent::Kind::Failed));
    ASSERT_TRUE(d->find(2, 2, 0));
    ASSERT_TRUE(d->hosting());
    pollAll({c.get(), d.get()});
    EXPECT_FALSE(c->inMatch()) << "not before its retry time";
    now += RETRY;
    pollAll({c.get(), d.get()});
    ASSERT_TRUE(c->inMatch());
    EXPECT_EQ(d->players(), (std::vector<std::string>{"d#1", "c#2"}));
    EXPECT_TRUE(has(events[c.get()], MatchEvent::Kind::Found));
    EXPECT_FALSE(has(events[c.get()], MatchEvent::Kind::Failed));
    EXPECT_FALSE(c->busy());
}

// Refused by one match, then by the next one that began before its retry, it still goes on, and
// joins the third copy to look.
TEST_F(RefusedSearch, ACopyRefusedByTwoHostsInARowGoesOnLooking) {
    std::unique_ptr<MatchLobby> a = copy("a"), b = copy("b"), c = copy("c"), d = copy("d"), e = copy("e"),
                                f = copy("f");
    startMatch(*a, *b);
    refusedBy(*a, *c);
    a->leave();
    pollAll({b.get()});
    startMatch(*d, *e);  // before c asks again
    now += RETRY;
    pollAll({c.get(), d.get(), e.get()});
    EXPECT_FALSE(c->inMatch());
    EXPECT_TRUE(c->busy());
    EXPECT_EQ(d->players(), (std::vector<std::string>{"d#1", "e#2"}));
    EXPECT_FALSE(has(events[c.get()], MatchEvent::Kind::Failed));
    d->leave();
    pollAll({e.get()});
    ASSERT_TRUE(f->find(2, 2, 0));
    ASSERT_TRUE(f->hosting());
    now += RETRY;
    pollAll({c.get(), f.get()});
    ASSERT_TRUE(c->inMatch());
    EXPECT_EQ(f->players(), (std::vector<std::string>{"f#1", "c#2"}));
    EXPECT_FALSE(has(events[c.get()], MatchEvent::Kind::Failed));
}

// The host leaves, and nobody else looks, while the copy's retry waits: at its retry the copy finds
// the lobby free and hosts, and the next copy to look joins it.
TEST_F(RefusedSearch, AHostGoneWhileTheRetryWaitsLeavesTheCopyToHost) {
    std::unique_ptr<MatchLobby> a = copy("a"), b = copy("b"), c = copy("c"), d = copy("d");
    startMatch(*a, *b);
    refusedBy(*a, *c);
    a->leave();
    b->leave();
    EXPECT_FALSE(std::filesystem::exists(c->socketPath(0)));
    now += RETRY;
    pollAll({c.get()});
    ASSERT_TRUE(c->hosting());
    ASSERT_TRUE(d->find(2, 2, 0));
    pollAll({c.get(), d.get()});
    EXPECT_TRUE(c->inMatch() && d->inMatch());
    EXPECT_EQ(c->players(), (std::vector<std::string>{"c#1", "d#2"}));
    EXPECT_FALSE(has(events[c.get()], MatchEvent::Kind::Failed));
}

// A host that leaves before its match has started ends no search: the copy waiting in its lobby
// looks again after the retry time. Once the match has started, the host leaving ends it, as
// before.
TEST_F(RefusedSearch, AHostGoneBeforeItsMatchStartsLeavesTheCopyLooking) {
    std::unique_ptr<MatchLobby> a = copy("a"), b = copy("b"), c = copy("c");
    ASSERT_TRUE(a->find(3, 3, 0));
    ASSERT_TRUE(b->find(3, 3, 0));
    pollAll({a.get(), b.get()});
    EXPECT_EQ(b->waiting(), 2);
    EXPECT_FALSE(b->inMatch());
    a->leave();
    pollAll({b.get()});
    EXPECT_TRUE(b->busy());
    EXPECT_EQ(b->waiting(), 0);
    EXPECT_FALSE(has(events[b.get()], MatchEvent::Kind::Failed));
    now += RETRY;
    pollAll({b.get()});
    ASSERT_TRUE(b->hosting());
    ASSERT_TRUE(a->find(3, 3, 0));
    ASSERT_TRUE(c->find(3, 3, 0));
    pollAll({a.get(), b.get(), c.get()});
    EXPECT_EQ(b->players(), (std::vector<std::string>{"b#1", "a#2", "c#3"}));
    // Under way, the host leaving ends the match for the others: Failed.
    b->leave();
    pollAll({a.get(), c.get()});
    EXPECT_TRUE(has(events[a.get()], MatchEvent::Kind::Failed));
    EXPECT_FALSE(a->busy());
    EXPECT_FALSE(a->inMatch());
}

// A failure of another kind at a retry (here the lobby's lock cannot be opened) ends the search, as
// a failed search always did: Failed, and no more tries.
TEST_F(RefusedSearch, AFailureOfAnotherKindAtARetryEndsTheSearch) {
    std::unique_ptr<MatchLobby> late = copy("late");
    const std::string path = late->socketPath(0);
    RefusingHost host(path);
    ASSERT_TRUE(late->find(2, 2, 0));
    EXPECT_EQ(host.refuse(), 1);
    late->poll(events[late.get()]);
    ASSERT_TRUE(late->busy());
    std::filesystem::remove(path + ".lock");
    std::filesystem::create_directory(path + ".lock");
    LogCapture log;
    now += RETRY;
    late->poll(events[late.get()]);
    EXPECT_TRUE(has(events[late.get()], MatchEvent::Kind::Failed));
    EXPECT_TRUE(log.contains("cannot lock the lobby"));
    EXPECT_FALSE(late->busy());
    now += 10 * RETRY;
    late->poll(events[late.get()]);
    EXPECT_EQ(host.refuse(), 1);
}

// Copies of a game: the third copy looks while the first two play, by an automatic search or the
// matchmaking panel; it raises no error and keeps looking, and its match starts with the copy that
// looks once the first match has ended (the panel then closes).
TEST_F(RefusedSearch, AGameRefusedWhileAMatchIsUnderWayStartsItsMatchOnceItEnds) {
    for (int asked : {1, 0}) {
        SCOPED_TRACE(asked == 1 ? "automatic search" : "matchmaking panel");
        ServiceTemp root;
        ScopedLocalServices services(root.path / "lobby", [this] { return now; });
        std::vector<std::unique_ptr<GameFrame>> games = firstTwoInAMatch(root.path);
        ASSERT_EQ(games[0]->global(0), 1);
        std::unique_ptr<GameFrame>& a = games[0], &b = games[1], &c = games[2], &d = games[3];
        multiOf(*c)->action(asked, nullptr);
        tickAll({a.get(), b.get(), c.get()}, 5);
        EXPECT_EQ(c->global(0), 0);
        EXPECT_EQ(c->global(4), 0) << "no error";
        if (asked == 0) {
            ASSERT_EQ(c->shown().size(), 1u);
            EXPECT_EQ(c->shown()[0]->message, u"Looking for players: 0 of 2");
        }
        a.reset();  // the first match ends
        tickAll({b.get(), c.get()}, 3);
        EXPECT_EQ(b->global(4), 1);
        multiOf(*d)->action(1, nullptr);
        tickAll({c.get(), d.get()}, 3);
        EXPECT_EQ(c->global(0), 0) << "not before its retry time";
        now += RETRY;
        tickAll({c.get(), d.get()}, 6);
        EXPECT_EQ(c->global(0), 1);
        EXPECT_EQ(d->global(0), 1);
        EXPECT_EQ(c->global(4), 0);
        EXPECT_EQ(c->service()->getNPlayers(), 2);
        EXPECT_TRUE(c->shown().empty());
        EXPECT_EQ(c->run->rh2PauseCompteur, 0);
    }
}

// Two copies refused by one match ask again once it has ended: the first to ask hosts and the other
// joins it, and their match of two refuses the next copy to look.
TEST_F(RefusedSearch, TwoCopiesRefusedTogetherMeetOnceTheMatchEnds) {
    std::unique_ptr<MatchLobby> a = copy("a"), b = copy("b"), c = copy("c"), e = copy("e"), f = copy("f");
    startMatch(*a, *b);
    refusedBy(*a, *c);
    refusedBy(*a, *e);
    a->leave();
    b->leave();
    now += RETRY;
    pollAll({c.get(), e.get()});
    ASSERT_TRUE(c->inMatch() && e->inMatch());
    EXPECT_EQ(c->players(), (std::vector<std::string>{"c#1", "e#2"}));
    ASSERT_TRUE(f->find(2, 2, 0));
    pollAll({c.get(), e.get(), f.get()});
    EXPECT_FALSE(f->inMatch());
    EXPECT_TRUE(f->busy());
    EXPECT_EQ(c->players().size(), 2u);
}

// The retry comes while the host that left still waits for the lobby's lock to remove its socket:
// the copy waits for the lock too, then finds the socket dead and hosts in its place; the old host's
// late removal leaves the new socket, which the next copy joins.
TEST_F(RefusedSearch, ARetryWhileTheLeavingHostWaitsForTheLockHostsInItsPlace) {
    std::unique_ptr<MatchLobby> a = copy("a"), b = copy("b"), c = copy("c"), d = copy("d");
    startMatch(*a, *b);
    refusedBy(*a, *c);
    const std::string path = c->socketPath(0);
    const int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
    a->leave();
    EXPECT_TRUE(a->busy()) << "its socket waits to be removed";
    now += RETRY;
    pollAll({c.get()});
    EXPECT_FALSE(c->hosting());
    ::close(lockFd);
    pollAll({c.get()});
    ASSERT_TRUE(c->hosting());
    pollAll({a.get(), b.get()});
    EXPECT_FALSE(a->busy());
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(d->find(2, 2, 0));
    pollAll({c.get(), d.get()});
    EXPECT_TRUE(d->inMatch());
    EXPECT_EQ(c->players(), (std::vector<std::string>{"c#1", "d#2"}));
}

// The lobby's folder is removed while the retry waits: the retry makes it again, as a new search
// would, and the copy hosts there, found by the next copy to look.
TEST_F(RefusedSearch, ALobbyFolderRemovedBeforeTheRetryIsMadeAgain) {
    std::unique_ptr<MatchLobby> a = copy("a"), b = copy("b"), c = copy("c"), d = copy("d");
    startMatch(*a, *b);
    refusedBy(*a, *c);
    a->leave();
    b->leave();
    std::filesystem::remove_all(lobby);
    now += RETRY;
    pollAll({c.get()});
    EXPECT_FALSE(has(events[c.get()], MatchEvent::Kind::Failed));
    ASSERT_TRUE(c->hosting());
    EXPECT_TRUE(std::filesystem::is_directory(lobby));
    ASSERT_TRUE(d->find(2, 2, 0));
    pollAll({c.get(), d.get()});
    EXPECT_EQ(c->players(), (std::vector<std::string>{"c#1", "d#2"}));
}


// The retry time on clocks near either end of their range, and on a clock stepped back: the copy
// asks again once the retry time has passed since its refusal and not before, without overflow,
// and a clock read before the refusal asks at once rather than waiting for the clock to come back.
TEST_F(RefusedSearch, TheRetryTimeHoldsAtTheClocksEndsAndWhenItStepsBack) {
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max(), MIN = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* what;
        int64_t refusedAt;
        std::vector<std::pair<int64_t, int>> polls;  // the clock at a poll, the connections asked by then
    } cases[] = {
        {"at the end", MAX - RETRY, {{MAX - RETRY + 1, 1}, {MAX - 1, 1}, {MAX, 2}}},
        {"past the end", MAX - RETRY / 2, {{MAX - RETRY / 2 + 1, 1}, {MAX, 1}}},  // the retry never comes
        {"near the start", MIN, {{MIN + 1, 1}, {MIN + RETRY - 1, 1}, {MIN + RETRY, 2}}},
        {"stepped back", 100 * RETRY, {{0, 2}, {RETRY - 1, 2}, {RETRY, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MatchLobby> late = copy("late");
        std::filesystem::remove(late->socketPath(0));  // the last case's
        RefusingHost host(late->socketPath(0));
        ASSERT_TRUE(host.bound);
        now = c.refusedAt;
        ASSERT_TRUE(late->find(2, 2, 0));
        EXPECT_EQ(host.refuse(), 1);
        late->poll(events[late.get()]);  // takes the refusal
        for (const auto& [at, asked] : c.polls) {
            now = at;
            late->poll(events[late.get()]);
            EXPECT_EQ(host.refuse(), asked) << "at " << at;
            late->poll(events[late.get()]);
        }
        EXPECT_TRUE(late->busy());
        EXPECT_TRUE(events[late.get()].empty());
    }
}


// A match of two to three players under way takes no more until it asks for players: the copy it
// refused joins at its next retry after that.
TEST_F(RefusedSearch, ACopyRefusedByAMatchThatThenAddsPlayersJoinsIt) {
    std::unique_ptr<MatchLobby> a = copy("a"), b = copy("b"), c = copy("c");
    ASSERT_TRUE(a->find(2, 3, 0));
    ASSERT_TRUE(b->find(2, 3, 0));
    pollAll({a.get(), b.get()});
    ASSERT_TRUE(a->inMatch());
    refusedBy(*a, *c);
    ASSERT_TRUE(a->addPlayers());
    pollAll({a.get(), b.get(), c.get()});
    EXPECT_FALSE(c->inMatch()) << "not before its retry time";
    now += RETRY;
    pollAll({a.get(), b.get(), c.get()});
    ASSERT_TRUE(c->inMatch());
    EXPECT_EQ(a->players(), (std::vector<std::string>{"a#1", "b#2", "c#3"}));
    EXPECT_TRUE(has(events[c.get()], MatchEvent::Kind::Found));
}

// A game whose search was refused, and which then cancels its matchmaking panel or quits before
// the first match ends, is not in the match the next copy starts: that copy waits for players.
TEST_F(RefusedSearch, AGameRefusedThenCancelledOrEndedIsNotInTheNextMatch) {
    for (bool quits : {false, true}) {
        SCOPED_TRACE(quits ? "the game ends" : "the panel is cancelled");
        ServiceTemp root;
        ScopedLocalServices services(root.path / "lobby", [this] { return now; });
        std::vector<std::unique_ptr<GameFrame>> games = firstTwoInAMatch(root.path);
        ASSERT_EQ(games[0]->global(0), 1);
        std::unique_ptr<GameFrame>& a = games[0], &b = games[1], &c = games[2], &d = games[3];
        multiOf(*c)->action(0, nullptr);
        tickAll({a.get(), b.get(), c.get()}, 5);
        ASSERT_EQ(c->shown().size(), 1u);
        if (quits) {
            c.reset();
        } else {
            c->view.alerts.answer(0);
            tickAll({c.get()}, 2);
            EXPECT_TRUE(c->shown().empty());
            EXPECT_EQ(c->global(4), 0) << "a cancelled panel raises nothing";
        }
        a.reset();
        tickAll({b.get()}, 3);
        multiOf(*d)->action(1, nullptr);
        now += RETRY;
        for (int i = 0; i < 6; i++) {
            if (c) c->tick();
            d->tick();
        }
        EXPECT_EQ(d->global(0), 0);
        EXPECT_EQ(d->service()->getNPlayers(), 0);
        if (c) { EXPECT_EQ(c->global(0), 0); }
    }
}

}  // namespace refused_search_test
}  // namespace gstest
