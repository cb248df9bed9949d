// Web requests against servers as sites run them: a form handler on PHP's built-in server that
// answers a POST with a redirect, and replies past the cap. Each server is on 127.0.0.1 and the
// tests skip when the server's program is absent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Device/CRunGet.h"
#include "Extensions/Device/DeviceFixture.h"
#include "Extensions/Device/LoopbackServer.h"
#include "NetworkService.h"
#include "Support/LogCapture.h"

namespace web_servers_test {

namespace fs = std::filesystem;

bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What one transfer heard.
struct Heard : platform::WebTransferListener {
    platform::WebReply reply;
    bool ended = false, ok = false;
    std::string error;
    void transferHeader(std::string_view line) override { reply.headerLine(line); }
    bool transferData(std::string_view chunk) override { return reply.bodyChunk(chunk); }
    void transferEnded(bool done, const std::string& why) override {
        ended = true;
        ok = done;
        error = why;
    }
};

// Runs the transfer on the service until it ends (a bounded number of waits).
void runToEnd(platform::NetworkService& service, Heard& heard, const platform::WebRequest& request) {
    ASSERT_NE(service.start(request, &heard), 0u);
    for (int i = 0; i < 4000 && !heard.ended; i++) {
        service.wait(10);
        service.poll();
    }
}

// PHP's built-in server on a free port of 127.0.0.1, serving a folder with its router script;
// stopped when it goes.
class PhpServer {
public:
    PhpServer(const fs::path& folder, const std::string& router) {
        fs::create_directories(folder);
        std::ofstream(folder / "router.php") << router;
        // A free port: one the system gives, let go just before the server takes it.
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ::close(probe);
            return;
        }
        port_ = ntohs(a.sin_port);
        ::close(probe);
        const std::string address = "127.0.0.1:" + std::to_string(port_);
        const std::string script = (folder / "router.php").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::chdir(folder.c_str());
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("php", "php", "-S", address.c_str(), script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it accepts a connection (at most about ten seconds).
        for (int i = 0; i < 1000 && pid_ > 0; i++) {
            int s = ::socket(AF_INET, SOCK_STREAM, 0);
            const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(s);
            if (up) {
                ready_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~PhpServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool ready_ = false;
};

// A form handler's post/redirect/get: the POST is answered 301, 302 or 303 and the GET that follows
// completes with the page it leads to, announcing no body (PHP's server frames a request by its
// length, so a GET that announced one would wait for it). A 307 posts the body again.
TEST(WebServers, AFormPostAnsweredByARedirectCompletesOnPhpsServer) {
    if (!onPath("php")) GTEST_SKIP() << "php is not installed";
    const fs::path folder = fs::temp_directory_path() / ("gvd-php-" + std::to_string(::getpid()));
    PhpServer server(folder, R"(<?php
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
if ($_SERVER['REQUEST_METHOD'] === 'POST' && preg_match('#^/save/(\d+)$#', $path, $m)) {
    file_put_contents(__DIR__ . '/saved', file_get_contents('php://input') . '|' . $_SERVER['CONTENT_TYPE']);
    header('Location: /done', true, (int)$m[1]);
    echo 'moved';
    return true;
}
if ($path === '/done') {
    echo $_SERVER['REQUEST_METHOD'] . '|' . ($_SERVER['CONTENT_TYPE'] ?? '-') . '|' . ($_SERVER['CONTENT_LENGTH'] ?? '-') . '|' . file_get_contents('php://input');
    return true;
}
http_response_code(404);
return true;
)");
    ASSERT_TRUE(server.ready()) << "php -S did not start";
    const struct {
        int status;
        std::string page;
    } cases[] = {
        {301, "GET|-|-|"},
        {302, "GET|-|-|"},
        {303, "GET|-|-|"},
        {307, "POST|application/x-www-form-urlencoded|11|a=1&b=x%20y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        fs::remove(folder / "saved");
        platform::NetworkService service;
        Heard heard;
        platform::WebRequest request;
        request.url = server.url("/save/" + std::to_string(c.status));
        request.post = true;
        request.body = "a=1&b=x%20y";
        request.stallSeconds = 15;
        runToEnd(service, heard, request);
        ASSERT_TRUE(heard.ended);
        EXPECT_TRUE(heard.ok) << heard.error;
        EXPECT_EQ(heard.reply.status(), 200);
        EXPECT_EQ(heard.reply.body(), c.page);
        std::string saved;
        std::getline(std::ifstream(folder / "saved"), saved);
        EXPECT_EQ(saved, "a=1&b=x%20y|application/x-www-form-urlencoded");
    }
    fs::remove_all(folder);
}

// The same through the game's object, on a server that shows each request as it came: the POST
// carries the library's own framing of the body, the GET after the redirect none.
TEST(WebServers, TheGetAfterARedirectedPostCarriesNoBodyHeaders) {
    LoopbackServer server([](const LoopbackRequest& r) {
        if (r.method == "POST") return httpReply(302, "", "Location: /done\r\n");
        return httpReply(200, "done");
    });
    platform::NetworkService service;
    Heard heard;
    platform::WebRequest request;
    request.url = server.url("/save");
    request.post = true;
    request.body = "score=10";
    runToEnd(service, heard, request);
    ASSERT_TRUE(heard.ended);
    EXPECT_TRUE(heard.ok) << heard.error;
    EXPECT_EQ(heard.reply.body(), "done");
    const std::vector<LoopbackRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].header("Content-Length"), "8");
    EXPECT_EQ(seen[0].header("Expect"), "");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].header("Content-Type"), "");
    EXPECT_EQ(seen[1].header("Content-Length"), "");
}

// A reply past the 64 MiB a request may take fails with a line that says so and names the
// address; one at the cap completes.
TEST(WebServers, AReplyPastTheCapFailsWithALineNamingTheCapAndTheAddress) {
    const size_t cap = platform::WebReply::MAX_BODY;
    for (size_t size : {cap, cap + 1}) {
        SCOPED_TRACE(size);
        LoopbackServer server([size](const LoopbackRequest&) { return httpReply(200, std::string(size, 'x')); },
                              std::chrono::seconds(30));
        LogCapture log;
        devicetest::DeviceFrame f({{30, devicetest::GET}}, devicetest::programWriter());
        ASSERT_NE(f.run, nullptr);
        CRunGet* get = f.kind<CRunGet>();
        ASSERT_NE(get, nullptr);
        const std::string url = server.url("/big");
        get->startRequest(asciiToText(url));
        for (int i = 0; i < 6000 && get->getPending; i++) {
            platform::NetworkService::shared().wait(5);
            platform::NetworkService::shared().poll();
        }
        ASSERT_FALSE(get->getPending);
        const bool failed = log.contains("Web request failed: " + url +
                                         ": the reply is larger than the 64 MiB a request may take");
        EXPECT_EQ(failed, size > cap);
        EXPECT_EQ(get->receivedData.body().size() == size, size <= cap);
    }
}

}  // namespace web_servers_test
