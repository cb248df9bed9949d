#include "NetworkService.h"

// The calls go through pointers to the library's functions, which the type-checking macros of the
// header would not let through.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <vector>

#include "Log.h"
#include "SharedLibrary.h"
#include "WebText.h"

namespace platform {

struct NetworkService::Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    WebTransferListener* listener = nullptr;  // null once cancelled or ended
    bool tooLarge = false;                    // the listener refused a chunk: the reply passed its cap
    bool pastLookup = false;                  // a socket was made: the host's name is looked up
    bool begun = false;                       // it has been through a perform: a lookup may run
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<NetworkService::Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (t->listener != nullptr) t->listener->transferHeader(line);
    return n;
}

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<NetworkService::Transfer*>(user);
    const size_t n = size * count;
    // A cancelled transfer that lingers until its lookup ends takes nothing more: it ends here.
    if (t->listener == nullptr) return 0;
    // Anything but n fails the transfer with a write error.
    if (t->listener->transferData(std::string_view(data, n))) return n;
    t->tooLarge = true;
    return 0;
}

// Called on each socket the transfer makes, which it makes once the host's name is known.
int onSocket(void* user, curl_socket_t, curlsocktype) {
    static_cast<NetworkService::Transfer*>(user)->pastLookup = true;
    return CURL_SOCKOPT_OK;
}

// libcurl's functions the service calls. The library is opened with the first transfer, so a game
// that makes no web request never maps it.
#define GVD_CURL_CALLS(X) \
    X(curl_global_init) \
    X(curl_multi_init) \
    X(curl_easy_init) \
    X(curl_easy_setopt) \
    X(curl_multi_add_handle) \
    X(curl_easy_cleanup) \
    X(curl_slist_free_all) \
    X(curl_slist_append) \
    X(curl_multi_remove_handle) \
    X(curl_multi_cleanup) \
    X(curl_multi_perform) \
    X(curl_multi_info_read) \
    X(curl_easy_getinfo) \
    X(curl_easy_strerror) \
    X(curl_multi_poll)

struct CurlCalls {
#define GVD_CURL_POINTER(name) decltype(&::name) name = nullptr;
    GVD_CURL_CALLS(GVD_CURL_POINTER)
#undef GVD_CURL_POINTER
};

CurlCalls curllib;

// Opens the library, fills `curllib` and readies libcurl, once; false when that failed, with what
// failed in `why`.
bool curlReady(std::string& why) {
    static SharedLibrary library(GVD_CURL_LIBRARY);
    static const std::string failure = [] {
        bool ok = true;
#define GVD_CURL_BIND(name) ok = ok && library.bind(curllib.name, #name);
        GVD_CURL_CALLS(GVD_CURL_BIND)
#undef GVD_CURL_BIND
        if (!ok) return library.error();
        return curllib.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? std::string() : std::string("libcurl cannot start");
    }();
    why = SharedLibrary::hidden(library.file()) ? library.file() + ": hidden" : failure;
    return why.empty();
}
#undef GVD_CURL_CALLS

}  // namespace

NetworkService::NetworkService() = default;

NetworkService::~NetworkService() {
    std::vector<uint64_t> ids;
    for (auto& [id, t] : transfers) ids.push_back(id);
    for (uint64_t id : ids) cancel(id);
    // The program is ending: a lookup still running is left to its thread, which ends with it,
    // rather than waited for.
    for (auto& t : lingering) {
        curllib.curl_easy_setopt(t->easy, CURLOPT_QUICK_EXIT, 1L);
        release(t.get());
    }
    lingering.clear();
    if (multi != nullptr) curllib.curl_multi_cleanup(static_cast<CURLM*>(multi));
}

NetworkService& NetworkService::shared() {
    static NetworkService service;
    return service;
}

uint64_t NetworkService::start(const WebRequest& request, WebTransferListener* listener) {
    if (!isWebAddress(request.url)) {
        logFormat("Web request refused, only http and https addresses are fetched: %@", request.url);
        return 0;
    }
    std::string why;
    if (!curlReady(why)) {
        logFormat("Web request cannot be made, the web client cannot be loaded: %@", why + ", for " + request.url);
        return 0;
    }
    if (multi == nullptr) multi = curllib.curl_multi_init();
    auto t = std::make_unique<Transfer>();
    if (multi != nullptr) t->easy = curllib.curl_easy_init();
    if (t->easy == nullptr) {
        logFormat("Web request cannot be made, no transfer can be started: %@", request.url);
        return 0;
    }
    t->id = nextId++;
    t->listener = listener;
    CURL* e = t->easy;
    curllib.curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curllib.curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curllib.curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curllib.curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curllib.curl_easy_setopt(e, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curllib.curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curllib.curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const long stall = request.stallSeconds > 0 ? request.stallSeconds : STALL_SECONDS;
    curllib.curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, stall);
    curllib.curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curllib.curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stall);
    curllib.curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curllib.curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curllib.curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curllib.curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curllib.curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curllib.curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
    curllib.curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curllib.curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, onSocket);
    curllib.curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, t.get());
    curllib.curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (request.post) {
        t->body = request.body;
        // The library frames a posted body itself: it sends "Content-Type:
        // application/x-www-form-urlencoded" and the body's "Content-Length" with the POST only.
        // Headers set here would go with every request of the transfer, the GET that follows a
        // redirect too, which would then announce a body it never sends.
        // The body goes with the request, not after an interim reply.
        t->headers = curllib.curl_slist_append(t->headers, "Expect:");
        curllib.curl_easy_setopt(e, CURLOPT_POST, 1L);
        curllib.curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        curllib.curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        curllib.curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    } else {
        curllib.curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (curllib.curl_multi_add_handle(static_cast<CURLM*>(multi), e) != CURLM_OK) {
        curllib.curl_easy_cleanup(e);
        curllib.curl_slist_free_all(t->headers);
        logFormat("Web request cannot be made, no transfer can be started: %@", request.url);
        return 0;
    }
    const uint64_t id = t->id;
    transfers[id] = std::move(t);
    return id;
}

void NetworkService::cancel(uint64_t id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    Transfer* t = it->second.get();
    t->listener = nullptr;
    // During poll the handle may be inside curl's own call: it is removed when the call returns.
    if (polling) return;
    std::unique_ptr<Transfer> taken = std::move(it->second);
    transfers.erase(it);
    if (lookupEnded(taken.get())) {
        release(taken.get());
    } else {
        // Taking a transfer out while its host's name is being looked up waits for the lookup to
        // end (seconds, on a network whose name server does not answer): the transfer stays in the
        // multi handle, heard by no one, until its lookup has ended, and goes at a poll then.
        lingering.push_back(std::move(taken));
    }
}

bool NetworkService::lookupEnded(Transfer* t) const {
    // A transfer never performed has started no lookup.
    if (!t->begun || t->pastLookup) return true;
    curl_off_t lookup = 0;
    return curllib.curl_easy_getinfo(t->easy, CURLINFO_NAMELOOKUP_TIME_T, &lookup) == CURLE_OK && lookup > 0;
}

void NetworkService::release(Transfer* t) {
    curllib.curl_multi_remove_handle(static_cast<CURLM*>(multi), t->easy);
    curllib.curl_easy_cleanup(t->easy);
    curllib.curl_slist_free_all(t->headers);
    t->easy = nullptr;
    t->headers = nullptr;
}

void NetworkService::finish(Transfer* t, bool ok, const std::string& error) {
    WebTransferListener* listener = t->listener;
    t->listener = nullptr;
    auto it = transfers.find(t->id);
    if (it == transfers.end()) return;
    // An ended transfer has let its lookup go: it is taken out at once.
    std::unique_ptr<Transfer> taken = std::move(it->second);
    transfers.erase(it);
    release(taken.get());
    if (listener != nullptr) listener->transferEnded(ok, error);
}

void NetworkService::poll() {
    if (multi == nullptr || (transfers.empty() && lingering.empty()) || polling) return;
    auto* m = static_cast<CURLM*>(multi);
    int still = 0;
    for (auto& [id, t] : transfers) t->begun = true;
    polling = true;
    curllib.curl_multi_perform(m, &still);
    // Ended transfers first, then their listeners told one by one: a listener may cancel others.
    std::vector<std::pair<uint64_t, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* msg = curllib.curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curllib.curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (t != nullptr) ended.emplace_back(t->id, msg->data.result);
    }
    polling = false;
    // Transfers cancelled during the perform go now.
    std::vector<uint64_t> dropped;
    for (auto& [id, t] : transfers)
        if (t->listener == nullptr) dropped.push_back(id);
    for (uint64_t id : dropped) cancel(id);
    // Lingering transfers go once their lookup has ended, or they have.
    for (size_t i = 0; i < lingering.size();) {
        Transfer* t = lingering[i].get();
        bool done = lookupEnded(t);
        for (const auto& [id, result] : ended) done = done || id == t->id;
        if (done) {
            release(t);
            lingering.erase(lingering.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            i++;
        }
    }
    for (auto& [id, result] : ended) {
        auto it = transfers.find(id);
        if (it == transfers.end()) continue;
        Transfer* t = it->second.get();
        std::string error;
        if (t->tooLarge)
            error = "the reply is larger than the " + std::to_string(WebReply::MAX_BODY >> 20) + " MiB a request may take";
        else if (result != CURLE_OK)
            error = t->error[0] != 0 ? t->error : curllib.curl_easy_strerror(result);
        finish(t, result == CURLE_OK, error);
    }
}

void NetworkService::wait(int milliseconds) {
    if (multi == nullptr || (transfers.empty() && lingering.empty())) return;
    curllib.curl_multi_poll(static_cast<CURLM*>(multi), nullptr, 0, milliseconds, nullptr);
}

}  // namespace platform
