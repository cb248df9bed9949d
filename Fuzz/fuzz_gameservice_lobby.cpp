// Any bytes as the packets a peer sends to the copy hosting a match (each a 16-bit length, then the
// packet): the host takes them, relays what it relays to a second peer, and answers its game's polls.
// No crash, no read beyond a packet, and the match never holds more than its maximum.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Log.h"
#include "MatchLobby.h"

namespace {

const std::string& lobbyFolder() {
    static const std::string* made = [] {
        char pattern[] = "/tmp/gvd-fuzz-lobby-XXXXXX";
        const char* path = mkdtemp(pattern);
        auto* f = new std::string(path != nullptr ? path : "/tmp/gvd-fuzz-lobby");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*made, ec);
        });
        platform::setLogSink([](const std::string&) {});
        return f;
    }();
    return *made;
}

int connectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof addr.sun_path - 1));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::MatchLobby::Options o;
    o.folder = lobbyFolder();
    o.gameName = "fuzz";
    o.playerId = "host";
    o.alias = "Host";
    platform::MatchLobby host(o);
    if (!host.find(2, 3, 0)) return 0;
    int first = connectTo(host.socketPath(0)), second = connectTo(host.socketPath(0));
    const std::vector<uint8_t> hello = {1, 2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 's', 1, 0, 'S'};
    if (second >= 0) ::send(second, hello.data(), hello.size(), MSG_NOSIGNAL);
    std::vector<platform::MatchEvent> events;
    size_t at = 0;
    while (at + 2 <= size && first >= 0) {
        size_t length = data[at] | (static_cast<size_t>(data[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        ::send(first, data + at, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        at += length;
        host.poll(events);
        if (host.players().size() > 3) std::abort();
    }
    host.poll(events);
    for (const platform::MatchEvent& e : events)
        if (e.kind == platform::MatchEvent::Kind::Data && e.data.size() > platform::MatchLobby::MAX_MESSAGE) std::abort();
    if (host.inMatch()) host.send({'o', 0, 'k', 0}, std::string(), true);
    if (first >= 0) ::close(first);
    if (second >= 0) ::close(second);
    host.poll(events);
    return 0;
}
