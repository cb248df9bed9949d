// Matches between two applications of one game in one process, over this computer's service and a
// lobby folder of the test's: a message of one copy's action read by the other's expressions, the
// matchmaking panel and an automatic search started in one tick, a copy leaving, the hosting copy
// ending the match, a third copy joining after action 2, a text too long to send, a raw peer's
// bad packets, relays to a copy that pauses its reading and one that never reads, silent
// connections, the lobby's names and lock, copies finding and leaving in any order or killed while
// they host or hold the lock, and queued messages of every size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <future>
#include <thread>
#include <sys/un.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include "GameService/CRunGameCenterMultiplayer.h"
#include "Extensions/GameService/GameServiceFixture.h"
#include "Extensions/GameService/GameServiceMatchSupport.h"
#include "MatchLobby.h"
#include "Support/LogCapture.h"

namespace gstest {
namespace {

class GameServiceMatch : public ::testing::Test {
protected:
    GameServiceMatch() : lobby(tmp.path / "lobby"), services(lobby) {}
    ServiceTemp tmp;
    std::filesystem::path lobby;
    ScopedLocalServices services;
};

TEST_F(GameServiceMatch, AMessageOfOneCopysActionIsTheOthersExpression) {
    MatchSetup a, b;
    // Each copy greets the others when its match starts: the first unreliably to all, the second
    // reliably to player 0.
    a.events.push_back({{raised(MULTIPLAYER, 0, MATCH_MULTI)}, {action(MULTIPLAYER, act(5), MATCH_MULTI, {text(u"abc")})}});
    b.events.push_back(
        {{raised(MULTIPLAYER, 0, MATCH_MULTI)}, {action(MULTIPLAYER, act(4), MATCH_MULTI, {number(0), text(u"from two")})}});
    std::unique_ptr<GameFrame> first = copyOfGame(tmp.path, a), second = copyOfGame(tmp.path, b);
    ASSERT_NE(first->run, nullptr);
    ASSERT_NE(second->run, nullptr);
    tickAll({first.get(), second.get()}, 3);
    ASSERT_EQ(multiOf(*first)->action_, CRunGameCenterMultiplayer::READY);
    multiOf(*first)->action(1, nullptr);
    first->tick();
    multiOf(*second)->action(1, nullptr);
    tickAll({first.get(), second.get()}, 6);
    for (GameFrame* g : {first.get(), second.get()}) {
        EXPECT_EQ(g->global(0), 1);  // the match started once
        EXPECT_EQ(g->global(1), 1);  // one message each
        EXPECT_EQ(expressionInt(*g, 0), 2);
        EXPECT_EQ(expressionText(*g, 1), u"Ann");
    }
    EXPECT_EQ(first->service()->getPlayerAlias(1), u"Ann (2)");
    EXPECT_EQ(first->service()->matchPlayersIDs, second->service()->matchPlayersIDs);
    // Each reads the other's text, the sender's index in its own list.
    EXPECT_EQ(expressionText(*second, 2), u"abc");
    EXPECT_EQ(expressionInt(*second, 3), 0);
    EXPECT_EQ(expressionText(*first, 2), u"from two");
    EXPECT_EQ(expressionInt(*first, 3), 1);
    // The wire form: the code units, little-endian, nothing else.
    EXPECT_EQ(CESGameCenter::encodeMessage(u"abc"), (std::vector<uint8_t>{0x61, 0, 0x62, 0, 0x63, 0}));
    // A text over 32,767 code units is not sent: the error event.
    first->service()->sendAllPlayers(std::u16string(32768, u'x'), 0);
    first->service()->sendAllPlayers(std::u16string(32767, u'y'), 0);
    tickAll({first.get(), second.get()}, 2);
    EXPECT_EQ(first->global(4), 1);
    EXPECT_EQ(second->global(1), 2);
    EXPECT_EQ(second->service()->getData().size(), 32767u);
    EXPECT_EQ(second->service()->getData().back(), u'y');
    // A send to a player outside the list sends nothing.
    first->service()->sendPlayer(2, u"nobody", 0);
    tickAll({first.get(), second.get()}, 2);
    EXPECT_EQ(second->global(1), 2);
    EXPECT_EQ(first->global(4), 1);
}

TEST_F(GameServiceMatch, ThePanelAndAnAutomaticSearchStartInOneTick) {
    std::unique_ptr<GameFrame> first = copyOfGame(tmp.path), second = copyOfGame(tmp.path);
    tickAll({first.get(), second.get()}, 3);
    multiOf(*first)->action(0, nullptr);
    multiOf(*first)->action(1, nullptr);
    first->tick();
    ASSERT_EQ(first->shown().size(), 1u);
    EXPECT_EQ(first->shown()[0]->title, u"Matchmaking");
    EXPECT_EQ(first->shown()[0]->buttons, std::vector<std::u16string>{u"Cancel"});
    EXPECT_EQ(first->shown()[0]->message, u"Looking for players: 1 of 2");
    EXPECT_EQ(first->run->rh2PauseCompteur, 1);
    auto* lobby1 = dynamic_cast<platform::MatchLobby*>(first->service()->service()->matches());
    ASSERT_NE(lobby1, nullptr);
    EXPECT_TRUE(lobby1->hosting());
    // The second copy's search meets it: the panel closes, the run resumes, both matches start.
    multiOf(*second)->action(1, nullptr);
    tickAll({first.get(), second.get()}, 5);
    EXPECT_TRUE(first->shown().empty());
    EXPECT_EQ(first->run->rh2PauseCompteur, 0);
    EXPECT_EQ(first->global(0), 1);
    EXPECT_EQ(second->global(0), 1);
    // A cancelled panel raises nothing.
    std::unique_ptr<GameFrame> third = copyOfGame(tmp.path, {}, "other");
    tickAll({third.get()}, 3);
    multiOf(*third)->action(0, nullptr);
    third->tick();
    ASSERT_EQ(third->shown().size(), 1u);
    third->view.alerts.answer(0);
    tickAll({third.get()}, 3);
    EXPECT_EQ(third->run->rh2PauseCompteur, 0);
    EXPECT_EQ(third->global(4), 0);
    EXPECT_FALSE(third->service()->match);
}

TEST_F(GameServiceMatch, ACopyLeavingAndTheHostingCopyEndingTheMatch) {
    std::unique_ptr<GameFrame> first = copyOfGame(tmp.path), second = copyOfGame(tmp.path);
    tickAll({first.get(), second.get()}, 3);
    multiOf(*first)->action(1, nullptr);
    first->tick();
    multiOf(*second)->action(1, nullptr);
    tickAll({first.get(), second.get()}, 5);
    ASSERT_EQ(first->global(0), 1);
    second.reset();  // the second copy quits
    tickAll({first.get()}, 3);
    EXPECT_EQ(first->global(3), 1);
    EXPECT_EQ(first->service()->getPlayerIndex(), 1);
    EXPECT_EQ(first->service()->getNPlayers(), 1);  // the names were loaded again

    // When the hosting copy quits, the match ends for the others: the error event.
    std::unique_ptr<GameFrame> host = copyOfGame(tmp.path, {}, "docs2"), guest = copyOfGame(tmp.path, {}, "docs2");
    tickAll({host.get(), guest.get()}, 3);
    multiOf(*host)->action(1, nullptr);
    host->tick();
    multiOf(*guest)->action(1, nullptr);
    tickAll({host.get(), guest.get()}, 5);
    ASSERT_EQ(guest->global(0), 1);
    host.reset();
    tickAll({guest.get()}, 3);
    EXPECT_EQ(guest->global(3), 1);
    EXPECT_EQ(guest->global(4), 1);
    EXPECT_FALSE(guest->service()->match);
}

TEST_F(GameServiceMatch, AThirdCopyJoinsOnlyAfterAction2) {
    MatchSetup three;
    three.maxPlayers = 3;
    std::unique_ptr<GameFrame> a = copyOfGame(tmp.path, three), b = copyOfGame(tmp.path, three),
                               c = copyOfGame(tmp.path, three);
    std::vector<GameFrame*> all = {a.get(), b.get(), c.get()};
    tickAll(all, 3);
    multiOf(*a)->action(1, nullptr);
    a->tick();
    multiOf(*b)->action(1, nullptr);
    tickAll(all, 5);
    ASSERT_EQ(a->global(0), 1);
    // The match has begun: a third copy's search is refused, silently (it goes on looking).
    multiOf(*c)->action(1, nullptr);
    tickAll(all, 4);
    EXPECT_EQ(c->global(0), 0);
    EXPECT_EQ(c->global(4), 0);
    EXPECT_EQ(a->service()->getNPlayers(), 2);
    // After the first copy's action 2 it joins (a search asked anew asks at once).
    multiOf(*a)->action(2, nullptr);
    a->tick();
    multiOf(*c)->action(1, nullptr);
    tickAll(all, 6);
    EXPECT_EQ(c->global(0), 1);
    for (GameFrame* g : all) EXPECT_EQ(g->service()->getNPlayers(), 3);
    EXPECT_EQ(a->global(2), 1);  // connected
    EXPECT_EQ(b->global(2), 1);
    EXPECT_EQ(a->global(0), 2);  // the copy that added players hears its match start again
    EXPECT_EQ(c->service()->getPlayerAlias(2), u"Ann (3)");
}

// A peer of the lobby that writes packets by hand.
class RawPeer {
public:
    explicit RawPeer(const std::string& path) {
        fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawPeer() { ::close(fd); }
    void send(const std::vector<uint8_t>& packet) const { ::send(fd, packet.data(), packet.size(), 0); }
    // Whether the lobby has closed the connection (what waits before the end is read away).
    bool closedByLobby() const {
        std::vector<uint8_t> buffer(platform::MatchLobby::MAX_PACKET);
        for (;;) {
            ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }
    int fd = -1;
    bool connected = false;
};

std::vector<uint8_t> helloPacket(const std::string& id, const std::string& alias) {
    std::vector<uint8_t> p = {platform::MatchLobby::HELLO, 2, 0, 0, 0, 2, 0, 0, 0};
    auto text = [&](const std::string& s) {
        p.push_back(static_cast<uint8_t>(s.size() & 0xFF));
        p.push_back(static_cast<uint8_t>(s.size() >> 8));
        p.insert(p.end(), s.begin(), s.end());
    };
    text(id);
    text(alias);
    return p;
}

// A copy of the game that has started an automatic search and hosts its lobby.
std::unique_ptr<GameFrame> hostingCopy(const std::filesystem::path& root, platform::MatchLobby*& lobby) {
    std::unique_ptr<GameFrame> first = copyOfGame(root);
    tickAll({first.get()}, 3);
    multiOf(*first)->action(1, nullptr);
    first->tick();
    lobby = first->service() != nullptr ? dynamic_cast<platform::MatchLobby*>(first->service()->service()->matches())
                                        : nullptr;
    return first;
}

TEST_F(GameServiceMatch, ARawPeersBadPacketsAreDroppedWithOneLine) {
    platform::MatchLobby* lobby1 = nullptr;
    std::unique_ptr<GameFrame> first = hostingCopy(tmp.path, lobby1);
    ASSERT_NE(lobby1, nullptr);
    LogCapture log;
    RawPeer raw(lobby1->socketPath(0));
    ASSERT_TRUE(raw.connected);
    raw.send({0x7F, 1, 2, 3});                                              // an unknown kind
    raw.send(std::vector<uint8_t>(platform::MatchLobby::MAX_PACKET + 1, 3));  // over 64 KiB
    raw.send({platform::MatchLobby::DATA, 0, 0, 1, 0, 'x', 0});              // data before its hello
    raw.send(helloPacket("raw", std::string(300, 'r')));                    // an alias cut to 256
    tickAll({first.get()}, 4);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("dropped from a peer") != std::string::npos; }),
              1);
    // The peer is in the match, its alias cut and numbered.
    ASSERT_EQ(first->global(0), 1);
    const std::u16string cut(256, u'r'), numbered = u" (2)";
    EXPECT_EQ(first->service()->getPlayerAlias(1), cut + numbered);
    EXPECT_EQ(first->service()->getData(), u"");
    // An odd-length message loses its last byte.
    raw.send({platform::MatchLobby::DATA, 0, 0, 2, 0, 'h', 0, 'i', 0, '!'});
    tickAll({first.get()}, 2);
    EXPECT_EQ(first->global(1), 1);
    EXPECT_EQ(first->service()->getData(), u"hi");
    EXPECT_EQ(first->service()->getPlayerIndex(), 1);
    // A peer past the maximum is refused and its data never reaches the game.
    RawPeer late(lobby1->socketPath(0));
    ASSERT_TRUE(late.connected);
    late.send(helloPacket("late", "Late"));
    late.send({platform::MatchLobby::DATA, 0, 0, 3, 0, 'z', 0});
    tickAll({first.get()}, 3);
    EXPECT_EQ(first->global(1), 1);
    EXPECT_EQ(first->service()->getNPlayers(), 2);
}

// Many packets waiting at once are read in batches: every one arrives, in order, at most 64 a poll
// and the rest at the next; a copy that quits then leaves the match.
TEST_F(GameServiceMatch, ManyWaitingPacketsArriveInOrderAcrossPolls) {
    platform::MatchLobby::Options o;
    o.folder = lobby.string();
    o.gameName = "batch";
    o.playerId = "host";
    o.alias = "Host";
    platform::MatchLobby host(o);
    ASSERT_TRUE(host.find(2, 2, 0));
    auto dataPacket = [](int i) {
        return std::vector<uint8_t>{platform::MatchLobby::DATA, 0, 0, 0, 0, static_cast<uint8_t>(i), 0};
    };
    auto messages = [](const std::vector<platform::MatchEvent>& events) {
        std::vector<int> got;
        for (const platform::MatchEvent& e : events)
            if (e.kind == platform::MatchEvent::Kind::Data && e.playerId == "raw#2" && e.data.size() == 2)
                got.push_back(e.data[0]);
        return got;
    };
    std::vector<int> first63(63), all70(70);
    for (int i = 0; i < 70; i++) all70[static_cast<size_t>(i)] = i;
    std::copy(all70.begin(), all70.begin() + 63, first63.begin());
    std::vector<platform::MatchEvent> events;
    {
        RawPeer raw(host.socketPath(0));
        ASSERT_TRUE(raw.connected);
        raw.send(helloPacket("raw", "Raw"));
        for (int i = 0; i < 70; i++) raw.send(dataPacket(i));
        host.poll(events);  // the hello and 63 messages
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].kind, platform::MatchEvent::Kind::Found);
        EXPECT_EQ(messages(events), first63);
        host.poll(events);
        EXPECT_EQ(messages(events), all70);
    }  // the copy quits
    events.clear();
    host.poll(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.back().kind, platform::MatchEvent::Kind::Disconnected);
    EXPECT_EQ(events.back().playerId, "raw#2");
    EXPECT_EQ(host.players(), std::vector<std::string>{"host#1"});
}

// The messages from `from` in the events, as bytes.
std::vector<std::vector<uint8_t>> messagesFrom(const std::vector<platform::MatchEvent>& events, const std::string& from) {
    std::vector<std::vector<uint8_t>> out;
    for (const platform::MatchEvent& e : events)
        if (e.kind == platform::MatchEvent::Kind::Data && e.playerId == from) out.push_back(e.data);
    return out;
}

// A message of `bytes` bytes that tells its number.
std::vector<uint8_t> numberedMessage(size_t number, size_t bytes) {
    std::vector<uint8_t> m(bytes, static_cast<uint8_t>(number * 7));
    m[0] = static_cast<uint8_t>(number & 0xFF);
    m[1] = static_cast<uint8_t>(number >> 8);
    return m;
}

// Three copies: the hosting one, one that sends, and one that stops reading for a while. What the
// hosting copy relays to the paused one waits for it, and it then gets every message, in order.
TEST_F(GameServiceMatch, ACopyThatPausesItsReadingGetsEveryRelayedMessageInOrder) {
    platform::MatchLobby host(lobbyOptions(lobby, "relay", "a")), sender(lobbyOptions(lobby, "relay", "b")),
        paused(lobbyOptions(lobby, "relay", "c"));
    ASSERT_TRUE(host.find(3, 3, 0));
    std::vector<platform::MatchEvent> hostEvents, senderEvents, pausedEvents;
    ASSERT_TRUE(sender.find(3, 3, 0));
    host.poll(hostEvents);
    sender.poll(senderEvents);
    ASSERT_TRUE(paused.find(3, 3, 0));
    for (int i = 0; i < 10 && !(sender.inMatch() && paused.inMatch()); i++) {
        host.poll(hostEvents);
        sender.poll(senderEvents);
        paused.poll(pausedEvents);
    }
    ASSERT_TRUE(host.inMatch() && sender.inMatch() && paused.inMatch());
    // 1,000 messages of 64 code units, then 20 of 60,000 bytes, to everyone.
    std::vector<std::vector<uint8_t>> sent;
    for (size_t i = 0; i < 1000; i++) sent.push_back(numberedMessage(i, 128));
    for (size_t i = 1000; i < 1020; i++) sent.push_back(numberedMessage(i, 60000));
    pausedEvents.clear();
    for (const std::vector<uint8_t>& m : sent) {
        ASSERT_TRUE(sender.send(m, std::string(), false));
        sender.poll(senderEvents);
        host.poll(hostEvents);
    }
    for (int i = 0; i < 200; i++) {
        sender.poll(senderEvents);
        host.poll(hostEvents);
    }
    const std::vector<std::vector<uint8_t>> atHost = messagesFrom(hostEvents, "b#2");
    EXPECT_EQ(atHost.size(), sent.size());
    EXPECT_TRUE(atHost == sent) << "every message, in order";
    // The paused copy reads again.
    for (int i = 0; i < 400 && messagesFrom(pausedEvents, "b#2").size() < sent.size(); i++) {
        host.poll(hostEvents);
        paused.poll(pausedEvents);
    }
    const std::vector<std::vector<uint8_t>> atPaused = messagesFrom(pausedEvents, "b#2");
    EXPECT_EQ(atPaused.size(), sent.size());
    EXPECT_TRUE(atPaused == sent) << "every message, in order";
    EXPECT_EQ(paused.players().size(), 3u);
    EXPECT_TRUE(std::none_of(pausedEvents.begin(), pausedEvents.end(), [](const platform::MatchEvent& e) {
        return e.kind == platform::MatchEvent::Kind::Failed;
    }));
}

// A copy that never reads is dropped once what waits for it passes the bound: the hosting game hears
// that it left and raises its error condition, with one log line; the match goes on.
TEST_F(GameServiceMatch, ACopyThatNeverReadsIsDroppedPastTheBound) {
    platform::MatchLobby* lobby1 = nullptr;
    std::unique_ptr<GameFrame> first = hostingCopy(tmp.path, lobby1);
    ASSERT_NE(lobby1, nullptr);
    RawPeer raw(lobby1->socketPath(0));
    ASSERT_TRUE(raw.connected);
    raw.send(helloPacket("raw", "Raw"));
    tickAll({first.get()}, 3);
    ASSERT_EQ(first->global(0), 1);
    ASSERT_EQ(first->service()->getNPlayers(), 2);
    LogCapture log;
    const std::u16string big(CESGameCenter::MAX_MESSAGE_UNITS, u'x');
    const size_t enough = platform::MatchLobby::MAX_QUEUED / (2 * big.size()) + 64;
    for (size_t i = 0; i < enough && first->global(3) == 0; i++) {
        first->service()->sendAllPlayers(big, 0);
        first->tick();
    }
    first->tick();
    EXPECT_EQ(first->global(3), 1) << "disconnected";
    EXPECT_EQ(first->global(4), 1) << "error";
    EXPECT_TRUE(log.contains("too slow"));
    EXPECT_EQ(first->service()->getNPlayers(), 1);
    EXPECT_TRUE(raw.closedByLobby());
}

// Connections that say no hello are bounded, the oldest dropped first, and none stays past the
// hello time; a copy then still joins.
TEST_F(GameServiceMatch, SilentConnectionsAreBoundedAndDropped) {
    platform::MatchLobby::Options o = lobbyOptions(lobby, "silent", "host");
    o.helloMillis = 200;
    platform::MatchLobby host(o);
    ASSERT_TRUE(host.find(2, 2, 0));
    std::vector<std::unique_ptr<RawPeer>> silent;
    std::vector<platform::MatchEvent> events;
    for (size_t i = 0; i < platform::MatchLobby::MAX_SILENT + 4; i++) {
        silent.push_back(std::make_unique<RawPeer>(host.socketPath(0)));
        ASSERT_TRUE(silent.back()->connected);
    }
    host.poll(events);
    for (size_t i = 0; i < silent.size(); i++) EXPECT_EQ(silent[i]->closedByLobby(), i < 4) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    host.poll(events);
    for (size_t i = 0; i < silent.size(); i++) EXPECT_TRUE(silent[i]->closedByLobby()) << i;
    RawPeer copy(host.socketPath(0));
    copy.send(helloPacket("late", "Late"));
    host.poll(events);
    EXPECT_EQ(host.players(), (std::vector<std::string>{"host#1", "late#2"}));
}

TEST_F(GameServiceMatch, EachGameNameHasASocketOfItsOwn) {
    using platform::MatchLobby;
    const std::string longA = std::string(200, 'a') + "1", longB = std::string(200, 'a') + "2";
    const std::string names[] = {"Duel A", "Duel.A", "Duel_A", "Duel%20A", "", "%", "caf\xC3\xA9", longA, longB,
                                 std::string(46, 'b') + std::string(7, '.'), std::string(45, 'b') + std::string(7, '.')};
    std::vector<std::string> made;
    for (const std::string& n : names) {
        std::string s = MatchLobby::socketName(n);
        EXPECT_LE(s.size(), MatchLobby::MAX_NAME) << n;
        EXPECT_FALSE(s.empty()) << n;
        for (char c : s) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_%~", c)) << n;
        EXPECT_EQ(std::count(made.begin(), made.end(), s), 0) << n << " shares " << s;
        made.push_back(s);
    }
    EXPECT_EQ(MatchLobby::socketName("Duel A"), "Duel%20A");
    // A cut name keeps whole escapes before its hash.
    for (size_t bs : {45u, 46u}) {
        const std::string cut = MatchLobby::socketName(std::string(bs, 'b') + std::string(7, '.'));
        EXPECT_EQ(cut.substr(0, bs), std::string(bs, 'b'));
        EXPECT_EQ(cut[bs], '~') << cut;
    }
    // Copies of the two games look for each other in vain: each hosts its own.
    MatchLobby a(lobbyOptions(lobby, "Duel A", "a")), b(lobbyOptions(lobby, "Duel.A", "b"));
    ASSERT_TRUE(a.find(2, 2, 0));
    ASSERT_TRUE(b.find(2, 2, 0));
    EXPECT_TRUE(a.hosting());
    EXPECT_TRUE(b.hosting());
    EXPECT_NE(a.socketPath(0), b.socketPath(0));
}

// Holds the lock of a lobby's socket from another open file, as another copy does.
class HeldLobbyLock {
public:
    explicit HeldLobbyLock(const std::string& socketPath) {
        fd = ::open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLobbyLock() { release(); }
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fd = -1;
    bool held = false;
};

// Runs the call on another thread and tells whether it came back within a generous time: a call
// that waits for the lock would stay until the lock is released.
bool returnsWhileHeld(const std::function<void()>& call) {
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread t(std::move(task));
    const bool back = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    t.detach();
    return back;
}

// Another copy holding the lobby's lock delays a search and the removal of a left socket, never the
// call: each goes on at the polls after the lock is released.
TEST_F(GameServiceMatch, AHeldLobbyLockDelaysFindAndLeaveToALaterPoll) {
    platform::MatchLobby a(lobbyOptions(lobby, "locked", "a")), b(lobbyOptions(lobby, "locked", "b"));
    const std::string path = a.socketPath(0);
    std::vector<platform::MatchEvent> events;
    {
        HeldLobbyLock other(path);
        ASSERT_TRUE(other.held);
        bool found = false;
        ASSERT_TRUE(returnsWhileHeld([&] { found = a.find(2, 2, 0); }));
        EXPECT_TRUE(found);
        EXPECT_TRUE(a.busy());
        for (int i = 0; i < 3; i++) a.poll(events);
        EXPECT_FALSE(a.hosting());
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(events.empty());
    }
    a.poll(events);
    EXPECT_FALSE(a.busy());
    EXPECT_TRUE(a.hosting());
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(b.find(2, 2, 0));
    for (int i = 0; i < 3; i++) {
        a.poll(events);
        b.poll(events);
    }
    ASSERT_TRUE(a.inMatch() && b.inMatch());
    // The hosting copy leaves while the lock is held: nobody reaches it any more, its socket's file
    // goes once the lock is free.
    {
        HeldLobbyLock other(path);
        ASSERT_TRUE(other.held);
        ASSERT_TRUE(returnsWhileHeld([&] { a.leave(); }));
        EXPECT_FALSE(a.hosting());
        EXPECT_TRUE(a.busy());
        a.poll(events);
        EXPECT_TRUE(std::filesystem::exists(path));
        events.clear();
        b.poll(events);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, platform::MatchEvent::Kind::Failed);
    }
    a.poll(events);
    EXPECT_FALSE(a.busy());
    EXPECT_FALSE(std::filesystem::exists(path));
    // A socket another copy bound after this one's was found stale is not removed.
    ASSERT_TRUE(a.find(2, 2, 0));
    ASSERT_TRUE(a.hosting());
    {
        HeldLobbyLock other(path);
        a.leave();
    }
    ASSERT_TRUE(b.find(2, 2, 0));  // finds the left socket stale and binds its own
    ASSERT_TRUE(b.hosting());
    a.poll(events);
    EXPECT_FALSE(a.busy());
    EXPECT_TRUE(std::filesystem::exists(path));
    platform::MatchLobby c(lobbyOptions(lobby, "locked", "c"));
    ASSERT_TRUE(c.find(2, 2, 0));
    EXPECT_FALSE(c.hosting());
}

// A hosting copy that takes no connection (its queue of connections full) does not hold up a copy
// that looks for it: the search goes on at the next polls and joins once the host accepts.
TEST_F(GameServiceMatch, AHostThatTakesNoConnectionIsAskedAgainAtTheNextPoll) {
    platform::MatchLobby::Options o = lobbyOptions(lobby, "backlog", "host");
    o.helloMillis = 100;
    platform::MatchLobby host(o), late(lobbyOptions(lobby, "backlog", "late"));
    ASSERT_TRUE(host.find(2, 2, 0));
    const std::string path = host.socketPath(0);
    std::vector<int> waiting;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    for (int i = 0; i < 200; i++) {
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            EXPECT_EQ(errno, EAGAIN);
            ::close(fd);
            break;
        }
        waiting.push_back(fd);
    }
    ASSERT_LT(waiting.size(), 200u);
    bool found = false;
    ASSERT_TRUE(returnsWhileHeld([&] { found = late.find(2, 2, 0); }));
    EXPECT_TRUE(found);
    EXPECT_TRUE(late.busy());
    EXPECT_FALSE(late.hosting());
    std::vector<platform::MatchEvent> events;
    for (int i = 0; i < 40 && !late.inMatch(); i++) {
        host.poll(events);  // takes the waiting connections, and drops them as they stay silent
        late.poll(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(late.inMatch());
    EXPECT_EQ(host.players(), (std::vector<std::string>{"host#1", "late#2"}));
    for (int fd : waiting) ::close(fd);
}

// A copy that never reads, sent messages of one character as fast as they go: what waits for it is
// held in blocks counted whole, so it is dropped once they pass the bound, however small the
// messages.
TEST_F(GameServiceMatch, ACopyThatNeverReadsSmallMessagesIsDroppedWithinTheBound) {
    platform::MatchLobby host(lobbyOptions(lobby, "small", "host"));
    ASSERT_TRUE(host.find(2, 2, 0));
    RawPeer raw(host.socketPath(0));
    ASSERT_TRUE(raw.connected);
    raw.send(helloPacket("raw", "Raw"));
    std::vector<platform::MatchEvent> events;
    host.poll(events);
    ASSERT_TRUE(host.inMatch());
    const std::vector<uint8_t> one = {'x', 0};
    size_t sent = 0, most = 0;
    auto lost = [&] {
        return std::any_of(events.begin(), events.end(), [](const platform::MatchEvent& e) {
            return e.kind == platform::MatchEvent::Kind::Lost && e.playerId == "raw#2";
        });
    };
    LogCapture log;
    while (!lost() && sent < 20'000'000) {
        for (int i = 0; i < 4096; i++, sent++) ASSERT_TRUE(host.send(one, std::string(), false));
        most = std::max(most, host.queuedBytes());
        host.poll(events);
    }
    ASSERT_TRUE(lost());
    EXPECT_LE(most, platform::MatchLobby::MAX_QUEUED);
    // Nearly the bound was taken by messages: each costs its packet and its length, no more.
    const size_t packet = 5 + one.size() + 4;
    EXPECT_GT(sent, (platform::MatchLobby::MAX_QUEUED - platform::MatchLobby::QUEUE_BLOCK) / packet);
    EXPECT_EQ(host.queuedBytes(), 0u);
    EXPECT_TRUE(log.contains("too slow"));
    EXPECT_TRUE(raw.closedByLobby());
    EXPECT_EQ(host.players(), std::vector<std::string>{"host#1"});
}

// A copy showing the matchmaking panel, cancelled while another copy holds the lobby's lock: the
// game goes on, and the socket's file is removed at a tick after the lock is released.
TEST_F(GameServiceMatch, ASearchCancelledWhileTheLobbyIsLockedEndsAtALaterTick) {
    std::unique_ptr<GameFrame> first = copyOfGame(tmp.path);
    tickAll({first.get()}, 3);
    auto* lobby1 = dynamic_cast<platform::MatchLobby*>(first->service()->service()->matches());
    ASSERT_NE(lobby1, nullptr);
    const std::string path = lobby1->socketPath(0);
    {
        HeldLobbyLock other(path);
        multiOf(*first)->action(0, nullptr);
        tickAll({first.get()}, 2);
        ASSERT_EQ(first->shown().size(), 1u);
        EXPECT_FALSE(lobby1->hosting());
    }
    tickAll({first.get()}, 2);
    ASSERT_TRUE(lobby1->hosting());
    {
        HeldLobbyLock other(path);
        first->view.alerts.answer(0);
        tickAll({first.get()}, 2);
        EXPECT_TRUE(first->shown().empty());
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    tickAll({first.get()}, 2);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(lobby1->busy());
    EXPECT_EQ(first->global(4), 0);
}

// Copies starting together over a socket left by a copy that ended: one hosts, the others join it.
TEST_F(GameServiceMatch, CopiesStartingTogetherOverAStaleSocketHaveOneHost) {
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        const std::string game = "stale" + std::to_string(round);
        {
            platform::MatchLobby probe(lobbyOptions(lobby, game, "probe"));
            const std::string path = probe.socketPath(0);
            int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);  // the socket's file stays, nobody behind it
        }
        constexpr int COPIES = 4;
        std::vector<std::unique_ptr<platform::MatchLobby>> copies;
        for (int i = 0; i < COPIES; i++)
            copies.push_back(std::make_unique<platform::MatchLobby>(lobbyOptions(lobby, game, "p" + std::to_string(i))));
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        std::vector<char> found(COPIES, 0);
        for (int i = 0; i < COPIES; i++)
            threads.emplace_back([&, i] {
                ready++;
                while (ready < COPIES) {
                }
                found[static_cast<size_t>(i)] = copies[static_cast<size_t>(i)]->find(COPIES, COPIES, 0) ? 1 : 0;
            });
        for (std::thread& t : threads) t.join();
        // A copy that found the lobby locked by another goes on with its search at its next polls.
        std::vector<platform::MatchEvent> events;
        for (int i = 0; i < 20 && std::any_of(copies.begin(), copies.end(), [](auto& c) { return c->busy(); }); i++)
            for (auto& c : copies) c->poll(events);
        int hosts = 0;
        platform::MatchLobby* host = nullptr;
        for (int i = 0; i < COPIES; i++) {
            EXPECT_TRUE(found[static_cast<size_t>(i)]) << i;
            EXPECT_FALSE(copies[static_cast<size_t>(i)]->busy()) << i;
            if (copies[static_cast<size_t>(i)]->hosting()) {
                hosts++;
                host = copies[static_cast<size_t>(i)].get();
            }
        }
        ASSERT_EQ(hosts, 1);
        // Every other copy joins it.
        for (int i = 0; i < 5; i++)
            for (auto& c : copies) c->poll(events);
        EXPECT_EQ(host->players().size(), static_cast<size_t>(COPIES));
        EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                                 [](const platform::MatchEvent& e) { return e.kind == platform::MatchEvent::Kind::Failed; }));
    }
}


// Eight copies finding, leaving, and leaving and finding again at once, in a seeded order, while
// another copy now and then holds the lobby's lock: a copy that left never removes the socket of one
// that took the name after it, so there is never more than one hosting copy; once all look again,
// they all meet in its match.
TEST_F(GameServiceMatch, CopiesFindingAndLeavingInAnyOrderHaveOneHost) {
    for (unsigned seed = 1; seed <= 30; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 order(seed);
        const std::string game = "churn" + std::to_string(seed);
        constexpr int COPIES = 8;
        std::vector<std::unique_ptr<platform::MatchLobby>> copies;
        for (int i = 0; i < COPIES; i++)
            copies.push_back(std::make_unique<platform::MatchLobby>(lobbyOptions(lobby, game, "p" + std::to_string(i))));
        const std::string path = copies[0]->socketPath(0);
        std::unique_ptr<HeldLobbyLock> other;
        std::vector<platform::MatchEvent> events;
        for (int step = 0; step < 400; step++) {
            platform::MatchLobby& c = *copies[order() % COPIES];
            switch (order() % 10) {
                case 0: c.find(2, COPIES, 0); break;
                case 1: c.leave(); break;
                case 2:
                    c.leave();
                    c.find(2, COPIES, 0);
                    break;
                case 3:
                    if (other) other.reset();
                    else other = std::make_unique<HeldLobbyLock>(path);
                    break;
                default: c.poll(events);
            }
            ASSERT_LE(std::count_if(copies.begin(), copies.end(), [](auto& k) { return k->hosting(); }), 1) << step;
        }
        other.reset();
        for (auto& c : copies) c->leave();
        for (auto& c : copies) ASSERT_TRUE(c->find(COPIES, COPIES, 0));
        events.clear();
        for (int i = 0; i < 30; i++)
            for (auto& c : copies) c->poll(events);
        ASSERT_EQ(std::count_if(copies.begin(), copies.end(), [](auto& k) { return k->hosting(); }), 1);
        for (auto& c : copies) {
            EXPECT_FALSE(c->busy());
            EXPECT_EQ(c->players().size(), static_cast<size_t>(COPIES));
        }
        EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                                 [](const platform::MatchEvent& e) { return e.kind == platform::MatchEvent::Kind::Failed; }));
    }
}

// Copies in processes of their own: a hosting copy, or one holding the lobby's lock, killed at
// once; the copies left find again and meet, one of them hosting.
TEST_F(GameServiceMatch, ACopyKilledWhileHostingOrHoldingTheLockLeavesTheOthersToMeet) {
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        const std::string game = "kill" + std::to_string(round);
        // A copy refused by the killed copy's match looks again after its retry time, short here.
        platform::MatchLobby::Options ob = lobbyOptions(lobby, game, "b"), oc = lobbyOptions(lobby, game, "c");
        ob.retryMillis = oc.retryMillis = 20;
        platform::MatchLobby b(ob), c(oc);
        const std::string path = b.socketPath(0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (round % 2 == 0) {
                platform::MatchLobby a(lobbyOptions(lobby, game, "a"));
                a.find(2, 3, 0);
                std::vector<platform::MatchEvent> ignored;
                for (;;) {
                    a.poll(ignored);
                    ignored.clear();
                    ::usleep(200);
                }
            }
            HeldLobbyLock held(path);
            for (;;) ::pause();
        }
        ::usleep(static_cast<useconds_t>(2000 + (round * 997) % 20000));
        std::vector<platform::MatchEvent> events;
        // A copy told its search or its match failed looks again.
        auto poll = [&](platform::MatchLobby& l) {
            events.clear();
            l.poll(events);
            if (std::any_of(events.begin(), events.end(),
                            [](const platform::MatchEvent& e) { return e.kind == platform::MatchEvent::Kind::Failed; }))
                l.find(2, 3, 0);
        };
        b.find(2, 3, 0);
        for (int i = 0; i < round % 7; i++) poll(b);
        c.find(2, 3, 0);
        for (int i = 0; i < round % 5; i++) {
            poll(b);
            poll(c);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        for (int i = 0; i < 30 || (i < 5000 && !(b.inMatch() && c.inMatch())); i++) {
            poll(b);
            poll(c);
            if (i >= 30) ::usleep(1000);
        }
        EXPECT_NE(b.hosting(), c.hosting());
        EXPECT_TRUE(b.inMatch() && c.inMatch());
    }
}

// Messages of no bytes, of one, of those that fill a queue's block exactly or pass it by a byte, and
// of 64 KiB, wait for a copy that does not read: once it reads again, every one arrives whole and in
// order. Past the bound the copy is dropped; then a message to it is refused, one to all still goes,
// and the dropped copy's match ends.
TEST_F(GameServiceMatch, QueuedMessagesOfEverySizeArriveWholeAndTheDroppedCopyIsRefused) {
    using platform::MatchLobby;
    constexpr size_t PACKET = 4 + 5;  // a queued packet's length and header
    const size_t sizes[] = {0, 1, MatchLobby::QUEUE_BLOCK / 4 - PACKET, MatchLobby::QUEUE_BLOCK / 4 - PACKET + 1,
                            MatchLobby::QUEUE_BLOCK / 8 - PACKET, MatchLobby::MAX_MESSAGE, 1000};
    for (unsigned seed = 1; seed <= 2; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const std::string game = "sizes" + std::to_string(seed);
        MatchLobby host(lobbyOptions(lobby, game, "h")), c(lobbyOptions(lobby, game, "c"));
        ASSERT_TRUE(host.find(2, 2, 0));
        ASSERT_TRUE(c.find(2, 2, 0));
        std::vector<platform::MatchEvent> hostEvents, events;
        for (int i = 0; i < 5; i++) {
            host.poll(hostEvents);
            c.poll(events);
        }
        ASSERT_TRUE(host.inMatch() && c.inMatch());
        std::vector<std::vector<uint8_t>> sent;
        while (host.queuedBytes() < MatchLobby::MAX_QUEUED - 3 * MatchLobby::QUEUE_BLOCK) {
            std::vector<uint8_t> m(sizes[random() % std::size(sizes)]);
            for (uint8_t& b : m) b = static_cast<uint8_t>(random());
            ASSERT_TRUE(host.send(m, seed == 1 ? std::string() : std::string("c#2"), false));
            sent.push_back(std::move(m));
            if (random() % 50 == 0) host.poll(hostEvents);
        }
        events.clear();
        for (int i = 0; i < 5000 && messagesFrom(events, "h#1").size() < sent.size(); i++) {
            host.poll(hostEvents);
            c.poll(events);
        }
        EXPECT_TRUE(messagesFrom(events, "h#1") == sent) << "every message, whole and in order";
        EXPECT_EQ(host.queuedBytes(), 0u);
        LogCapture log;
        for (size_t i = 0; host.players().size() == 2 && i < 100000; i++) {
            host.send(std::vector<uint8_t>(i % 2 ? MatchLobby::MAX_MESSAGE : 3), std::string(), false);
            ASSERT_LE(host.queuedBytes(), MatchLobby::MAX_QUEUED);
            if (i % 100 == 99) host.poll(hostEvents);
        }
        host.poll(hostEvents);
        EXPECT_TRUE(log.contains("too slow"));
        EXPECT_EQ(host.players(), std::vector<std::string>{"h#1"});
        EXPECT_FALSE(host.send(std::vector<uint8_t>(3), "c#2", false));
        EXPECT_TRUE(host.send(std::vector<uint8_t>(3), std::string(), false));
        EXPECT_EQ(host.queuedBytes(), 0u);
        events.clear();
        auto failed = [&] {
            return std::any_of(events.begin(), events.end(),
                               [](const platform::MatchEvent& e) { return e.kind == platform::MatchEvent::Kind::Failed; });
        };
        for (int i = 0; i < 3000 && !failed(); i++) c.poll(events);
        EXPECT_TRUE(failed());
        EXPECT_FALSE(c.send(std::vector<uint8_t>(3), std::string(), false));
    }
}

// Two games start their searches, one with the panel, while another copy holds the lobby's lock:
// neither is told of an error, and both matches start once the lock is free, with two players. The
// hosting game then quits while the lock is held, and the other looks again at once with a new copy:
// they meet once it is free.
TEST_F(GameServiceMatch, GamesSearchingWhileTheLobbyIsLockedMeetOnceItIsFree) {
    std::unique_ptr<GameFrame> first = copyOfGame(tmp.path), second = copyOfGame(tmp.path);
    tickAll({first.get(), second.get()}, 3);
    auto* lobby1 = dynamic_cast<platform::MatchLobby*>(first->service()->service()->matches());
    ASSERT_NE(lobby1, nullptr);
    const std::string path = lobby1->socketPath(0);
    {
        HeldLobbyLock other(path);
        multiOf(*first)->action(1, nullptr);
        multiOf(*second)->action(0, nullptr);
        tickAll({first.get(), second.get()}, 5);
        for (GameFrame* g : {first.get(), second.get()}) {
            EXPECT_EQ(g->global(0), 0);
            EXPECT_EQ(g->global(4), 0);
        }
        EXPECT_EQ(second->shown().size(), 1u);
    }
    tickAll({first.get(), second.get()}, 5);
    for (GameFrame* g : {first.get(), second.get()}) {
        EXPECT_EQ(g->global(0), 1);
        EXPECT_EQ(g->global(4), 0);
        EXPECT_EQ(g->service()->getNPlayers(), 2);
    }
    EXPECT_TRUE(second->shown().empty());
    std::unique_ptr<GameFrame> third = copyOfGame(tmp.path);
    tickAll({third.get()}, 3);
    {
        HeldLobbyLock other(path);
        if (lobby1->hosting()) first.swap(second);
        second.reset();  // the hosting game quits
        tickAll({first.get(), third.get()}, 3);
        EXPECT_EQ(first->global(4), 1);
        multiOf(*first)->action(1, nullptr);
        multiOf(*third)->action(1, nullptr);
        tickAll({first.get(), third.get()}, 3);
        EXPECT_EQ(first->global(0), 1);
    }
    tickAll({first.get(), third.get()}, 6);
    EXPECT_EQ(first->global(0), 2);
    EXPECT_EQ(third->global(0), 1);
    EXPECT_EQ(first->global(4), 1);
    EXPECT_EQ(third->global(4), 0);
    EXPECT_EQ(first->service()->getNPlayers(), 2);
    EXPECT_EQ(third->service()->getNPlayers(), 2);
}

}  // namespace
}  // namespace gstest
