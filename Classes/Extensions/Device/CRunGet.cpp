/*
 * Sends one web request at a time and collects its reply through the service's callbacks. Form
 * fields gather in postData until the next request uses them up; header lines and body chunks go
 * into receivedData, and content() turns the body into text when it is asked for. A transfer that
 * ends well pushes the completed event.
 */
#include "Device/CRunGet.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "Log.h"
#include "StringUtilities.h"

CRunGet::~CRunGet() { cancelTransfer(); }

void CRunGet::cancelTransfer() {
    // The service knows the transfer by this number, and 0 means that none is running.
    if (conn != 0 && service != nullptr) service->cancel(conn);
    conn = 0;
    getPending = false;
}

void CRunGet::destroyRunObject(bool) {
    cancelTransfer();
    receivedData.clear();
    contentKept_ = false;
    contentText_.clear();
    postData.clear();
}

bool CRunGet::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_COMPLETED: return true;
        case CND_PENDING: return getPending;
        default: return false;
    }
}

void CRunGet::action(int32_t num, CActExtension* act) {
    if (act == nullptr) return;
    switch (num) {
        case ACT_GET: startRequest(act->getParamExpString(rh, 0)); break;
        case ACT_FIELD: {
            // Read into a variable first, because C++ does not fix the order in which the
            // arguments of one call are evaluated.
            std::u16string name = act->getParamExpString(rh, 0);
            setField(name, act->getParamExpString(rh, 1));
            break;
        }
        default: break;
    }
}

CValue* CRunGet::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        case EXP_CONTENT: return rh->getTempString(content());
        case EXP_ENCODE: {
            CValue* v = ho != nullptr ? ho->getExpParam() : nullptr;
            std::u16string text = v != nullptr ? v->getString() : std::u16string();
            return rh->getTempString(asciiToText(platform::percentEncode(textToUtf8(text))));
        }
        default: return nullptr;
    }
}

void CRunGet::setField(std::u16string_view name, std::u16string_view value) {
    usePost = true;
    for (auto& field : postData)
        if (field.first == name) {
            field.second = value;
            return;
        }
    postData.emplace_back(name, value);
}

// Fields a = 1 and b = 2 give "a=1&b=2"; with no fields the body is empty.
std::string CRunGet::formBody() const {
    std::string body;
    for (const auto& [name, value] : postData) {
        if (!body.empty()) body.push_back('&');
        for (char16_t c : name) body.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        body.push_back('=');
        body += platform::percentEncode(textToUtf8(value));
    }
    return body;
}

void CRunGet::startRequest(std::u16string_view address) {
    if (getPending) return;
    std::optional<std::string> url = platform::escapeAddress(address);
    // Returning here leaves the form fields in place for the next request.
    if (!url) {
        platform::logFormat("Web request not made, the address is not ASCII: %@", textToUtf8(address));
        return;
    }
    platform::WebRequest request;
    request.url = *url;
    if (usePost) {
        request.post = true;
        request.body = formBody();
        // The fields serve one request: the next is a GET again unless new ones are set, even if
        // the service could not start this one.
        usePost = false;
        postData.clear();
    }
    lastUrl = request.url;
    conn = service != nullptr ? service->start(request, this) : 0;
    getPending = conn != 0;
}

const std::u16string& CRunGet::content() {
    if (!contentKept_) {
        const std::string& body = receivedData.body();
        // A body cut inside a multi-byte character is not valid UTF-8 and gives empty text until
        // the rest has arrived.
        if (platform::isUtf8(body)) contentText_ = utf8ToText(body);
        else contentText_.clear();
        contentKept_ = true;
    }
    return contentText_;
}

void CRunGet::transferHeader(std::string_view line) {
    contentKept_ = false;  // a new response may start from nothing
    receivedData.headerLine(line);
}

bool CRunGet::transferData(std::string_view chunk) {
    contentKept_ = false;
    return receivedData.bodyChunk(chunk);
}

void CRunGet::transferEnded(bool ok, const std::string& error) {
    // Both are cleared before the event is pushed, so that its handler can start the next request
    // without being refused as pending.
    conn = 0;
    getPending = false;
    if (!ok) {
        platform::logFormat("Web request failed: %@", lastUrl + ": " + error);
        return;
    }
    if (ho != nullptr) ho->pushEvent(CND_COMPLETED, 0);
}

void CRunGet::dumpFields(DumpSink& sink) {
    sink.boolean("pending", getPending);
    sink.boolean("post", usePost);
    sink.integer("status", receivedData.status());
    sink.integer("received", static_cast<int64_t>(receivedData.body().size()));
}
