// Matches between copies of one game on this computer. Copies of a game (its Documents folder name)
// asking for a match in one player group meet at a SOCK_SEQPACKET Unix socket in a folder of the user
// only (0700) under $XDG_RUNTIME_DIR (else /tmp/gvdrun-matches-UID, checked alike); each peer's user is checked (SO_PEERCRED), so no other user, and
// no other computer, can reach it. The socket is named after the exact game name (escaped; a long name
// is cut and followed by a hash of the whole), and a lock beside it makes the look for a host, the
// removal of a stale socket and the bind one step, so two copies starting together never both host.
// The lock is only ever tried: while another copy holds it, the search (or the removal of the socket
// of a copy that left) waits for a later poll, as does a search whose host cannot take a connection
// yet. The first copy hosts: it accepts the others, numbers them in the
// order they come (it is 1), tells every copy who is in the match, and relays their messages. A match
// starts once the minimum is there and takes copies up to the maximum; a match in progress takes more
// only after addPlayers. It ends for everyone when the hosting copy leaves.
//
// A search goes on until it finds a match or is left. A copy refused because the host's match is
// under way, or whose host leaves before its match starts, asks again after retryMillis, and again
// each retryMillis, so that once that match ends it meets (or hosts) the copies that look then.
// Each try makes the lobby folder again when it has gone, as the first one does.
//
// A match player's identifier is the player's identifier followed by "#" and the copy's number; a
// later copy's alias carries its number: "Ann (2)". Messages are delivered reliably and in order,
// whatever mode they are sent with: what a connection cannot take at once waits in its own queue,
// sent on at each poll. A queue holds its packets in blocks of QUEUE_BLOCK bytes and counts the
// blocks' whole size, so that many small messages cost what few large ones do. A copy whose queue
// would pass MAX_QUEUED bytes is too slow to follow the match:
// it is dropped, with a log line, and the others are told it left and that a player was lost.
// Connections that have not said hello are bounded (MAX_SILENT) and dropped once silent for the
// hello time. Everything is polled from the caller's thread; nothing waits.
//
// Packets (one per datagram, little-endian): a kind byte, then
//   1 hello    (copy to host): i32 min, i32 max, text player id, text alias
//   2 roster   (host to copy): u8 started, i32 wanted, u16 your number, u16 count, count x (u16 number,
//              text id, text alias)
//   3 data     u16 to (0 for all), u16 from (set by the host), message bytes
//   4 refused  (host to copy): the match is under way (full, or taking no more)
//   5 add      (copy to host): take further copies
// where a text is a u16 byte length and UTF-8 bytes. A packet over MAX_PACKET bytes, of another kind,
// or malformed is dropped, with one log line per peer.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "GameServicePlatform.h"

namespace platform {

class MatchLobby : public MatchChannel {
public:
    static constexpr size_t MAX_MESSAGE = 64 * 1024;           // bytes of one message
    static constexpr size_t MAX_PACKET = MAX_MESSAGE + 8;      // a data packet's header and message
    static constexpr size_t MAX_ALIAS_UNITS = 256;             // UTF-16 code units of an alias
    static constexpr size_t READ_BATCH = 8;                    // packets one read takes at most
    static constexpr size_t MAX_QUEUED = 16 * 1024 * 1024;     // bytes of the queue of one connection
    static constexpr size_t QUEUE_BLOCK = 256 * 1024;          // bytes of one block of a queue
    static constexpr size_t MAX_SILENT = 8;                    // connections without a hello
    static constexpr size_t MAX_NAME = 64;                     // bytes of the game's part of a socket name
    enum Kind : uint8_t { HELLO = 1, ROSTER = 2, DATA = 3, REFUSED = 4, ADD = 5 };

    struct Options {
        std::string folder;    // the lobby folder; empty: $XDG_RUNTIME_DIR/gvdrun-matches, else
                               // /tmp/gvdrun-matches-UID
        std::string gameName;  // copies of one game meet
        std::string playerId;
        std::string alias;
        int helloMillis = 5000;  // how long a connection may stay without a hello
        int retryMillis = 1000;  // how long a refused search waits before it asks again
        // The lobby's clock, steady milliseconds; null: the system's steady clock. Tests step it. Any
        // reading is taken: one earlier than a refusal (a clock stepped back) makes its retry due.
        std::function<int64_t()> clock;
    };

    explicit MatchLobby(Options options);
    ~MatchLobby() override;
    MatchLobby(const MatchLobby&) = delete;
    MatchLobby& operator=(const MatchLobby&) = delete;

    bool find(int32_t minPlayers, int32_t maxPlayers, int32_t group) override;
    void leave() override;
    bool addPlayers() override;
    bool inMatch() const override { return started_ && (hosting_ || hostFd_ >= 0); }
    int32_t waiting() const override { return static_cast<int32_t>(members_.size()); }
    std::vector<std::string> players() const override;
    std::vector<std::string> aliasesOf(const std::vector<std::string>& ids) const override;
    std::string self() const override;
    bool send(const std::vector<uint8_t>& message, const std::string& to, bool reliable) override;
    void poll(std::vector<MatchEvent>& out) override;

    bool busy() const override { return finding_ || !left_.path.empty(); }

    bool hosting() const { return hosting_; }
    // The bytes the queues of the connections hold now.
    size_t queuedBytes() const;
    int32_t wanted() const { return minPlayers_; }
    // The socket's path for a group; empty when no lobby folder can be had.
    std::string socketPath(int32_t group) const;
    // The game's part of a socket name, at most `room` bytes: the name's bytes, those other than
    // letters, digits, '-' and '_' written "%XX"; one that does not fit is cut and followed by "~"
    // and the hash of the whole name. Empty when `room` cannot hold a hash.
    static std::string socketName(const std::string& gameName, size_t room = MAX_NAME);
    // An alias cut to MAX_ALIAS_UNITS code units (whole characters).
    static std::string cutAlias(const std::string& alias, bool* cut = nullptr);

private:
    struct Member {
        int32_t number = 0;
        std::string id, alias;
        int fd = -1;  // the host's connection to the copy; -1 for the host itself
    };
    // Packets a connection could not take yet, in order: each a u32 length and its bytes, within
    // one block.
    struct Outgoing {
        struct Block {
            std::unique_ptr<uint8_t[]> bytes;
            size_t size = 0, used = 0, read = 0;
        };
        std::vector<Block> blocks;  // a few: at most MAX_QUEUED / QUEUE_BLOCK
        size_t bytes = 0;         // the blocks' whole size
        bool overflowed = false;  // a packet did not fit under MAX_QUEUED
        bool broken = false;      // the connection refused a packet
        bool empty() const { return blocks.empty(); }
        std::span<const uint8_t> front() const;
        void pop();
        // False when the packet would take the queue past MAX_QUEUED.
        bool push(std::span<const uint8_t> packet);
    };
    // The socket this copy bound and then left, to be removed under the lobby's lock while it is
    // still this copy's own (and not one another copy bound since).
    struct LeftSocket {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
        int64_t changed = 0;  // the file's change time, in nanoseconds
    };
    enum class Step { Done, Later, Failed };
    struct Peer {
        int fd = -1;
        int32_t number = 0;  // 0 until its hello is taken
        bool logged = false;
        bool ready = false;  // something waits on it (this poll)
        int64_t since = 0;   // when it was accepted (steady milliseconds)
        Outgoing out;
    };
    struct Inbox;
    // One read of a connection's waiting packets.
    struct Batch {
        size_t count = 0;   // packets read
        bool gone = false;  // the connection ended (or failed) after them
        bool more = false;  // the batch was full: more may wait
    };

    int64_t nowMillis() const;
    bool openFolder(std::string& folder) const;
    // The search goes on without a host: asked again at the first poll once retryMillis have passed.
    void searchAgain();
    // The retry time has come (or the clock went back past the refusal).
    bool retryDue() const;
    // One try at the search under the lobby's lock: Later while another copy holds the lock or the
    // host cannot take a connection yet.
    Step tryFind();
    // Removes the socket left, when the lock can be had; false while it waits.
    bool removeLeftSocket();
    void removeLeftSocketLocked();
    void hostPoll(std::vector<MatchEvent>& out);
    void clientPoll(std::vector<MatchEvent>& out);
    bool readPeer(size_t index, std::vector<MatchEvent>& out);
    void takePacket(Peer& peer, std::span<const uint8_t> packet, std::vector<MatchEvent>& out);
    void takeHostPacket(std::span<const uint8_t> packet, std::vector<MatchEvent>& out);
    Batch readPackets(int fd);
    // A packet of the last batch: its bytes, and its whole length (more than MAX_PACKET when cut).
    std::span<const uint8_t> packetAt(size_t i) const;
    size_t lengthAt(size_t i) const;
    void dropPeer(size_t index, std::vector<MatchEvent>& out);
    void sendRoster();
    void rosterChanged(std::vector<Member> next, bool started, std::vector<MatchEvent>& out);
    void logOnce(bool& logged, const std::string& what);
    const Member* memberNumbered(int32_t number) const;
    const Member* memberWithId(const std::string& id) const;
    enum class Sent { All, Full, Broken };
    static Sent sendNow(int fd, std::span<const uint8_t> packet);
    // Sends the packet after what waits for the connection, queueing what it cannot take now.
    void sendQueued(int fd, Outgoing& out, std::span<const uint8_t> packet);
    // Sends on what waits, as far as the connection takes it.
    static void sendWaiting(int fd, Outgoing& out);
    // The packet to a member, through its connection's queue.
    void sendToMember(const Member& m, std::span<const uint8_t> packet);
    Peer* peerWithFd(int fd);
    // Drops the connections too slow to follow, those that stay silent and those past MAX_SILENT.
    void dropLaggards(std::vector<MatchEvent>& out);
    void endClientMatch(std::vector<MatchEvent>& out);

    Options options_;
    std::string path_;
    int listenFd_ = -1, hostFd_ = -1;
    bool hosting_ = false, started_ = false, adding_ = false, hostLogged_ = false;
    bool finding_ = false;  // the search waits for a later poll
    bool waitingRetry_ = false;  // the search waits for retryMillis from refusedAt_
    int64_t refusedAt_ = 0;      // when it was refused (or its host left), on the lobby's clock
    bool refusedLogged_ = false;  // this search has told of a refusal
    LeftSocket bound_, left_;  // the socket bound now; the one left and not removed yet
    int32_t minPlayers_ = 2, maxPlayers_ = 2, myNumber_ = 0;
    std::vector<Member> members_;  // in number order
    std::vector<Peer> peers_;      // the host's connections
    std::unique_ptr<Inbox> inbox_;  // the packets read last, made at the first read
    std::vector<uint8_t> outbox_;  // the data packet sent or relayed last
    Outgoing hostOut_;             // what waits for the hosting copy (joined copies)
    std::vector<pollfd> watch_;         // the host's sockets asked at a poll
};

}  // namespace platform
