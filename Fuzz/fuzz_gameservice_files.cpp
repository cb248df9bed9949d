// Any bytes as the game service's state file (first byte even) or its descriptions file (odd): read,
// and when read, written and read again to the same state; with bit 0x2 of the first byte the
// state file is also given to a service in a temporary Documents folder, which reports and writes it
// back. No crash, no exception, and what is written reads again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LocalGameService.h"

namespace {

const std::string& folder() {
    static const std::string* made = [] {
        char pattern[] = "/tmp/gvd-fuzz-gameservice-XXXXXX";
        const char* path = mkdtemp(pattern);
        auto* f = new std::string(path != nullptr ? path : "/tmp/gvd-fuzz-gameservice");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*made, ec);
        });
        return f;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t which = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((which & 1) != 0) {
        if (auto d = platform::GameServiceDescriptions::parse(text)) {
            for (const platform::AchievementInfo& a : d->achievements)
                if (a.identifier.empty() || !d->describes(a.identifier)) std::abort();
            for (const platform::LeaderboardInfo& l : d->leaderboards) (void)d->lowerIsBetter(l.category);
        }
        return 0;
    }
    std::optional<platform::GameServiceState> s = platform::GameServiceState::parse(text);
    if (s) {
        std::string written = s->text();
        std::optional<platform::GameServiceState> again = platform::GameServiceState::parse(written);
        if (!again || again->text() != written) std::abort();
        again->merge(*s, [](const std::string& c) { return c.size() % 2 == 0; });
        if (!platform::GameServiceState::parse(again->text())) std::abort();
    }
    if ((which & 2) == 0) return 0;
    std::filesystem::path docs = std::filesystem::path(folder()) / "docs";
    std::error_code ec;
    std::filesystem::remove_all(docs, ec);
    std::filesystem::create_directories(docs, ec);
    std::ofstream(docs / platform::LocalGameService::STATE_FILE, std::ios::binary) << text;
    platform::LocalGameService::Options o;
    o.documents = docs.string();
    o.account = [] { return platform::GamePlayer{"Fuzz", ""}; };
    {
        platform::LocalGameService service(o);
        service.signIn();
        service.reportScore("best", static_cast<int32_t>(size));
        service.flush();
    }
    std::ifstream in(docs / platform::LocalGameService::STATE_FILE, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!platform::GameServiceState::parse(back)) std::abort();
    return 0;
}
