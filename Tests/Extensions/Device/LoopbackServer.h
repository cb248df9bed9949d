// An HTTP server on 127.0.0.1 for the web tests and benchmarks: it answers one connection at a
// time on a thread of its own, each with what its handler makes of the request, then closes the
// connection. It is bounded: it stops by itself once its time is up (10 s by default) and when it
// goes, and a reply the handler leaves empty holds the connection open, unanswered, until then.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackRequest {
    std::string method, path, body;
    std::vector<std::string> headers;  // "Name: value" as received
    // The value of the header, "" when absent (the name as written, case-insensitive).
    std::string header(const std::string& name) const {
        for (const std::string& h : headers) {
            if (h.size() <= name.size() || h[name.size()] != ':') continue;
            bool same = true;
            for (size_t i = 0; i < name.size() && same; i++) same = std::tolower(h[i]) == std::tolower(name[i]);
            if (same) return h.substr(h.find_first_not_of(' ', name.size() + 1));
        }
        return "";
    }
};

// The bytes of a whole response with the status, the extra header lines and the body.
inline std::string httpReply(int status, const std::string& body, const std::string& extraHeaders = "") {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

class LoopbackServer {
public:
    using Handler = std::function<std::string(const LoopbackRequest&)>;

    explicit LoopbackServer(Handler handler, std::chrono::milliseconds lifetime = std::chrono::seconds(10))
        : handler_(std::move(handler)), deadline_(std::chrono::steady_clock::now() + lifetime) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<LoopbackRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    bool timeLeft() const { return !stop_ && std::chrono::steady_clock::now() < deadline_; }

    // Waits for the descriptor to be ready for reading (or writing); false when the time is up.
    bool ready(int fd, short events) const {
        while (timeLeft()) {
            pollfd p{fd, events, 0};
            int r = ::poll(&p, 1, 20);
            if (r > 0) return true;
            if (r < 0) return false;
        }
        return false;
    }

    void serve() {
        while (ready(listener_, POLLIN)) {
            int c = accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            answer(c);
            close(c);
        }
    }

    void answer(int c) {
        std::string in;
        size_t headerEnd = std::string::npos;
        size_t need = 0;
        char buf[4096];
        while (ready(c, POLLIN)) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, static_cast<size_t>(n));
            if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
                LoopbackRequest probe = parse(in.substr(0, headerEnd));
                need = headerEnd + 4 + static_cast<size_t>(std::atol(probe.header("Content-Length").c_str()));
            }
            if (headerEnd != std::string::npos && in.size() >= need) break;
        }
        if (headerEnd == std::string::npos || in.size() < need) return;
        LoopbackRequest r = parse(in.substr(0, headerEnd));
        r.body = in.substr(headerEnd + 4, need - headerEnd - 4);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(r);
        }
        const std::string reply = handler_(r);
        if (reply.empty()) {
            while (timeLeft()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        for (size_t sent = 0; sent < reply.size() && ready(c, POLLOUT);) {
            ssize_t n = send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    static LoopbackRequest parse(const std::string& head) {
        LoopbackRequest r;
        size_t start = 0;
        bool first = true;
        while (start < head.size()) {
            size_t end = head.find("\r\n", start);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(start, end - start);
            if (first) {
                size_t a = line.find(' '), b = line.rfind(' ');
                r.method = line.substr(0, a);
                if (a != std::string::npos && b > a) r.path = line.substr(a + 1, b - a - 1);
                first = false;
            } else {
                r.headers.push_back(line);
            }
            start = end + 2;
        }
        return r;
    }

    Handler handler_;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> stop_{false};
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<LoopbackRequest> requests_;
};
