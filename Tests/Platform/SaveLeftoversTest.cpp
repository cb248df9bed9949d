// Files the engine and the packer make as a user's machine has them: the umask says their
// permissions, as it does for `touch`, and a save killed on its way leaves nothing that outlives the
// next write in its folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FileWriting.h"
#include "Player/PlayerSupport.h"
#include "Support/CaseBlindVolume.h"
#include "Support/ChildProcess.h"

namespace save_leftovers_test {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Restores the umask it found.
struct ScopedUmask {
    explicit ScopedUmask(mode_t mask) : before(::umask(mask)) {}
    ~ScopedUmask() { ::umask(before); }
    mode_t before;
};

// Under each umask a new save, a new pack and a file `touch` makes get the same permissions; a
// file that was there keeps its own.
TEST(CreatedFiles, TheUmaskSaysANewFilesPermissionsAsForTouch) {
    TempFolder tmp;
    const std::vector<uint8_t> bytes = {'x'};
    for (mode_t mask : {0022, 0077, 0002, 0027, 0}) {
        SCOPED_TRACE(mask);
        const std::string tag = std::to_string(mask);
        const std::string touched = tmp.file("touched" + tag);
        ASSERT_EQ(std::system(("umask " + std::to_string(mask / 64) + std::to_string(mask / 8 % 8) +
                               std::to_string(mask % 8) + " && touch '" + touched + "'")
                                  .c_str()),
                  0);
        ScopedUmask scoped(mask);
        const std::string saved = tmp.file("saved" + tag);
        ASSERT_TRUE(platform::writeFileWhole(saved, bytes));
        EXPECT_EQ(modeOf(saved), modeOf(touched));
        EXPECT_EQ(modeOf(saved), 0666 & ~mask);
        {
            platform::WholeFileWriter dump(tmp.file("dump" + tag), false);
            ASSERT_TRUE(dump.write(bytes));
            ASSERT_TRUE(dump.commit());
        }
        EXPECT_EQ(modeOf(tmp.file("dump" + tag)), modeOf(touched));
        // A file that was there keeps its permissions under any umask.
        ASSERT_EQ(::chmod(saved.c_str(), 0640), 0);
        ASSERT_TRUE(platform::writeFileWhole(saved, bytes));
        EXPECT_EQ(modeOf(saved), 0640u);
    }
}

TEST(CreatedFiles, APackedDataFileFollowsTheUmask) {
    TempFolder tmp;
    const std::string description = tmp.file("game.json");
    {
        std::ofstream(description) << R"({"name": "Umask", "frames": [{"name": "One"}]})";
    }
    for (const char* mask : {"077", "022"}) {
        SCOPED_TRACE(mask);
        const std::string packed = tmp.file(std::string("packed") + mask + ".gvd");
        const std::string touched = tmp.file(std::string("touched") + mask);
        const std::string command = std::string("umask ") + mask + " && touch '" + touched + "' && '" +
                                    GVD_PACKER_PATH + "' '" + description + "' '" + packed + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(modeOf(packed), modeOf(touched));
    }
}

// A data file packed again keeps the permissions it had, none at all too, whatever the umask.
TEST(CreatedFiles, ARepackedDataFileKeepsItsPermissions) {
    TempFolder tmp;
    const std::string description = tmp.file("game.json");
    std::ofstream(description) << R"({"name": "Kept", "frames": [{"name": "One"}]})";
    for (mode_t mode : {0640, 0600, 0}) {
        SCOPED_TRACE(mode);
        const std::string packed = tmp.file("packed" + std::to_string(mode) + ".gvd");
        const std::string command = "umask 022 && '" + std::string(GVD_PACKER_PATH) + "' '" + description + "' '" + packed + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_EQ(::chmod(packed.c_str(), mode), 0);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(fs::is_regular_file(packed));
        EXPECT_EQ(modeOf(packed), mode);
    }
}

// Writes to the target in a child that is then killed (kill -9) with its file half written, five
// times; answers whether a named temporary file was seen beside the target while one was written.
bool killedWhileWriting(const std::string& target) {
    bool sawNamed = false;
    for (int kill = 0; kill < 5; kill++) {
        int ready[2];
        if (::pipe(ready) != 0) return sawNamed;
        pid_t child = ::fork();
        if (child < 0) return sawNamed;
        if (child == 0) {
            ::close(ready[0]);
            platform::WholeFileWriter writer(target);
            std::vector<uint8_t> big(1 << 20, 'n');
            writer.write(big);
            char c = 'w';
            (void)!::write(ready[1], &c, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        const bool wrote = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (wrote)
            for (const std::string& name : namesIn(fs::path(target).parent_path()))
                sawNamed = sawNamed || name.find(".part-") != std::string::npos;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return sawNamed;
}

// A save killed while it writes leaves no file beside its target once the folder is next written:
// on a file system of unnamed files, none ever; on one without them (a FUSE volume, as the
// case-blind one is where the kernel offers it no unnamed files), the dead writer's file goes then.
TEST(SaveLeftovers, ASaveKilledOnItsWayLeavesNothing) {
    TempFolder tmp;
    fs::create_directories(tmp.file("plain"));
    fs::create_directories(tmp.file("backing"));
    CaseBlindVolume volume(tmp.file("backing"), tmp.file("volume"));
    std::vector<std::string> folders = {tmp.file("plain")};
    if (volume.mounted()) folders.push_back(volume.path());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string target = folder + "/save.ini";
        // Each run is a process of its own (a run looks through a folder at its first write there).
        std::ofstream(target) << "old";
        const bool named = killedWhileWriting(target);
        if (folder != tmp.file("plain") && !named) std::printf("the volume has unnamed files: no named leftover to remove\n");
        // A new run's first write in the folder.
        const int status = runInChild([&] {
            return platform::writeFileWhole(target, std::vector<uint8_t>{'n', 'e', 'w'}) ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"save.ini"});
        EXPECT_EQ(readText(target), "new");
    }
    if (!volume.mounted()) std::printf("no FUSE volume here (%s): the named temporary files were not tried\n", volume.why().c_str());
}

// Temporary files left by a writer that died (one killed where the file system has no unnamed
// files) are removed at the first write in their folder; one that a live writer holds, one that is
// no regular file, and every other name, stays.
TEST(SaveLeftovers, ADeadWritersTemporaryFilesGoAtTheNextWriteInTheirFolder) {
    TempFolder tmp;
    // A writer's temporary name for the target, made and left as a dead writer leaves it.
    auto left = [&](const std::string& target) {
        std::string name;
        const int fd = platform::createBeside(tmp.file(target), 0644, name);
        EXPECT_GE(fd, 0);
        ::close(fd);
        std::ofstream(name) << "left";
        return name;
    };
    left("save.ini");
    left("scores.dat");
    const std::string live = left("other.ini");
    const std::string folder = left("folder"), link = left("link");
    fs::remove(folder);
    fs::create_directory(folder);
    fs::remove(link);
    const std::string outside = tmp.file("outside.txt");
    std::ofstream(outside) << "left";
    fs::create_symlink(outside, link);
    for (const std::string name : {"notes.part-abc", "save.ini.part-Ab3dE9x", "save.ini.old-Ab3dE9"})
        std::ofstream(tmp.file(name)) << "other";
    // A live writer's lock, as another process's writer holds it.
    int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(platform::writeFileWhole(tmp.file("save.ini"), std::vector<uint8_t>{'s'}));
    ::close(held);
    EXPECT_EQ(namesIn(tmp.path),
              (std::set<std::string>{"save.ini", fs::path(live).filename().string(), "notes.part-abc",
                                     "save.ini.part-Ab3dE9x", "save.ini.old-Ab3dE9", fs::path(folder).filename().string(),
                                     "outside.txt", fs::path(link).filename().string()}));
    EXPECT_EQ(readText(outside), "left");
}

#if defined(__x86_64__)
// Runs the body in a child that the test traces, stopping it as it starts each call the kernel
// takes, to which atCall answers with what it does then. The child's exit status, -1 without tracing.
int traceCalls(const std::function<void()>& body, const std::function<void(long call)>& atCall) {
#if defined(__SANITIZE_ADDRESS__)
    return -1;  // the leak checker of a sanitized child refuses to run under a tracer
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return -1;  // the leak checker of a sanitized child refuses to run under a tracer
#endif
#endif
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
        ::raise(SIGSTOP);
        body();
        _exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int pass = 0;
    bool entering = true;
    while (::ptrace(PTRACE_SYSCALL, child, nullptr, pass) == 0 && ::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        pass = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            if (WSTOPSIG(status) != SIGTRAP) pass = WSTOPSIG(status);
            continue;
        }
        user_regs_struct regs {};
        ::ptrace(PTRACE_GETREGS, child, nullptr, &regs);
        if (entering) atCall(static_cast<long>(regs.orig_rax));
        entering = !entering;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool isRename(long call) { return call == SYS_rename || call == SYS_renameat || call == SYS_renameat2; }

// The temporary files in the folder whose lock the test can take (no writer holds it), as another
// program's first write into the folder takes those of a dead writer; each removed when `remove`.
int unlockedTemporaryFiles(const fs::path& folder, bool remove) {
    int unlocked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".part-") == std::string::npos) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlocked++;
            if (remove) ::unlink(entry.path().c_str());
        }
        if (fd >= 0) ::close(fd);
    }
    return unlocked;
}
#endif

// A writer's temporary file stays locked until it has taken its target's name: a save's and those of
// a pack (written one by one, named together at its end), so that another program's first write into
// the folder meanwhile never takes them for a dead writer's leftovers.
TEST(SaveLeftovers, AWritersTemporaryFileIsLockedUntilItTakesItsName) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the test reads the traced calls as x86-64 has them";
#else
    const char* const game = R"j({"name": "Locks", "sideFiles": [{"name": "levels.txt", "lines": ["one"]}],
        "frames": [{"name": "Only", "width": 64, "height": 48, "layers": [{"name": "L"}]}]})j";
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> write;
    } cases[] = {
        {"a save", [](const TempFolder& tmp) { platform::writeFileWhole(tmp.file("save.ini"), std::vector<uint8_t>{'s'}); }},
        {"a pack", [](const TempFolder& tmp) {
             const std::string json = tmp.file("game.json"), gvd = tmp.file("game.gvd");
             ::execl(GVD_PACKER_PATH, GVD_PACKER_PATH, json.c_str(), gvd.c_str(), static_cast<char*>(nullptr));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        std::ofstream(tmp.file("game.json")) << game;
        int renames = 0, unlocked = 0;
        const int exited = traceCalls([&] { c.write(tmp); }, [&](long call) {
            if (!isRename(call)) return;
            renames++;
            unlocked += unlockedTemporaryFiles(tmp.path, false);
        });
        if (exited < 0) GTEST_SKIP() << "no tracing of a child here";
        EXPECT_EQ(exited, 0);
        EXPECT_GE(renames, 1);
        EXPECT_EQ(unlocked, 0);
    }
#endif
}

// A pack of more files than the packer may hold open still makes them all.
TEST(SaveLeftovers, APackOfMoreFilesThanMayBeOpenIsMade) {
    TempFolder tmp;
    std::string sides;
    for (int i = 0; i < 120; i++) sides += std::string(i == 0 ? "" : ", ") + R"({"name": "f)" + std::to_string(i) + R"(.txt", "lines": ["x"]})";
    std::ofstream(tmp.file("game.json")) << R"({"name": "Many", "sideFiles": [)" + sides + R"(], "frames": [{"name": "One"}]})";
    const std::string json = tmp.file("game.json"), gvd = tmp.file("game.gvd");
    const int exited = runInChild([&] {
        const rlimit few = {64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return 125;
        ::execl(GVD_PACKER_PATH, GVD_PACKER_PATH, json.c_str(), gvd.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    EXPECT_EQ(exited, 0);
    EXPECT_EQ(namesIn(tmp.path).size(), 122u);
}

// A writer's new temporary file is locked only just after it is made: another program's first write
// into the folder may take it for a dead writer's in between and remove it. The writer then makes
// another, and the pack is made all the same.
TEST(SaveLeftovers, ATemporaryFileRemovedBeforeItsWriterLocksItIsMadeAgain) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the test reads the traced calls as x86-64 has them";
#else
    TempFolder tmp;
    std::ofstream(tmp.file("game.json")) << R"({"name": "Sweep", "frames": [{"name": "One"}]})";
    const std::string json = tmp.file("game.json"), gvd = tmp.file("game.gvd");
    int removed = 0;
    const int exited = traceCalls(
        [&] { ::execl(GVD_PACKER_PATH, GVD_PACKER_PATH, json.c_str(), gvd.c_str(), static_cast<char*>(nullptr)); },
        [&](long call) {
            if (call == SYS_flock && removed == 0) removed += unlockedTemporaryFiles(tmp.path, true);
        });
    if (exited < 0) GTEST_SKIP() << "no tracing of a child here";
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(exited, 0);
    EXPECT_EQ(namesIn(tmp.path), (std::set<std::string>{"game.json", "game.gvd"}));
#endif
}

// A game may name its own files as it likes, "level.part-000001" too: a file that a run saved whole
// is the game's, however it is named, and stays at a later run's first write in its folder, as the
// one a writer left when killed goes.
TEST(SaveLeftovers, AGamesOwnFileNamedLikeATemporaryOneStays) {
    TempFolder tmp;
    const std::vector<std::string> names = {"level.part-000001", "save.part-AbC123", "map.part-north1", "x.part-aaaaaa"};
    // An earlier run saves them as the game asks, and is killed while it saves another.
    ASSERT_EQ(runInChild([&] {
                  for (const std::string& name : names)
                      if (!platform::writeFileWhole(tmp.file(name), std::vector<uint8_t>{'g'})) return 1;
                  return 0;
              }),
              0);
    std::set<std::string> expected(names.begin(), names.end());
    std::string left;
    ASSERT_EQ(runInChild([&] {
                  std::string name;
                  const int fd = platform::createBeside(tmp.file("scores.ini"), 0600, name);
                  if (fd < 0) return 1;
                  std::ofstream(tmp.file("left")) << name;
                  return 0;
              }),
              0);
    const std::string leftover = fs::path(readText(tmp.file("left"))).filename().string();
    fs::remove(tmp.file("left"));
    ASSERT_TRUE(fs::exists(tmp.file(leftover)));
    // The next run's first write in the folder.
    ASSERT_EQ(runInChild([&] { return platform::writeFileWhole(tmp.file("other"), std::vector<uint8_t>{'o'}) ? 0 : 1; }), 0);
    expected.insert("other");
    EXPECT_EQ(namesIn(tmp.path), expected);
    for (const std::string& name : names) EXPECT_EQ(readText(tmp.file(name)), "g") << name;
}

}  // namespace save_leftovers_test
