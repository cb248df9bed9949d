// The web request object ("get"): fetches an address by GET, or by a form POST once form fields
// were added, one request at a time. The transfer runs on the platform's network service, which
// calls the object back between ticks; a complete response raises condition 0 (whatever its
// status), and its body is read back as text. A failed transfer raises nothing and keeps what had
// arrived. Destruction takes a running transfer out of the service, so no callback outlives the
// object.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CRunExtension.h"
#include "NetworkService.h"
#include "WebText.h"

class CRunGet : public CRunExtension, public platform::WebTransferListener {
public:
    enum : int32_t { CND_COMPLETED = 0, CND_PENDING = 1 };
    enum : int32_t { ACT_GET = 0, ACT_FIELD = 1 };
    enum : int32_t { EXP_CONTENT = 0, EXP_ENCODE = 1 };

    ~CRunGet() override;

    int32_t getNumberOfConditions() override { return 2; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override { return true; }
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Starts the request for the address (action 0); nothing while one runs or when the address
    // cannot be a URL.
    void startRequest(std::u16string_view address);
    // Sets the form field (action 1): a second value for a name replaces the first in its place.
    void setField(std::u16string_view name, std::u16string_view value);
    // The body of the next POST from the form fields, in the order they were first set: names as
    // they stand, values percent-encoded, as ASCII bytes (other characters become '?').
    std::string formBody() const;
    // The last response's content as text; "" when it is not UTF-8. Converted once for each change
    // of the content, then kept.
    const std::u16string& content();

    // The network service's callbacks.
    void transferHeader(std::string_view line) override;
    bool transferData(std::string_view chunk) override;
    void transferEnded(bool ok, const std::string& error) override;

    bool getPending = false;
    bool usePost = false;
    std::vector<std::pair<std::u16string, std::u16string>> postData;
    platform::WebReply receivedData;
    uint64_t conn = 0;  // the running transfer of the service, 0 for none
    std::string lastUrl;  // the URL of the last request started
    platform::NetworkService* service = &platform::NetworkService::shared();

private:
    void cancelTransfer();

    std::u16string contentText_;  // the content as text, while contentKept_ is set
    bool contentKept_ = false;
};
