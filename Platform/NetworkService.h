// Web transfers on libcurl: one multi handle for the process, driven without blocking by poll(),
// which the run view calls at the start of each tick, so a transfer's callbacks come between ticks
// on the main thread. Only http and https are fetched, for the request and for its redirects (at
// most 10); certificates are verified; a transfer that receives nothing for 60 seconds fails. A
// complete response finishes the transfer whatever its status; only transport failures fail it.
// Neither cancelling a transfer nor the service's end ever waits on the network, a name lookup
// included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Who hears a transfer: every header line (status lines included), the body's chunks, then its end,
// each once. No call comes after the end or after the transfer is cancelled.
class WebTransferListener {
public:
    virtual ~WebTransferListener() = default;
    virtual void transferHeader(std::string_view line) = 0;
    // False stops the transfer, which then fails.
    virtual bool transferData(std::string_view chunk) = 0;
    // ok: a complete response arrived; otherwise the transport failed (error says why).
    virtual void transferEnded(bool ok, const std::string& error) = 0;
};

struct WebRequest {
    std::string url;
    bool post = false;
    std::string body;  // POST only, sent as application/x-www-form-urlencoded
    // Seconds without data (or without a connection) after which the transfer fails; 0 for the
    // service's STALL_SECONDS.
    long stallSeconds = 0;
};

class NetworkService {
public:
    static constexpr long MAX_REDIRECTS = 10;
    static constexpr long STALL_SECONDS = 60;

    NetworkService();
    ~NetworkService();
    NetworkService(const NetworkService&) = delete;
    NetworkService& operator=(const NetworkService&) = delete;

    // The service of the process.
    static NetworkService& shared();

    // Starts the transfer; its id, or 0 when it was not started (an address that is not http or
    // https, or no transfer could be made), with a log line.
    uint64_t start(const WebRequest& request, WebTransferListener* listener);
    // Takes the transfer out: its listener hears nothing more. Nothing for an id that is not running.
    void cancel(uint64_t id);
    // Moves the transfers on and delivers what arrived, without waiting.
    void poll();
    // Waits until a transfer has something to do or the time passes (tests and benchmarks).
    void wait(int milliseconds);
    size_t running() const { return transfers.size(); }
    // Cancelled transfers whose host's name was still being looked up: they go at the poll after
    // the lookup ends, and when the service goes.
    size_t lingeringCount() const { return lingering.size(); }

    struct Transfer;

private:
    void finish(Transfer* t, bool ok, const std::string& error);
    bool lookupEnded(Transfer* t) const;
    void release(Transfer* t);

    void* multi = nullptr;  // CURLM*, made with the first transfer
    uint64_t nextId = 1;
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
    std::vector<std::unique_ptr<Transfer>> lingering;
    bool polling = false;
};

}  // namespace platform
