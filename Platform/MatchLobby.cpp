/*
 * Brings copies of a game together over a Unix packet socket: the copy that binds the path hosts,
 * and the others connect to it and have their messages relayed. A search makes its first attempt
 * at once and leaves the rest to poll, which must be called regularly: it retries the search,
 * sends what waits, reads without blocking and turns what arrives into events. The host owns the
 * roster and sends it whole after a change; a client replaces its own with the one received.
 * Looking, binding and removing the socket file happen under a lock file shared by the copies.
 */
#include "MatchLobby.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>

#include "AppFolders.h"
#include "Log.h"

namespace platform {

namespace {

// Low byte first, and bits above the sixteenth are lost: 0x1234 is written as 34 12.
void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void putI32(std::vector<uint8_t>& out, int32_t v) {
    // Shifting the unsigned form is well defined for negative values too: -1 becomes four FF
    // bytes.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
}
void putText(std::vector<uint8_t>& out, const std::string& text) {
    // The length goes before the text in 16 bits, so a longer text is cut to 65535 bytes to keep
    // the length and the bytes in step.
    size_t n = std::min<size_t>(text.size(), 0xFFFF);
    putU16(out, static_cast<uint32_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// A bounded reader of one packet: a read past the end fails it.
struct PacketReader {
    std::span<const uint8_t> bytes;
    // Never passes the end, so the subtraction in need cannot wrap round.
    size_t at = 0;
    // Once false it stays false and the later reads give zero or empty text, so a caller can read
    // a whole packet and test this once at the end.
    bool ok = true;
    bool need(size_t n) {
        if (!ok || bytes.size() - at < n) ok = false;
        return ok;
    }
    // Copies what has not been read, without looking at ok; the callers test ok first.
    std::vector<uint8_t> rest() const { return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end()); }
    uint32_t u8() { return need(1) ? bytes[at++] : 0; }
    uint32_t u16() {
        if (!need(2)) return 0;
        uint32_t v = bytes[at] | (static_cast<uint32_t>(bytes[at + 1]) << 8);
        at += 2;
        return v;
    }
    int32_t i32() {
        if (!need(4)) return 0;
        uint32_t v = 0;
        // Each byte is widened before the shift, since the top one moves 24 bits and would
        // overflow a signed int.
        for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
        at += 4;
        return static_cast<int32_t>(v);
    }
    std::string text() {
        // When the length itself cannot be read, n is 0 and need still answers false, so the
        // result is empty text.
        size_t n = u16();
        if (!need(n)) return {};
        std::string s(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return s;
    }
};

// The kernel supplies the other end's user, so nothing the other copy sends can change the answer.
// A failed query counts as another user.
bool sameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool addressOf(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    // The address keeps a terminating zero, so a path as long as the array is refused: with
    // Linux's 108 bytes, 107 characters are the most that fit.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Copies run by one player share a player identifier, so the member number tells them apart: "abc"
// and 2 give "abc#2".
std::string numbered(const std::string& id, int32_t number) { return id + "#" + std::to_string(number); }

// An exclusive lock on a file beside the socket, held while the object lives. It is only tried:
// busy when another copy holds it.
struct LobbyLock {
    // Still -1 with busy false when the lock file cannot be opened or locked for another reason;
    // the callers tell that case from a busy lock.
    int fd = -1;
    bool busy = false;
    explicit LobbyLock(const std::string& path) {
        // Closed on exec, so a program started from this one does not inherit the descriptor and
        // keep the lock held.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        int r;
        // Without LOCK_NB a poll would stand still for as long as another copy holds the lock.
        do r = ::flock(fd, LOCK_EX | LOCK_NB);
        while (r != 0 && errno == EINTR);
        if (r == 0) return;
        // Read before the close below, which may change errno.
        busy = errno == EWOULDBLOCK;
        ::close(fd);
        fd = -1;
    }
    ~LobbyLock() {
        if (fd >= 0) ::close(fd);  // closing releases the lock
    }
    // A copy would close the same descriptor a second time, perhaps after the number has been
    // given to another file.
    LobbyLock(const LobbyLock&) = delete;
    LobbyLock& operator=(const LobbyLock&) = delete;
};

}  // namespace

// READ_BATCH packet buffers of MAX_PACKET bytes and their headers for recvmmsg. The bytes are left
// uninitialised: only what a packet fills is touched.
struct MatchLobby::Inbox {
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[READ_BATCH * MAX_PACKET]};
    std::array<iovec, READ_BATCH> vectors{};
    std::array<mmsghdr, READ_BATCH> headers{};
    Inbox() {
        for (size_t i = 0; i < READ_BATCH; i++) {
            // Slot i begins i * MAX_PACKET bytes in; packetAt finds a packet by the same sum.
            vectors[i] = {bytes.get() + i * MAX_PACKET, MAX_PACKET};
            // The headers point into this object's own arrays, so it must stay where it was made;
            // the lobby holds it by pointer.
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
    }
};

MatchLobby::MatchLobby(Options options) : options_(std::move(options)) {}

int64_t MatchLobby::nowMillis() const {
    if (options_.clock) return options_.clock();
    // A steady clock is not moved by changes to the system time, which would otherwise upset the
    // retry and hello delays.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MatchLobby::~MatchLobby() { leave(); }

std::string MatchLobby::cutAlias(const std::string& alias, bool* cut) {
    size_t units = 0, i = 0;
    while (i < alias.size()) {
        auto c = static_cast<uint8_t>(alias[i]);
        // The lead byte gives the length of a UTF-8 character. A four-byte one takes two UTF-16
        // code units, the shorter ones take one.
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        size_t u = len == 4 ? 2 : 1;
        // Stops before a character that does not fit whole: with one unit left, a four-byte
        // character is left out. A character whose bytes run past the end of the text is left out
        // too.
        if (units + u > MAX_ALIAS_UNITS || i + len > alias.size()) break;
        units += u;
        i += len;
    }
    if (cut != nullptr) *cut = i < alias.size();
    return alias.substr(0, i);
}

// Gives the folder that holds the socket, making it when it does not exist. The result of mkdir is
// not looked at, because the check that follows decides for new and old folders alike.
bool MatchLobby::openFolder(std::string& folder) const {
    folder = options_.folder;
    if (folder.empty()) {
        // The user's runtime folder; without one (su, sudo, cron, a container), a folder of the
        // user's own in the machine's temporary folder, named after the user's number, so every
        // copy the user runs finds it. Either is checked below: another user's folder, or one open
        // to others, is refused.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        // A relative path would name different folders for copies started in different places, so
        // only an absolute one is taken.
        if (runtime != nullptr && runtime[0] == '/')
            folder = std::string(runtime) + "/gvdrun-matches";
        else
            folder = "/tmp/gvdrun-matches-" + std::to_string(::getuid());
    }
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused as no
    // directory. The mask takes in the group's and others' bits: mode 0750 leaves 050 and is
    // refused, 0700 leaves 0.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        logFormat("Matches: the lobby folder %@ is not the user's own", folder);
        return false;
    }
    return true;
}

// Turns a game's name into a file name of at most room characters. Names that differ stay
// different when escaped, since "%" is itself escaped: "My Game" gives "My%20Game" and "100%"
// gives "100%25".
std::string MatchLobby::socketName(const std::string& gameName, size_t room) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : gameName) {
        const auto u = static_cast<unsigned char>(c);
        // Ranges are compared instead of asking the C library, whose answer depends on the locale;
        // copies with different locales must reach the same name.
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '_') {
            escaped.push_back(c);
        } else {
            escaped.push_back('%');
            escaped.push_back(hex[u >> 4]);
            escaped.push_back(hex[u & 0xF]);
        }
    }
    if (escaped.empty()) escaped = "%";  // the empty name, which no escaped name can be
    if (escaped.size() <= room) return escaped;
    // Cut before an escape it would split, then the whole name's hash.
    constexpr size_t HASH_PART = 17;  // "~" and 16 hexadecimal digits
    // There must be room for one character before the hash; otherwise the empty result makes
    // socketPath, and then find, fail.
    if (room < HASH_PART + 1) return {};
    size_t keep = room - HASH_PART;
    // An escape is split when its "%" is one or two places before the cut. Keeping 4 characters of
    // "ab%20" would leave "ab%2"; the "%" is found two back, so keep becomes 2 and "ab" remains.
    for (size_t back = 1; back <= 2 && back <= keep; back++)
        if (escaped[keep - back] == '%') {
            keep -= back;
            break;
        }
    char hash[HASH_PART + 1];
    // The hash covers the whole name before escaping, so long names with the same beginning get
    // different files. No escaped name contains "~", so a shortened name cannot equal an
    // unshortened one.
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(nameHash(gameName)));
    return escaped.substr(0, keep) + hash;
}

std::string MatchLobby::socketPath(int32_t group) const {
    std::string folder;
    if (!openFolder(folder)) return {};
    const std::string tail = "-" + std::to_string(group) + ".sock";
    // The longest path a socket address holds.
    const size_t limit = sizeof(sockaddr_un::sun_path) - 1;
    // The folder, the slash and the tail. With "/run/user/1000/gvdrun-matches" and "-0.sock" that
    // is 29 + 1 + 7 = 37, which leaves 70 of 107 characters for the name, or MAX_NAME if that is
    // less.
    const size_t used = folder.size() + 1 + tail.size();
    // Tested before the subtraction below, which is unsigned and would wrap to a huge room.
    if (used >= limit) return {};
    std::string name = socketName(options_.gameName, std::min(MAX_NAME, limit - used));
    if (name.empty()) return {};
    return folder + "/" + name + tail;
}

// Starts a search, ending the match or search under way. True means that this copy hosts, has
// connected or will try again in poll; that a match has begun is told later by a Found event.
bool MatchLobby::find(int32_t minPlayers, int32_t maxPlayers, int32_t group) {
    leave();
    // The upper limit is raised to the lower one where needed: 1 and 40 become 2 and 16, while 4
    // and 3 become 4 and 4.
    minPlayers_ = std::clamp(minPlayers, 2, 16);
    maxPlayers_ = std::clamp(maxPlayers, minPlayers_, 16);
    path_ = socketPath(group);
    sockaddr_un addr{};
    if (path_.empty() || !addressOf(path_, addr)) return false;
    waitingRetry_ = false;  // a new search asks at once
    refusedLogged_ = false;
    Step step = tryFind();
    // Only an unfinished attempt is left to poll. A failure is told by the return value here, and
    // by a Failed event when it comes from a later try.
    finding_ = step == Step::Later;
    return step != Step::Failed;
}

// One attempt to join or to host. Done leaves either hostFd_ or listenFd_ set, Later asks for
// another call, and Failed ends the search.
MatchLobby::Step MatchLobby::tryFind() {
    sockaddr_un addr{};
    if (!addressOf(path_, addr)) return Step::Failed;
    // Looking for a host, removing a stale socket and binding are one step among the copies.
    LobbyLock lock(path_ + ".lock");
    if (lock.busy) return Step::Later;
    if (lock.fd < 0) {
        logFormat("Matches: cannot lock the lobby %@", path_);
        return Step::Failed;
    }
    // The lock is already held here. Calling removeLeftSocket instead would open the lock file
    // again, and flock would find it busy against this copy's own lock.
    if (left_.path == path_) removeLeftSocketLocked();
    // A round tries to connect and then to bind. When the bind fails because the name has been
    // taken meanwhile, the second round can connect to the copy that took it.
    for (int attempt = 0; attempt < 2; attempt++) {
        // Not blocking: a host that takes no connection now is asked again at the next poll.
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return Step::Failed;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            // Checked before the hello, so the player's identifier and alias go only to a host run
            // by the same user.
            if (!sameUser(fd)) {
                ::close(fd);
                logFormat("Matches: the lobby %@ belongs to another user", path_);
                return Step::Failed;
            }
            // The order is kind, both limits, identifier, alias; takePacket reads the fields in
            // the same order.
            std::vector<uint8_t> hello{HELLO};
            putI32(hello, minPlayers_);
            putI32(hello, maxPlayers_);
            putText(hello, options_.playerId);
            putText(hello, cutAlias(options_.alias));
            // Sent at once and not queued: a connection that cannot take even this first packet is
            // given up.
            if (sendNow(fd, hello) != Sent::All) {
                ::close(fd);
                return Step::Failed;
            }
            // The host has not answered yet. It may still refuse, and the match begins only when a
            // roster marked as started arrives.
            hostFd_ = fd;
            return Step::Done;
        }
        // Kept before the close, which may change errno.
        int reason = errno;
        ::close(fd);
        if (reason == EAGAIN || reason == EWOULDBLOCK || reason == EINPROGRESS || reason == EINTR) return Step::Later;
        // Refused means that the file is there but nobody listens on it. It has to go first, since
        // bind fails while the name exists; with ENOENT there is nothing to remove.
        if (reason == ECONNREFUSED) ::unlink(path_.c_str());  // left by a copy that ended
        else if (reason != ENOENT) return Step::Failed;
        fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return Step::Failed;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 16) == 0) {
            struct stat st {};
            // Remembers which file was bound, so that leaving removes that one only. The change
            // time is kept as well because a file system may give a freed inode number to a new
            // file.
            bound_ = {};
            if (::lstat(path_.c_str(), &st) == 0)
                bound_ = {path_, st.st_dev, st.st_ino, int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
            listenFd_ = fd;
            hosting_ = true;
            // The host is number 1 in every match; clients rely on it when they look up the host
            // at the end of a match.
            myNumber_ = 1;
            // The host has no connection to itself. Its -1 makes the sending loops pass over it.
            members_ = {{1, numbered(options_.playerId, 1), cutAlias(options_.alias), -1}};
            return Step::Done;
        }
        ::close(fd);  // another copy bound it first: join it
    }
    return Step::Failed;
}

// False only while another copy holds the lock; left_ is then kept, and the next poll tries again.
bool MatchLobby::removeLeftSocket() {
    if (left_.path.empty()) return true;
    LobbyLock lock(left_.path + ".lock");
    if (lock.busy) return false;
    if (lock.fd >= 0) removeLeftSocketLocked();
    left_ = {};  // without a lock file, the socket stays: the next copy to look removes it as stale
    return true;
}

// Under the lobby's lock: the socket is removed only while it is still the one this copy bound. One
// that another copy bound since (after finding this one's stale) stays.
void MatchLobby::removeLeftSocketLocked() {
    struct stat st {};
    // Device, inode and change time must all match, so a socket bound later under the same path
    // fails the comparison and stays.
    if (::lstat(left_.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == left_.device &&
        st.st_ino == left_.inode && int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec == left_.changed)
        ::unlink(left_.path.c_str());
    left_ = {};
}

// Ends whatever is going on and can be called in any state; find and the destructor rely on that.
// Packets still queued are dropped.
void MatchLobby::leave() {
    // Closing the connections is how the other copies learn of it: their next read finds the end,
    // and they end the match or search again.
    for (Peer& p : peers_) ::close(p.fd);
    peers_.clear();
    hostOut_ = {};
    finding_ = false;
    if (listenFd_ >= 0) {
        // The socket is closed now, and its file removed under the lobby's lock, now or at a later
        // poll: a copy that takes the name meanwhile never has its socket removed.
        ::close(listenFd_);
        listenFd_ = -1;
        // An earlier file under another path gets one more try here, because the record is
        // overwritten next.
        if (!left_.path.empty() && left_.path != bound_.path) removeLeftSocket();  // at most one waits
        if (!bound_.path.empty()) left_ = bound_;
        bound_ = {};
        removeLeftSocket();
    }
    if (hostFd_ >= 0) ::close(hostFd_);
    hostFd_ = -1;
    hosting_ = started_ = adding_ = false;
    myNumber_ = 0;
    members_.clear();
}

// Lets newcomers into a running match. The host does so itself; a client asks the host, and true
// then says only that the request was sent or queued.
bool MatchLobby::addPlayers() {
    if (!inMatch()) return false;
    if (hosting_) {
        adding_ = true;
        return true;
    }
    const uint8_t add[] = {ADD};
    sendQueued(hostFd_, hostOut_, add);
    return !hostOut_.overflowed && !hostOut_.broken;
}

std::vector<std::string> MatchLobby::players() const {
    std::vector<std::string> out;
    // While the host gathers players its roster already has members, but they are not shown until
    // the match starts.
    if (!started_) return out;
    for (const Member& m : members_) out.push_back(m.id);
    return out;
}

std::vector<std::string> MatchLobby::aliasesOf(const std::vector<std::string>& ids) const {
    std::vector<std::string> out;
    for (const std::string& id : ids) {
        // An unknown identifier still gives an entry, an empty one, so the answers stay in step
        // with the questions.
        const Member* m = memberWithId(id);
        out.push_back(m != nullptr ? m->alias : std::string());
    }
    return out;
}

// Built as the host builds the identifiers in the roster, so it equals this copy's own entry
// there.
std::string MatchLobby::self() const { return myNumber_ > 0 ? numbered(options_.playerId, myNumber_) : std::string(); }

// The pointer leads into members_ and is good only until the roster changes; dropLaggards copies
// the identifier before it drops a peer for this reason.
const MatchLobby::Member* MatchLobby::memberNumbered(int32_t number) const {
    for (const Member& m : members_)
        if (m.number == number) return &m;
    return nullptr;
}

const MatchLobby::Member* MatchLobby::memberWithId(const std::string& id) const {
    for (const Member& m : members_)
        if (m.id == id) return &m;
    return nullptr;
}

MatchLobby::Sent MatchLobby::sendNow(int fd, std::span<const uint8_t> packet) {
    if (fd < 0) return Sent::Broken;
    ssize_t n;
    // MSG_NOSIGNAL makes a send to a closed connection fail with an error; without it, SIGPIPE
    // would by default end the program.
    do n = ::send(fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // The socket keeps packet borders, so a packet goes whole or not at all and no remainder has
    // to be tracked.
    if (n == static_cast<ssize_t>(packet.size())) return Sent::All;
    // Full is a passing state that a later try may get past; the other failures end the use of the
    // connection.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) ? Sent::Full : Sent::Broken;
}

// A queued packet is a four-byte length followed by its bytes. The length may lie at an unaligned
// address, hence the memcpy. The queue must not be empty, and the view is good until pop.
std::span<const uint8_t> MatchLobby::Outgoing::front() const {
    const Block& b = blocks.front();
    uint32_t length = 0;
    std::memcpy(&length, b.bytes.get() + b.read, sizeof length);
    return {b.bytes.get() + b.read + sizeof length, length};
}

void MatchLobby::Outgoing::pop() {
    Block& b = blocks.front();
    uint32_t length = 0;
    std::memcpy(&length, b.bytes.get() + b.read, sizeof length);
    b.read += sizeof length + length;
    // A block is given up only when its last packet has been read, so a block that stays always
    // has a packet for front.
    if (b.read < b.used) return;
    // Taken off before the erase, after which b no longer names this block.
    bytes -= b.size;
    blocks.erase(blocks.begin());
}

bool MatchLobby::Outgoing::push(std::span<const uint8_t> packet) {
    const uint32_t length = static_cast<uint32_t>(packet.size());
    const size_t need = sizeof length + packet.size();
    // front hands out one unbroken span, so a packet is never split over two blocks: the rest of
    // the last block is left unused when the packet and its length do not fit.
    if (blocks.empty() || blocks.back().size - blocks.back().used < need) {
        // A packet larger than a block (a roster of long names) has a block of its own size.
        const size_t size = std::max(QUEUE_BLOCK, need);
        // The limit counts whole blocks, used or not, and so bounds the memory held. On a refusal
        // the queue is unchanged.
        if (bytes + size > MAX_QUEUED) return false;
        Block b;
        b.bytes.reset(new uint8_t[size]);
        b.size = size;
        blocks.push_back(std::move(b));
        bytes += size;
    }
    Block& b = blocks.back();
    std::memcpy(b.bytes.get() + b.used, &length, sizeof length);
    // An empty span may have a null pointer, which memcpy must not be given even for no bytes.
    if (!packet.empty()) std::memcpy(b.bytes.get() + b.used + sizeof length, packet.data(), packet.size());
    b.used += need;
    return true;
}

void MatchLobby::sendQueued(int fd, Outgoing& out, std::span<const uint8_t> packet) {
    // After an overflow a packet is missing from the stream, so nothing more is added;
    // dropLaggards or clientPoll ends the connection.
    if (out.overflowed || out.broken) return;
    // Sent directly only when nothing waits, since the packet would otherwise overtake older ones.
    // When the socket is full, it goes on to the queue.
    if (out.empty()) {
        Sent sent = sendNow(fd, packet);
        if (sent == Sent::All) return;
        if (sent == Sent::Broken) {
            out.broken = true;
            return;
        }
    }
    if (!out.push(packet)) out.overflowed = true;
}

void MatchLobby::sendWaiting(int fd, Outgoing& out) {
    while (!out.empty() && !out.broken) {
        Sent sent = sendNow(fd, out.front());
        if (sent == Sent::Full) return;
        if (sent == Sent::Broken) {
            out.broken = true;
            return;
        }
        // Taken off only after the socket took the packet, so a full socket leaves it first in
        // line for the next poll.
        out.pop();
    }
}

size_t MatchLobby::queuedBytes() const {
    size_t bytes = hostOut_.bytes;
    for (const Peer& p : peers_) bytes += p.out.bytes;
    return bytes;
}

// The pointer leads into peers_ and is good only until a peer is added or dropped.
MatchLobby::Peer* MatchLobby::peerWithFd(int fd) {
    for (Peer& p : peers_)
        if (p.fd == fd) return &p;
    return nullptr;
}

void MatchLobby::sendToMember(const Member& m, std::span<const uint8_t> packet) {
    if (Peer* p = peerWithFd(m.fd)) sendQueued(p->fd, p->out, packet);
}

// The last argument is not used: each message takes the same ordered path. An unknown receiver, or
// this copy itself, is refused.
bool MatchLobby::send(const std::vector<uint8_t>& message, const std::string& to, bool) {
    if (!inMatch() || message.size() > MAX_MESSAGE) return false;
    // 0 addresses everyone; member numbers begin at 1, so it cannot be mistaken for one.
    int32_t target = 0;
    if (!to.empty()) {
        const Member* m = memberWithId(to);
        if (m == nullptr || m->number == myNumber_) return false;
        target = m->number;
    }
    outbox_.clear();
    // The kind is at byte 0, the receiver at 1 and 2, the sender at 3 and 4, and the message
    // follows from 5. The host overwrites bytes 3 and 4 when it relays.
    outbox_.push_back(DATA);
    putU16(outbox_, static_cast<uint32_t>(target));
    putU16(outbox_, static_cast<uint32_t>(myNumber_));
    outbox_.insert(outbox_.end(), message.begin(), message.end());
    if (!hosting_) {
        sendQueued(hostFd_, hostOut_, outbox_);
        return !hostOut_.overflowed && !hostOut_.broken;
    }
    for (const Member& m : members_)
        if (m.fd >= 0 && (target == 0 || m.number == target)) sendToMember(m, outbox_);
    // True even if a copy's queue has just overflowed; the next poll drops that copy and tells of
    // it with a Lost event.
    return true;
}

void MatchLobby::logOnce(bool& logged, const std::string& what) {
    // One flag serves all the reasons for a connection, so a copy that keeps sending bad packets
    // cannot fill the log.
    if (logged) return;
    logged = true;
    logFormat("Matches: dropped from a peer: %@", what);
}

void MatchLobby::poll(std::vector<MatchEvent>& out) {
    // Tried at each poll, in a match or not, until the lock is free and the file of an earlier
    // match is dealt with.
    removeLeftSocket();
    if (finding_) {
        if (waitingRetry_ && !retryDue()) return;
        waitingRetry_ = false;
        // A later try may find the folder gone (removed while the search waited): it is made and
        // checked again, as find did before the first try.
        std::string folder;
        Step step = openFolder(folder) ? tryFind() : Step::Failed;
        if (step == Step::Later) return;
        finding_ = false;
        if (step == Step::Failed) {
            out.push_back({MatchEvent::Kind::Failed, {}, {}});
            return;
        }
    }
    if (hosting_) hostPoll(out);
    else if (hostFd_ >= 0) clientPoll(out);
}

// Reads the packets waiting on a connection, up to READ_BATCH, in one call. A packet's whole length
// is kept even when it passes its buffer (the packet is then cut, and dropped by the caller); a
// packet of no bytes is the end of the connection, as is a failed read.
MatchLobby::Batch MatchLobby::readPackets(int fd) {
    if (!inbox_) inbox_ = std::make_unique<Inbox>();
    Batch batch;
    int n;
    do n = ::recvmmsg(fd, inbox_->headers.data(), READ_BATCH, MSG_DONTWAIT | MSG_TRUNC, nullptr);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        // An empty socket is no error; other failures are taken as the end of the connection.
        batch.gone = errno != EAGAIN && errno != EWOULDBLOCK;
        return batch;
    }
    auto read = static_cast<size_t>(n);
    while (batch.count < read && inbox_->headers[batch.count].msg_len > 0) batch.count++;
    // The packets before the end still count, so what a copy sent before it left is handed on.
    batch.gone = batch.count < read;
    // A full batch may have left more behind; a shorter one has emptied the socket for now.
    batch.more = !batch.gone && read == READ_BATCH;
    return batch;
}

std::span<const uint8_t> MatchLobby::packetAt(size_t i) const {
    // The view leads into the shared inbox, and the next readPackets overwrites it. The recorded
    // length can exceed the buffer, hence the limit.
    return {inbox_->bytes.get() + i * MAX_PACKET, std::min(lengthAt(i), MAX_PACKET)};
}

size_t MatchLobby::lengthAt(size_t i) const { return inbox_->headers[i].msg_len; }

void MatchLobby::hostPoll(std::vector<MatchEvent>& out) {
    // Before reading, so that older packets go out ahead of what this poll relays.
    for (Peer& p : peers_) sendWaiting(p.fd, p.out);
    // One call tells whether a copy is connecting and which connections have anything to read.
    watch_.resize(peers_.size() + 1);
    // The listening socket takes place 0, so connection i is found at i + 1.
    watch_[0] = {listenFd_, POLLIN, 0};
    for (size_t i = 0; i < peers_.size(); i++) watch_[i + 1] = {peers_[i].fd, POLLIN, 0};
    int ready;
    do ready = ::poll(watch_.data(), watch_.size(), 0);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        // Needed even when nothing arrived: a silent connection runs out of time, and a full queue
        // shows, without any traffic.
        dropLaggards(out);
        return;
    }
    // Copied into the peers now, because accepted connections have no place in watch_ and drops
    // shift the indices.
    for (size_t i = 0; i < peers_.size(); i++) peers_[i].ready = watch_[i + 1].revents != 0;
    if (watch_[0].revents != 0) {
        // A poll takes a bounded number of new connections; the others wait to be accepted.
        const int64_t now = nowMillis();
        for (size_t taken = 0; taken < 2 * MAX_SILENT; taken++) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) break;
            if (!sameUser(fd)) {
                ::close(fd);
                continue;
            }
            Peer peer;
            peer.fd = fd;
            peer.ready = true;  // its hello may be there already
            peer.since = now;
            peers_.push_back(std::move(peer));
        }
    }
    for (size_t i = 0; i < peers_.size();) {
        bool gone = false;
        if (peers_[i].ready) {
            peers_[i].ready = false;
            gone = readPeer(i, out);
        }
        // The next peer moves into the freed place, so the index advances only when none was
        // dropped.
        if (gone) dropPeer(i, out);
        else i++;
    }
    dropLaggards(out);
}

void MatchLobby::dropLaggards(std::vector<MatchEvent>& out) {
    const int64_t now = nowMillis();
    size_t silent = 0;
    for (const Peer& p : peers_) silent += p.number == 0 ? 1 : 0;
    // Oldest first: the peers are in the order they came.
    for (size_t i = 0; i < peers_.size();) {
        Peer& p = peers_[i];
        // Connections without a hello go when there are too many or they waited too long. With two
        // more than MAX_SILENT, the two oldest go and the count is back at the limit.
        if (p.number == 0 && (silent > MAX_SILENT || now - p.since >= options_.helloMillis)) {
            silent--;
            dropPeer(i, out);
            continue;
        }
        if (p.number != 0 && (p.out.overflowed || p.out.broken)) {
            const Member* m = memberNumbered(p.number);
            const std::string id = m != nullptr ? m->id : std::string();
            if (p.out.overflowed)
                logFormat("Matches: a copy too slow to read its messages was dropped: %@", id);
            dropPeer(i, out);
            // Comes after the Disconnected event that dropPeer adds in a started match, and tells
            // that the copy was cut off here.
            if (!id.empty()) out.push_back({MatchEvent::Kind::Lost, id, {}});
            continue;
        }
        i++;
    }
}

// Takes what waits from a copy, at most 64 packets a poll; true when the connection is to be dropped.
bool MatchLobby::readPeer(size_t index, std::vector<MatchEvent>& out) {
    for (size_t taken = 0; taken < 64;) {
        Batch batch = readPackets(peers_[index].fd);
        for (size_t k = 0; k < batch.count; k++, taken++) {
            if (lengthAt(k) > MAX_PACKET) {
                logOnce(peers_[index].logged, "a packet over 64 KiB");
                continue;
            }
            takePacket(peers_[index], packetAt(k), out);
            // takePacket closed a connection it refused. The -1 keeps dropPeer from closing the
            // descriptor again.
            if (peers_[index].fd < 0) return true;
        }
        if (batch.gone) return true;
        if (!batch.more) break;
    }
    return false;
}

void MatchLobby::dropPeer(size_t index, std::vector<MatchEvent>& out) {
    // Moved out first, since its number is needed after its place is erased.
    Peer peer = std::move(peers_[index]);
    if (peer.fd >= 0) ::close(peer.fd);
    peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(index));
    // A connection that never got a number is in no roster, so nobody has to be told.
    if (peer.number == 0) return;
    std::vector<Member> next;
    for (const Member& m : members_)
        if (m.number != peer.number) next.push_back(m);
    // started_ is passed on as it is: a running match goes on even with fewer players than the
    // minimum.
    rosterChanged(next, started_, out);
    sendRoster();
}

void MatchLobby::takePacket(Peer& peer, std::span<const uint8_t> packet, std::vector<MatchEvent>& out) {
    PacketReader r{packet};
    uint32_t kind = r.u8();
    // Only a connection without a number may say hello; a second hello ends at the log line for
    // unknown kinds.
    if (kind == HELLO && peer.number == 0) {
        r.i32();  // the copy's own settings: the host's hold
        r.i32();
        std::string id = r.text(), alias = r.text();
        // The connection stays open without a number, so dropLaggards ends it later unless a good
        // hello follows.
        if (!r.ok || id.empty()) {
            logOnce(peer.logged, "a malformed hello");
            return;
        }
        bool cut = false;
        alias = cutAlias(alias, &cut);
        if (cut) logOnce(peer.logged, "an alias over 256 code units, cut");
        int32_t size = static_cast<int32_t>(members_.size());
        // No room, or a match under way that nobody has opened to newcomers.
        if (size >= maxPlayers_ || (started_ && !adding_)) {
            const uint8_t refused[] = {REFUSED};
            // Sent without queueing, because the connection is closed straight after.
            sendNow(peer.fd, refused);
            ::close(peer.fd);
            peer.fd = -1;
            return;
        }
        // Newcomers are appended, so the last member has the highest number: after 1, 2 and 4
        // comes 5, and the gap at 3 is not filled.
        peer.number = members_.back().number + 1;
        std::vector<Member> next = members_;
        next.push_back({peer.number, numbered(id, peer.number), alias + " (" + std::to_string(peer.number) + ")", peer.fd});
        if (static_cast<int32_t>(next.size()) >= maxPlayers_) adding_ = false;
        // With a minimum of 2, the first copy to join makes two members and starts the match.
        rosterChanged(next, started_ || static_cast<int32_t>(next.size()) >= minPlayers_, out);
        // After rosterChanged, since the roster sent is built from members_ and started_.
        sendRoster();
        return;
    }
    if (kind == DATA && peer.number != 0) {
        uint32_t to = r.u16();
        r.u16();  // the sender is the connection's copy, whatever it says
        if (!r.ok || !started_) return;
        const Member* sender = memberNumbered(peer.number);
        if (sender == nullptr) return;
        if (to == 0 || static_cast<int32_t>(to) == myNumber_)
            out.push_back({MatchEvent::Kind::Data, sender->id, r.rest()});
        // Relayed as it came, the sender's number set by the host.
        bool relayed = false;
        for (const Member& m : members_) {
            if (m.fd < 0 || m.number == peer.number || (to != 0 && m.number != static_cast<int32_t>(to))) continue;
            if (!relayed) {
                // Copied once, for the first receiver, and used again for the others; a message
                // for the host alone is not copied.
                outbox_.assign(packet.begin(), packet.end());
                // In range because both 16-bit fields were read, so the packet has at least five
                // bytes. The order is that of putU16.
                outbox_[3] = static_cast<uint8_t>(peer.number & 0xFF);
                outbox_[4] = static_cast<uint8_t>((peer.number >> 8) & 0xFF);
                relayed = true;
            }
            sendToMember(m, outbox_);
        }
        return;
    }
    if (kind == ADD && peer.number != 0) {
        if (started_) adding_ = static_cast<int32_t>(members_.size()) < maxPlayers_;
        return;
    }
    logOnce(peer.logged, "a packet of an unknown kind");
}

void MatchLobby::sendRoster() {
    for (const Member& to : members_) {
        if (to.fd < 0) continue;
        // Built anew for each copy because it carries the receiver's own number, from which a
        // client learns which member it is.
        std::vector<uint8_t> roster{ROSTER, static_cast<uint8_t>(started_ ? 1 : 0)};
        putI32(roster, minPlayers_);
        putU16(roster, static_cast<uint32_t>(to.number));
        putU16(roster, static_cast<uint32_t>(members_.size()));
        for (const Member& m : members_) {
            putU16(roster, static_cast<uint32_t>(m.number));
            putText(roster, m.id);
            putText(roster, m.alias);
        }
        // Goes through the same queue as messages, so a copy hears of a newcomer before it gets
        // the newcomer's messages.
        sendToMember(to, roster);
    }
}

void MatchLobby::rosterChanged(std::vector<Member> next, bool started, std::vector<MatchEvent>& out) {
    // Events for single members come only in a match already started; at the start, Found stands
    // for them all. From members 1 and 2 to 1 and 3 gives Connected for 3, then Disconnected for
    // 2.
    if (started_) {
        for (const Member& m : next)
            if (memberWithId(m.id) == nullptr) out.push_back({MatchEvent::Kind::Connected, m.id, {}});
        for (const Member& m : members_)
            if (std::none_of(next.begin(), next.end(), [&](const Member& n) { return n.id == m.id; }))
                out.push_back({MatchEvent::Kind::Disconnected, m.id, {}});
    }
    bool starts = !started_ && started;
    // Replaced only after the comparison above, which needs the old roster.
    members_ = std::move(next);
    started_ = started;
    if (starts) out.push_back({MatchEvent::Kind::Found, {}, {}});
}

bool MatchLobby::retryDue() const {
    const int64_t now = nowMillis();
    // A clock read before the refusal (one stepped back) counts as long past; the difference is
    // taken without overflow whatever the two readings.
    if (now < refusedAt_) return true;
    const uint64_t waited = static_cast<uint64_t>(now) - static_cast<uint64_t>(refusedAt_);
    // A negative delay counts as none; converted as it is, it would become an enormous wait.
    return waited >= static_cast<uint64_t>(std::max(options_.retryMillis, 0));
}

// Drops the connection but keeps path_ and the player limits, so poll can repeat the search once
// the delay from refusedAt_ is over.
void MatchLobby::searchAgain() {
    ::close(hostFd_);
    hostFd_ = -1;
    hostOut_ = {};
    started_ = false;
    myNumber_ = 0;
    members_.clear();
    finding_ = true;
    waitingRetry_ = true;
    refusedAt_ = nowMillis();
}

// The hosting copy cannot be reached any more (it left, or it takes nothing): the match ends. Before
// it started, the search goes on.
void MatchLobby::endClientMatch(std::vector<MatchEvent>& out) {
    if (!started_) {
        searchAgain();
        return;
    }
    // Looked up before the roster is cleared; its identifier goes into the event.
    const Member* host = memberNumbered(1);
    if (host != nullptr) out.push_back({MatchEvent::Kind::Disconnected, host->id, {}});
    ::close(hostFd_);
    hostFd_ = -1;
    hostOut_ = {};
    started_ = false;
    members_.clear();
    out.push_back({MatchEvent::Kind::Failed, {}, {}});
}

void MatchLobby::clientPoll(std::vector<MatchEvent>& out) {
    sendWaiting(hostFd_, hostOut_);
    if (hostOut_.overflowed) {
        logLine("Matches: the hosting copy is too slow to read its messages; left the match");
        endClientMatch(out);
        return;
    }
    // Bounded, so a busy host cannot hold up the caller. hostFd_ is tested again and again because
    // a packet may make this copy close the connection.
    for (size_t taken = 0; taken < 64 && hostFd_ >= 0;) {
        Batch batch = readPackets(hostFd_);
        for (size_t k = 0; k < batch.count && hostFd_ >= 0; k++, taken++) {
            if (lengthAt(k) > MAX_PACKET) logOnce(hostLogged_, "a packet over 64 KiB");
            else takeHostPacket(packetAt(k), out);
        }
        // Tested after the batch was taken, so messages the host sent before it left still arrive
        // ahead of the end.
        if (batch.gone && hostFd_ >= 0) {
            endClientMatch(out);
            return;
        }
        if (!batch.more) return;
    }
}

void MatchLobby::takeHostPacket(std::span<const uint8_t> packet, std::vector<MatchEvent>& out) {
    PacketReader r{packet};
    uint32_t kind = r.u8();
    if (kind == ROSTER) {
        bool started = r.u8() != 0;
        r.i32();
        auto mine = static_cast<int32_t>(r.u16());
        uint32_t count = r.u16();
        // Gathered apart from members_, so a malformed roster leaves the present one untouched.
        std::vector<Member> next;
        // Testing ok ends the loop at the first entry that runs past the packet, however large the
        // count claims to be.
        for (uint32_t i = 0; i < count && r.ok; i++) {
            Member m;
            m.number = static_cast<int32_t>(r.u16());
            m.id = r.text();
            m.alias = cutAlias(r.text());
            next.push_back(std::move(m));
        }
        if (!r.ok) {
            logOnce(hostLogged_, "a malformed roster");
            return;
        }
        myNumber_ = mine;
        rosterChanged(std::move(next), started, out);
    } else if (kind == DATA) {
        r.u16();
        auto from = static_cast<int32_t>(r.u16());
        const Member* sender = memberNumbered(from);
        // A message is dropped when the roster has no such sender, since the event needs the
        // sender's identifier.
        if (!r.ok || sender == nullptr || !started_) return;
        out.push_back({MatchEvent::Kind::Data, sender->id, r.rest()});
    } else if (kind == REFUSED && !started_) {
        // The host's match is under way: asked again later, until it ends.
        if (!refusedLogged_)
            logLine("Matches: a match of this game is under way; the search goes on until it can join one");
        // Cleared only by find, so a search refused many times logs this once.
        refusedLogged_ = true;
        searchAgain();
    } else if (kind == REFUSED) {
        ::close(hostFd_);
        hostFd_ = -1;
        members_.clear();
        started_ = false;
        out.push_back({MatchEvent::Kind::Failed, {}, {}});
    } else {
        logOnce(hostLogged_, "a packet of an unknown kind");
    }
}

}  // namespace platform
