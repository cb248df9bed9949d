// The folders a game keeps its files in, as a user's machine has them: names of games that differ
// only in punctuation, and an environment with no HOME.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "AppFolders.h"

namespace user_folders_test {

namespace fs = std::filesystem;

// The game name a folder name stands for, read back apart from the code that writes it: "%XX" is
// the byte XX, "%" alone the empty name, every other byte itself. Nothing for a name that is no
// such spelling.
std::optional<std::string> decoded(const std::string& folder) {
    if (folder == "%") return std::string();
    std::string out;
    for (size_t i = 0; i < folder.size(); i++) {
        if (folder[i] != '%') {
            out += folder[i];
            continue;
        }
        if (i + 2 >= folder.size()) return std::nullopt;
        unsigned value = 0;
        if (std::sscanf(folder.substr(i + 1, 2).c_str(), "%2X", &value) != 1) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

TEST(GameFolderNames, OrdinaryNamesKeepTheirFolderAndOthersGetOneOfTheirOwn) {
    // Ordinary names: the folders games already use.
    for (std::string name : {"Snake", "My Game 2", "Caf\xC3\xA9", "a_b", "v1.2-final", "game", "Snake _2_"})
        EXPECT_EQ(platform::gameFolderName(name), name);
    const struct {
        std::string game, folder;
    } cases[] = {
        {"Snake (2)", "Snake %282%29"}, {"Snake [2]", "Snake %5B2%5D"}, {"Bomb!", "Bomb%21"},
        {"Bomb?", "Bomb%3F"},           {"My/Game", "My%2FGame"},       {".hidden", "%2Ehidden"},
        {" x", "%20x"},                 {"..", "%2E."},               {"", "%"},
        {"100%", "100%25"},             {"a\nb", "a%0Ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::gameFolderName(c.game), c.folder) << c.game;
}

// Every name of up to three bytes over letters, the kept punctuation and the replaced kind gets a
// folder name no other has, that is a single usable name, and that reads back as the game's name
// (an ordinary name as itself).
TEST(GameFolderNames, EveryShortNameHasAFolderNoOtherHas) {
    const std::string alphabet = std::string("a_ .-%~!?()[]/\\\n\x01") + "\xC3";
    std::set<std::string> folders;
    size_t names = 0;
    std::string name;
    auto check = [&](const std::string& game) {
        names++;
        const std::string folder = platform::gameFolderName(game);
        EXPECT_TRUE(folders.insert(folder).second) << "[" << game << "] shares " << folder;
        EXPECT_FALSE(folder.empty());
        EXPECT_EQ(folder.find('/'), std::string::npos) << game;
        EXPECT_NE(folder.front(), '.') << game;
        EXPECT_NE(folder.front(), ' ') << game;
        EXPECT_EQ(decoded(folder).value_or("<none>"), game);
    };
    check("");
    for (char a : alphabet) {
        check(std::string(1, a));
        for (char b : alphabet) {
            check(std::string{a, b});
            for (char c : alphabet) check(std::string{a, b, c});
        }
    }
    EXPECT_EQ(folders.size(), names);
}

// A name whose escapes run past a folder name's length is cut before an escape, never inside one,
// and names the whole name by its hash.
TEST(GameFolderNames, ALongEscapedNameIsCutBeforeAnEscape) {
    std::set<std::string> seen;
    for (size_t lead = 230; lead < 240; lead++) {
        const std::string game = std::string(lead, 'a') + std::string(20, '!');
        const std::string folder = platform::gameFolderName(game);
        ASSERT_LE(folder.size(), 255u);
        const size_t tilde = folder.rfind('~');
        ASSERT_NE(tilde, std::string::npos);
        const std::string kept = folder.substr(0, tilde);
        const size_t letters = std::min(kept.size(), lead);
        EXPECT_EQ(kept.substr(0, letters), std::string(letters, 'a'));
        EXPECT_EQ((kept.size() - letters) % 3, 0u) << folder;
        for (size_t i = letters; i < kept.size(); i += 3) EXPECT_EQ(kept.substr(i, 3), "%21") << folder;
        EXPECT_TRUE(seen.insert(folder).second);
    }
}

class HomeUnset : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const char* value = std::getenv(v);
            saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(v);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The account's home as getent reads it from the account database.
std::string accountHome() {
    const std::string command = "getent passwd " + std::to_string(::getuid()) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    if (!read) return {};
    std::string entry(line);
    if (!entry.empty() && entry.back() == '\n') entry.pop_back();
    size_t at = 0;
    for (int field = 0; field < 5; field++) {
        at = entry.find(':', at);
        if (at == std::string::npos) return {};
        at++;
    }
    return entry.substr(at, entry.find(':', at) - at);
}

// With HOME unset (a service, `env -i`), the folders are under the account's home, never the
// machine's shared temporary folder; a HOME that is no full path counts as unset.
TEST_F(HomeUnset, TheHomeComesFromTheAccount) {
    const std::string home = accountHome();
    if (home.empty()) GTEST_SKIP() << "getent knows no home for this account";
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        if (value) ::setenv("HOME", value, 1);
        auto folders = platform::defaultAppFolders("Snake", "");
        EXPECT_EQ(folders.documents, home + "/.local/share/gvdrun/Snake");
        EXPECT_EQ(folders.caches, home + "/.cache/gvdrun/Snake");
        ::unsetenv("HOME");
    }
    ::setenv("XDG_DATA_HOME", "/data-home", 1);
    EXPECT_EQ(platform::defaultAppFolders("Snake", "").documents, "/data-home/gvdrun/Snake");
}

}  // namespace user_folders_test
