// A web request whose host name is being looked up on a network whose name server does not answer:
// cancelling it (a frame change, the object destroyed) and the service's end never wait for the
// lookup. The name server is one of the test's own on 127.0.0.1, in a network and mount namespace of
// its own (the test binary run again under `unshare`, with a resolv.conf naming it bound over the
// system's): it holds every query until the test lets it answer, and answers by itself after 20 s,
// so a cancel that waited shows as a failure, never as a hang.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "Extensions/Device/LoopbackServer.h"
#include "NetworkService.h"

namespace web_lookups_test {

namespace fs = std::filesystem;

constexpr const char* INNER = "GVD_WEB_LOOKUPS_INNER";

// A name server on 127.0.0.1:53 that holds each query until it is let go, then answers it (and
// every later one): 127.0.0.1 for an address of IPv4, no address of any other kind.
class SilentNameServer {
public:
    SilentNameServer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentNameServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool up() const { return thread_.joinable(); }
    int queries() const { return queries_; }
    bool answered() const { return answered_; }
    // Holds the queries from now on, as none had been answered.
    void hold() {
        letGo_ = false;
        answered_ = false;
    }
    void letGo() { letGo_ = true; }

private:
    struct Query {
        sockaddr_in from{};
        std::vector<uint8_t> bytes;
    };
    void serve() {
        const auto safety = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<Query> held;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                Query q;
                q.bytes.resize(512);
                socklen_t len = sizeof q.from;
                ssize_t n = ::recvfrom(fd_, q.bytes.data(), q.bytes.size(), 0, reinterpret_cast<sockaddr*>(&q.from), &len);
                if (n >= 12) {
                    q.bytes.resize(static_cast<size_t>(n));
                    held.push_back(std::move(q));
                    queries_++;
                }
            }
            if (!letGo_ && std::chrono::steady_clock::now() < safety) continue;
            for (Query& q : held) {
                answered_ = true;  // before the answer, so that a lookup that has ended has seen it
                const std::vector<uint8_t> reply = answer(q.bytes);
                ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&q.from), sizeof q.from);
            }
            held.clear();
        }
    }
    // The query's header and question, then for an A question one record of 127.0.0.1.
    static std::vector<uint8_t> answer(const std::vector<uint8_t>& query) {
        size_t at = 12;
        while (at < query.size() && query[at] != 0) at += 1u + query[at];
        const size_t end = at + 5;  // the name's last byte, its type and class
        if (end > query.size()) return query;
        std::vector<uint8_t> out(query.begin(), query.begin() + static_cast<std::ptrdiff_t>(end));
        const bool a = query[at + 1] == 0 && query[at + 2] == 1;
        out[2] = static_cast<uint8_t>(out[2] | 0x80);  // a response
        out[3] = 0x80;                                 // recursion available, no error
        out[6] = 0, out[7] = a ? 1 : 0;                // answers
        out[8] = out[9] = out[10] = out[11] = 0;       // no other records
        if (a) {
            const uint8_t record[] = {0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
            out.insert(out.end(), record, record + sizeof record);
        }
        return out;
    }
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false}, letGo_{false}, answered_{false};
    std::atomic<int> queries_{0};
};

struct Heard : platform::WebTransferListener {
    bool ended = false, ok = false;
    std::string error;
    void transferHeader(std::string_view) override {}
    bool transferData(std::string_view) override { return true; }
    void transferEnded(bool done, const std::string& why) override {
        ended = true;
        ok = done;
        error = why;
    }
};

struct Unheard : platform::WebTransferListener {
    int calls = 0;
    void transferHeader(std::string_view) override { calls++; }
    bool transferData(std::string_view) override { return ++calls, true; }
    void transferEnded(bool, const std::string&) override { calls++; }
};

// Polls the service until the server has had a query (at most about ten seconds).
bool queried(platform::NetworkService& service, const SilentNameServer& server, int before) {
    for (int i = 0; i < 1000 && server.queries() <= before; i++) {
        service.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return server.queries() > before;
}

// Run inside the namespaces only.
TEST(WebLookupsInner, ACancelAndTheServicesEndNeverWaitForALookup) {
    if (std::getenv(INNER) == nullptr) GTEST_SKIP() << "run by WebLookups in namespaces of its own";
    // The namespace's loopback, up.
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq up{};
    std::strncpy(up.ifr_name, "lo", IFNAMSIZ - 1);
    ASSERT_EQ(::ioctl(s, SIOCGIFFLAGS, &up), 0);
    up.ifr_flags = static_cast<short>(up.ifr_flags | IFF_UP);
    ASSERT_EQ(::ioctl(s, SIOCSIFFLAGS, &up), 0);
    ::close(s);
    // Names are looked up through the name server below only.
    const fs::path folder = std::getenv(INNER);
    std::ofstream(folder / "resolv.conf") << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
    std::ofstream(folder / "nsswitch.conf") << "hosts: dns\n";
    for (const char* file : {"resolv.conf", "nsswitch.conf"}) {
        const std::string over = std::string("/etc/") + file;
        if (!fs::exists(over)) GTEST_SKIP() << over << " is not there to be replaced";
        ASSERT_EQ(::mount((folder / file).c_str(), over.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    }
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        ::unsetenv(proxy);
    SilentNameServer server;
    ASSERT_TRUE(server.up());

    // Cancelled while its lookup waits: the cancel comes back at once, the listener hears nothing,
    // the transfer goes once the lookup ends, and what it would have asked never goes out.
    {
        LoopbackServer web([](const LoopbackRequest&) { return httpReply(200, "saved"); });
        platform::NetworkService service;
        Unheard listener;
        platform::WebRequest request;
        request.url = "http://scores.silent-name-server.test:" + std::to_string(web.port()) + "/save";
        request.post = true;
        request.body = "score=10";
        // Cancelled before any poll: no lookup was started, and the transfer goes at once.
        service.cancel(service.start(request, &listener));
        EXPECT_EQ(service.running() + service.lingeringCount(), 0u);
        for (int i = 0; i < 5; i++) service.poll();
        const uint64_t id = service.start(request, &listener);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(queried(service, server, 0)) << "the lookup never asked the name server";
        service.cancel(id);
        EXPECT_FALSE(server.answered()) << "the cancel waited for the lookup";
        EXPECT_EQ(service.running(), 0u);
        EXPECT_EQ(service.lingeringCount(), 1u);
        for (int i = 0; i < 20; i++) service.poll();  // the polls between ticks do not wait either
        EXPECT_FALSE(server.answered()) << "a poll waited for the lookup";
        server.letGo();
        for (int i = 0; i < 1000 && service.lingeringCount() > 0; i++) {
            service.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(service.lingeringCount(), 0u) << "the transfer went once its lookup ended";
        EXPECT_EQ(listener.calls, 0);
        EXPECT_TRUE(web.requests().empty()) << "a cancelled request was sent";
        // The name server does answer: a request not cancelled arrives.
        Heard heard;
        ASSERT_NE(service.start(request, &heard), 0u);
        for (int i = 0; i < 1000 && !heard.ended; i++) {
            service.wait(10);
            service.poll();
        }
        EXPECT_TRUE(heard.ok) << heard.error;
        EXPECT_EQ(web.requests().size(), 1u);
    }

    // The service's end (the application's, a SIGTERM's) while lookups wait, cancelled or not.
    server.hold();
    const int before = server.queries();
    {
        auto service = std::make_unique<platform::NetworkService>();
        Unheard a, b;
        platform::WebRequest request;
        request.url = "http://one.silent-name-server.test/";
        const uint64_t first = service->start(request, &a);
        request.url = "https://two.silent-name-server.test/";
        ASSERT_NE(service->start(request, &b), 0u);
        ASSERT_TRUE(queried(*service, server, before));
        service->cancel(first);
        service.reset();
        EXPECT_FALSE(server.answered()) << "the service's end waited for a lookup";
        EXPECT_EQ(a.calls + b.calls, 0);
    }
    server.letGo();
}

// Runs the test above in a network and mount namespace of its own.
TEST(WebLookups, ACancelledRequestWhoseLookupHangsHoldsNeitherTheTickNorTheEnd) {
    if (std::getenv(INNER) != nullptr) GTEST_SKIP() << "the inner run";
    if (std::system("command -v unshare >/dev/null 2>&1") != 0) GTEST_SKIP() << "unshare is not installed";
    if (std::system("unshare --net --mount true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no network and mount namespace can be made here (it needs root)";
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path folder = fs::temp_directory_path() / ("gvd-lookups-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The inner run is a whole run of its own, not a shard of this one.
    const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE " +
                                std::string(INNER) + "='" + folder.string() + "' unshare --net --mount '" +
                                self.string() + "' --gtest_filter=WebLookupsInner.* 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    const int status = ::pclose(pipe);
    fs::remove_all(folder);
    if (output.find("[  SKIPPED ]") != std::string::npos && output.find("[  FAILED  ]") == std::string::npos)
        GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[       OK ] WebLookupsInner.ACancelAndTheServicesEndNeverWaitForALookup"), std::string::npos)
        << output;
}

}  // namespace web_lookups_test
