// The folders a game keeps its files in, as a user's machine has them: names of games that differ
// only in punctuation, and an environment with no HOME.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "AppFolders.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"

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

// The XDG data and cache folders in a folder of the test's own, as a player's machine has them.
class FormerFolders : public HomeUnset {
protected:
    void SetUp() override {
        HomeUnset::SetUp();
        root = fs::temp_directory_path() / ("gvd-former-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data/gvdrun");
        fs::create_directories(root / "cache/gvdrun");
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    }
    void TearDown() override {
        fs::remove_all(root);
        HomeUnset::TearDown();
    }
    fs::path root;
};

void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Every entry under the folder, by its path inside it: a file's bytes, "<folder>", or "<link>".
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string inside = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            out[inside] = "<link>";
        else if (entry.is_directory())
            out[inside] = "<folder>";
        else
            out[inside] = bytesOf(entry.path());
    }
    return out;
}

// The names in the folder, in order.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
    return out;
}

// A game whose folder name changed with the one-to-one names starts from a copy of its former
// folder, Documents and Caches alike: files in subfolders with their bytes and permissions, and no
// link that leads out of it. The former folder stays, since it may be another game's as well; a game
// whose own name is such a folder's keeps it; and a later start reads the game's own folder.
TEST_F(FormerFolders, AGameStartsFromACopyOfTheFolderItsNameHadBefore) {
    const fs::path data = root / "data/gvdrun", cache = root / "cache/gvdrun";
    put(root / "outside/secret", "not the game's");
    put(data / "Tom_s Game/scores.ini", "[top]\nTom=120\n");
    put(data / "Tom_s Game/levels/1/state.dat", std::string("\0\1\2 level", 9));
    put(data / "Tom_s Game/private", "mine");
    fs::create_directories(data / "Tom_s Game/empty");
    fs::permissions(data / "Tom_s Game/private", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(root / "outside/secret", data / "Tom_s Game/link");
    fs::create_symlink(root / "outside", data / "Tom_s Game/folder-link");
    put(cache / "Tom_s Game/thumb.png", "png");
    put(data / "Bomb_/save", "bomb");
    put(data / "game/save", "unnamed");
    const std::map<std::string, std::string> tom = {{"empty", "<folder>"},
                                                    {"levels", "<folder>"},
                                                    {"levels/1", "<folder>"},
                                                    {"levels/1/state.dat", std::string("\0\1\2 level", 9)},
                                                    {"private", "mine"},
                                                    {"scores.ini", "[top]\nTom=120\n"}};
    const auto formerTom = contentsOf(data / "Tom_s Game");
    // A name too long for a folder had its former spelling cut too, followed by its hash.
    const std::string longName = "'" + std::string(300, 'a');
    char hash[32];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(platform::nameHash(longName)));
    put(data / ("_" + std::string(237, 'a') + hash) / "save", "long");

    const struct {
        std::string game, folder;
        std::map<std::string, std::string> contents;
    } cases[] = {
        {"Tom's Game", "Tom%27s Game", tom},
        {"Bomb!", "Bomb%21", {{"save", "bomb"}}},
        {"Bomb?", "Bomb%3F", {{"save", "bomb"}}},
        {"", "%", {{"save", "unnamed"}}},
        {"Tom_s Game", "Tom_s Game", formerTom},  // its own name: its folder as it was
        {"Snake!", "Snake%21", {}},               // no former folder: nothing made
        {longName, "%27" + std::string(235, 'a') + hash, {{"save", "long"}}},
    };
    for (const auto& c : cases) {
        const auto folders = platform::defaultAppFolders(c.game, "");
        EXPECT_EQ(folders.documents, (data / c.folder).string());
        if (c.contents.empty()) {
            EXPECT_FALSE(fs::exists(data / c.folder)) << c.game;
            continue;
        }
        EXPECT_EQ(contentsOf(data / c.folder), c.contents) << c.game;
    }
    EXPECT_EQ(fs::status(data / "Tom%27s Game/private").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(contentsOf(cache / "Tom%27s Game"), (std::map<std::string, std::string>{{"thumb.png", "png"}}));
    // The former folders are as they were, and no copy in the making is left beside them.
    EXPECT_EQ(contentsOf(data / "Tom_s Game"), formerTom);
    EXPECT_EQ(bytesOf(data / "Bomb_/save"), "bomb");
    EXPECT_EQ(namesIn(data), (std::set<std::string>{"%", "Bomb%21", "Bomb%3F", "Bomb_", "Tom%27s Game", "Tom_s Game", "game",
                                                    "_" + std::string(237, 'a') + hash,
                                                    "%27" + std::string(235, 'a') + hash}));
    EXPECT_EQ(namesIn(cache), (std::set<std::string>{"Tom%27s Game", "Tom_s Game"}));

    // The games go their own ways from here: the next start reads each game's own folder.
    put(data / "Bomb%21/save", "bomb, saved again");
    put(data / "Tom_s Game/scores.ini", "[top]\nOther=1\n");
    fs::remove_all(data / "Tom%27s Game/levels");
    EXPECT_EQ(platform::defaultAppFolders("Bomb!", "").documents, (data / "Bomb%21").string());
    platform::defaultAppFolders("Tom's Game", "");
    EXPECT_EQ(bytesOf(data / "Bomb%21/save"), "bomb, saved again");
    EXPECT_EQ(bytesOf(data / "Bomb%3F/save"), "bomb");
    EXPECT_EQ(bytesOf(data / "Tom%27s Game/scores.ini"), "[top]\nTom=120\n");
    EXPECT_FALSE(fs::exists(data / "Tom%27s Game/levels"));
}

// A copy that cannot be finished (a full disk) leaves no folder that would be taken for the game's,
// says why, and is made whole at a later start with room for it. On a small volume of its own, in a
// mount namespace of a child of the test.
TEST_F(FormerFolders, ACopyThatFailsHalfwayLeavesNoFolderForTheGame) {
    const fs::path volume = root / "volume";
    fs::create_directories(volume);
    const int code = runInChild([&]() -> int {
        if (::unshare(CLONE_NEWNS) != 0) {
            const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=256k") != 0) return 77;
        const fs::path data = volume / "gvdrun";
        put(data / "Bomb_/a/first", std::string(100 * 1024, 'a'));
        put(data / "Bomb_/b/second", std::string(100 * 1024, 'b'));
        ::setenv("XDG_DATA_HOME", volume.c_str(), 1);
        {
            LogCapture log;
            if (platform::defaultAppFolders("Bomb!", "").documents != (data / "Bomb%21").string()) return 1;
            if (namesIn(data) != std::set<std::string>{"Bomb_"}) return 2;
            if (!log.contains("could not be carried over") || !log.contains("Bomb%21")) return 3;
        }
        if (bytesOf(data / "Bomb_/a/first") != std::string(100 * 1024, 'a')) return 4;
        if (bytesOf(data / "Bomb_/b/second") != std::string(100 * 1024, 'b')) return 4;
        if (::mount("tmpfs", volume.c_str(), "tmpfs", MS_REMOUNT, "size=1m") != 0) return 77;
        platform::defaultAppFolders("Bomb!", "");
        if (namesIn(data) != std::set<std::string>{"Bomb_", "Bomb%21"}) return 5;
        if (contentsOf(data / "Bomb%21") != contentsOf(data / "Bomb_")) return 6;
        return 0;
    });
    if (code == 77) GTEST_SKIP() << "no mount namespace and tmpfs can be made here";
    const char* const failures[] = {"",
                                    "the game's folder moved",
                                    "a folder was left beside the former one",
                                    "no line said why the copy failed",
                                    "the former folder changed",
                                    "a later start with room made no copy",
                                    "the later copy is not whole"};
    ASSERT_GE(code, 0) << "the child did not end by itself";
    EXPECT_EQ(code, 0) << (code < 7 ? failures[code] : "exit code");
}

}  // namespace user_folders_test
