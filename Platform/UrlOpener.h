// Handing a web address to the system, which opens it in the user's browser. Only absolute http and
// https addresses are opened, as one argument to xdg-open started without a shell; any other
// address opens nothing and is logged. Headless runs and tests put a recording opener in place of
// the system's, which notes the addresses instead of opening them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the address was handed on (or, for a recording opener, noted).
    bool open(std::string_view url);
    // The host of the store's review page, which the rating prompt opens; empty when the platform
    // has no store.
    std::string reviewHost;

protected:
    // Called for an address that passed the checks.
    virtual bool launch(const std::string& url) = 0;
};

// Starts xdg-open with the address; true when it could be started.
class SystemUrlOpener : public UrlOpener {
protected:
    bool launch(const std::string& url) override;
};

// Notes the addresses, opening nothing.
class RecordingUrlOpener : public UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    bool launch(const std::string& url) override;
};

// The opener the engine uses.
UrlOpener& urlOpener();
// Puts an opener in place of the system's (null restores it); answers the one in place before,
// null for the system's. The opener stays its owner's and must outlive its use.
UrlOpener* setUrlOpener(UrlOpener* opener);

}  // namespace platform
