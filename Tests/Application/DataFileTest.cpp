// The data file as a desktop has it: another program may write over it while the game plays, and a
// game may be opened through a symbolic link to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AppFolders.h"
#include "Application/AppFixtures.h"
#include "CRunFrame.h"
#include "Support/LogCapture.h"

namespace data_file_test {

namespace fs = std::filesystem;

class DataFile : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("gvd-datafile-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    static void put(const fs::path& path, const std::vector<uint8_t>& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    fs::path root;
};

// `cp new old` and a shell's `>` write new bytes into the same file the game opened, shorter or
// longer: frames loaded after that are those of the file the game opened, never a crash from a
// mapping cut short nor a frame read from the new bytes.
TEST_F(DataFile, AFileWrittenOverWhileItPlaysKeepsTheBytesTheGameOpened) {
    const fs::path path = root / "Application.gvd";
    const std::vector<uint8_t> original = writeApplication(plainApplication(3));
    AppDescription other = plainApplication(5);
    for (auto& frame : other.frames) frame.name = u"Other " + frame.name;
    const std::vector<uint8_t> longer = writeApplication(other);
    ASSERT_GT(longer.size(), original.size());
    const struct {
        const char* how;
        std::vector<uint8_t> bytes;
    } overwrites[] = {
        {"emptied", {}},
        {"cut short", std::vector<uint8_t>(original.begin(), original.begin() + static_cast<long>(original.size() / 3))},
        {"a longer game", longer},
        {"zeros", std::vector<uint8_t>(original.size(), 0)},
    };
    for (const auto& overwrite : overwrites) {
        put(path, original);
        auto app = CRunApp::initWithPath(path.string());
        app->folders.documents = (root / "documents").string();
        ASSERT_TRUE(app->load()) << overwrite.how;
        ASSERT_EQ(app->frameMaxIndex, 3);
        app->startApplication();
        ASSERT_TRUE(app->playApplication(false));
        // Written in place, as `cp` does: the same file (inode), new bytes.
        struct stat before {}, after {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        {
            int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, overwrite.bytes.data(), overwrite.bytes.size()),
                      static_cast<ssize_t>(overwrite.bytes.size()));
            ::close(fd);
        }
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
        for (int index : {2, 0, 1}) {
            ASSERT_NE(app->frame, nullptr);
            ASSERT_TRUE(app->frame->loadFullFrame(index)) << overwrite.how << " " << index;
            EXPECT_EQ(app->frame->frameName, u"Frame " + std::u16string(1, static_cast<char16_t>(u'1' + index)))
                << overwrite.how;
        }
    }
}

// A data file that is no regular file, or is not there, gives no game.
TEST_F(DataFile, WhatIsNoRegularFileIsRefused) {
    const fs::path fifo = root / "pipe.gvd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    LogCapture log;
    for (const fs::path& path : {fifo, root, root / "missing.gvd"}) {
        auto reader = CFile::initWithMemoryMappedFile(path.string());  // never waits on the pipe
        EXPECT_EQ(reader->maxLength, 0) << path;
        EXPECT_FALSE(CRunApp::initWithPath(path.string())->load()) << path;
    }
}

// A link to the data file (a shortcut, a link in ~/Games, a link to a link, a relative one) opens
// the game with its bundle where the file really is, so the files beside it are found.
TEST_F(DataFile, AGameOpenedThroughALinkFindsTheFilesBesideItsDataFile) {
    const fs::path real = root / "games" / "Snake" / "Application.gvd";
    put(real, writeApplication(plainApplication(1)));
    put(real.parent_path() / "level.txt", {'L', '1'});
    fs::create_directories(root / "links" / "deeper");
    fs::create_symlink(real, root / "links" / "Snake.gvd");
    fs::create_symlink("../../games/Snake/Application.gvd", root / "links" / "deeper" / "relative.gvd");
    fs::create_symlink(root / "links" / "Snake.gvd", root / "links" / "twice.gvd");
    fs::create_directory_symlink(real.parent_path(), root / "links" / "SnakeFolder");
    for (const fs::path& opened : {root / "links" / "Snake.gvd", root / "links" / "deeper" / "relative.gvd",
                                   root / "links" / "twice.gvd", root / "links" / "SnakeFolder" / "Application.gvd",
                                   real}) {
        auto app = CRunApp::initWithPath(opened.string());
        ASSERT_TRUE(app->load()) << opened;
        ASSERT_FALSE(app->folders.bundle.empty());
        EXPECT_EQ(fs::path(app->folders.bundle[0]), fs::canonical(real.parent_path())) << opened;
        auto found = app->loadResourceData(u"level.txt");
        ASSERT_NE(found, nullptr) << opened;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->bytes()), found->length()), "L1");
    }
    // A path that cannot be resolved (not there yet) keeps its own folder.
    EXPECT_EQ(platform::defaultAppFolders("Game", "/nonexistent-gvd/x/Application.gvd").bundle[0], "/nonexistent-gvd/x");
}

}  // namespace data_file_test
