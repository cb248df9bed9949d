// The whole-file write: the bytes synced before the file takes its name and the folder after, the
// permissions of the file it replaces kept, and symbolic links written through to their targets.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FileWriting.h"
#include "Player/PlayerSupport.h"

namespace {

// What the process asks of the disk while recording is on: "sync PATH" and "rename FROM TO".
bool recording = false;
std::vector<std::string> events;

// A folder by its path; a file by its number (its path may change, and an unnamed file has none).
std::string pathOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return "#" + std::to_string(status.st_ino);
    char buffer[4096];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer - 1);
    return n < 0 ? std::string("?") : std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

// The system's own calls, seen on their way.
extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (recording) events.push_back("sync " + pathOf(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    struct stat status {};
    if (recording) events.push_back("rename #" + std::to_string(::stat(from, &status) == 0 ? status.st_ino : 0) + " " + to);
    return real(from, to);
}

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool write(const std::string& path, const std::string& text) {
    return platform::writeFileWhole(path, bytesOf(text));
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST(WholeFileWrite, SyncsTheBytesBeforeTheNameAndTheFolderAfter) {
    TempFolder tmp;
    std::string target = std::filesystem::canonical(tmp.path).string() + "/saved.ini";
    write(target, "old");
    events.clear();
    recording = true;
    bool written = write(target, "new");
    recording = false;
    ASSERT_TRUE(written);
    ASSERT_EQ(events.size(), 3u) << testing::PrintToString(events);
    // The file synced is the one that takes the target's name.
    const std::string temporary = events[0].substr(5);
    EXPECT_EQ(events[0].rfind("sync #", 0), 0u) << events[0];
    EXPECT_EQ(events[1], "rename " + temporary + " " + target);
    EXPECT_EQ(events[2], "sync " + std::filesystem::canonical(tmp.path).string());
    EXPECT_EQ(readText(target), "new");
}

TEST(WholeFileWrite, TheReplacedFileKeepsItsPermissions) {
    TempFolder tmp;
    for (mode_t mode : {0600, 0640, 0755, 0444}) {
        SCOPED_TRACE(mode);
        std::string path = tmp.file("kept" + std::to_string(mode));
        write(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_TRUE(write(path, "new"));
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(readText(path), "new");
    }
    // A new file is an ordinary one, not the temporary file's private mode.
    write(tmp.file("fresh"), "x");
    EXPECT_EQ(modeOf(tmp.file("fresh")), 0644u);
}

TEST(WholeFileWrite, ASymbolicLinkIsWrittenThroughToItsTarget) {
    TempFolder tmp;
    namespace fs = std::filesystem;
    fs::create_directories(tmp.file("real"));
    fs::create_directories(tmp.file("links"));
    write(tmp.file("real/a.ini"), "a");
    write(tmp.file("real/b.ini"), "b");
    fs::create_symlink(tmp.file("real/a.ini"), tmp.file("links/absolute"));
    fs::create_symlink("../real/b.ini", tmp.file("links/relative"));
    fs::create_symlink("relative", tmp.file("links/chain"));  // a link to a link
    fs::create_symlink("../real/c.ini", tmp.file("links/dangling"));
    struct Case {
        const char* link;
        const char* target;
    } cases[] = {{"links/absolute", "real/a.ini"},
                 {"links/relative", "real/b.ini"},
                 {"links/chain", "real/b.ini"},
                 {"links/dangling", "real/c.ini"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        std::string text = std::string("through ") + c.link;
        EXPECT_TRUE(write(tmp.file(c.link), text));
        EXPECT_TRUE(fs::is_symlink(tmp.file(c.link)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tmp.file(c.target))));
        EXPECT_EQ(readText(tmp.file(c.target)), text);
    }
    // Links that loop are no file: nothing is written and the links stay.
    fs::create_symlink("loop2", tmp.file("links/loop1"));
    fs::create_symlink("loop1", tmp.file("links/loop2"));
    std::string error;
    EXPECT_FALSE(platform::writeFileWhole(tmp.file("links/loop1"), bytesOf("x"), &error));
    EXPECT_NE(error.find(tmp.file("links/loop1")), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(tmp.file("links/loop1")));
    for (const auto& entry : fs::directory_iterator(tmp.file("links")))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

// A FIFO, a socket or a device at a path the engine writes for itself (a game's INI file, its
// state file) is never opened: a FIFO with no reader would block the game for good, and a game's
// file never goes into a device. The write fails with a reason and what is there stays as it was.
// Only an output the user named is written through it.
TEST(WholeFileWrite, ANonRegularFileIsRefusedUnlessTheUserNamedIt) {
    TempFolder tmp;
    namespace fs = std::filesystem;
    ASSERT_EQ(::mkfifo(tmp.file("fifo.ini").c_str(), 0644), 0) << std::strerror(errno);
    // A reader already there: a FIFO written into would take the bytes rather than block.
    const int reader = ::open(tmp.file("fifo.ini").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = tmp.file("socket.ini");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    fs::create_symlink("/dev/null", tmp.file("device.ini"));
    fs::create_symlink("fifo.ini", tmp.file("to-fifo.ini"));
    struct Case {
        const char* name;
        fs::file_type kind;  // of what the name finds, before and after
    } cases[] = {{"fifo.ini", fs::file_type::fifo},
                 {"to-fifo.ini", fs::file_type::fifo},
                 {"socket.ini", fs::file_type::socket},
                 {"device.ini", fs::file_type::character}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(platform::writeFileWhole(tmp.file(c.name), bytesOf("[G]\nk=7\n"), &error));
        EXPECT_NE(error.find(tmp.file(c.name)), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        EXPECT_EQ(fs::status(tmp.file(c.name)).type(), c.kind);
        char byte = 0;
        EXPECT_EQ(::read(reader, &byte, 1), 0) << "the bytes went into the FIFO";
    }
    for (const auto& entry : fs::directory_iterator(tmp.path))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    // Named by the user, the FIFO takes the bytes as they are and stays a FIFO.
    {
        platform::WholeFileWriter named(tmp.file("fifo.ini"), false, true);
        named.write(bytesOf("named"));
        std::string error;
        EXPECT_TRUE(named.commit(&error)) << error;
    }
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_EQ(std::string(got), "named");
    EXPECT_TRUE(fs::is_fifo(tmp.file("fifo.ini")));
    ::close(listener);
    ::close(reader);
}

}  // namespace
