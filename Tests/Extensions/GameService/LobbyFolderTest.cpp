// The lobby folder where the session gives no runtime folder (su, sudo, cron, a container): copies of
// a game still meet, in a folder of the user's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Extensions/GameService/GameServiceMatchSupport.h"
#include "MatchLobby.h"

namespace lobby_folder_test {

using platform::MatchLobby;

TEST(LobbyFolder, WithoutARuntimeFolderCopiesMeetInAFolderOfTheUsersOwn) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> saved = runtime ? std::optional<std::string>(runtime) : std::nullopt;
    ::unsetenv("XDG_RUNTIME_DIR");
    // A game name of this run only, so that no other copy on the machine is met.
    const std::string game = "lobby-folder-" + std::to_string(::getpid());
    MatchLobby host(gstest::lobbyOptions("", game, "host"));
    MatchLobby guest(gstest::lobbyOptions("", game, "guest"));
    const std::string folder = "/tmp/gvdrun-matches-" + std::to_string(::getuid());
    EXPECT_EQ(host.socketPath(0).rfind(folder + "/", 0), 0u) << host.socketPath(0);
    ASSERT_TRUE(host.find(2, 2, 0));
    ASSERT_TRUE(host.hosting());
    ASSERT_TRUE(guest.find(2, 2, 0));
    std::vector<platform::MatchEvent> events;
    for (int i = 0; i < 8 && !(host.inMatch() && guest.inMatch()); i++) {
        host.poll(events);
        guest.poll(events);
    }
    EXPECT_TRUE(host.inMatch() && guest.inMatch());
    struct stat status {};
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & 077, 0u);
    host.leave();
    guest.leave();
    if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
}

}  // namespace lobby_folder_test
