// Captures and album photos on a FAT volume mounted through FUSE, which keeps no file modes (chmod
// answers "Function not implemented") and no hard links.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Album.h"
#include "FileWriting.h"
#include "Log.h"

namespace {

// Asks the shell, whose exit status is 0 when it finds the tool. The name goes into the command
// unquoted, so it must be a plain word.
bool have(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// A file that cannot be opened gives an empty vector, so a missing file shows up as a failed
// comparison.
std::vector<uint8_t> contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets its own 8 MiB FAT image and mount point in a folder named by the process number,
// which keeps runs at the same time apart.
class FatVolume : public ::testing::Test {
protected:
    // What the machine lacks skips the test instead of failing it. TearDown runs after a skip too,
    // so the members must tell it how far this got.
    void SetUp() override {
        if (!have("fusefat") || !have("mkfs.vfat") || !have("fusermount"))
            GTEST_SKIP() << "fusefat, mkfs.vfat or fusermount is not installed";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no FUSE device";
        root_ = std::filesystem::temp_directory_path() / ("gvd-fat-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "mnt");
        image_ = (root_ / "fat.img").string();
        mount_ = (root_ / "mnt").string();
        // The quotes keep a temporary path with spaces in one piece, and && stops the formatting
        // if the image could not be made.
        const std::string make = "truncate -s 8M '" + image_ + "' && mkfs.vfat '" + image_ + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
        // The time limit keeps a mount that hangs from holding up the whole run.
        if (std::system(("timeout 20 fusefat -o rw+ '" + image_ + "' '" + mount_ + "' >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << "fusefat cannot mount here";
        mounted_ = true;
    }
    void TearDown() override {
        // The volume is unmounted before the folder is removed; otherwise the removal would go
        // into the mounted volume and stop at its mount point.
        if (mounted_) std::system(("timeout 20 fusermount -u '" + mount_ + "' >/dev/null 2>&1").c_str());
        std::error_code ec;
        // root_ is still empty if the tools or the device were missing. The error code keeps a
        // failed removal from throwing.
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_;
    std::string image_, mount_;
    bool mounted_ = false;
};

TEST_F(FatVolume, CapturesAndAlbumPhotosAreKept) {
    // The volume is what the mend is about: it refuses modes.
    ASSERT_NE(::chmod(mount_.c_str(), 0755), 0);

    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    const std::string capture = mount_ + "/capture.png";
    std::string error;
    EXPECT_TRUE(platform::writeFileWhole(capture, bytes, &error)) << error;
    EXPECT_EQ(contentsOf(capture), bytes);
    // Replaced whole, as on any volume.
    const std::vector<uint8_t> again = {9, 8, 7};
    EXPECT_TRUE(platform::writeFileWhole(capture, again, &error)) << error;
    EXPECT_EQ(contentsOf(capture), again);

    std::vector<std::string> lines;
    // The sink refers to the local list, so the previous one is put back before the list goes out
    // of scope.
    platform::LogSink previous = platform::setLogSink([&](const std::string& line) { lines.push_back(line); });
    const std::vector<uint8_t> rgba(2 * 2 * 4, 200);
    const std::string documents = mount_ + "/Documents";
    const std::string first = platform::saveToAlbum(documents, 2, 2, rgba);
    const std::string second = platform::saveToAlbum(documents, 2, 2, rgba);
    platform::setLogSink(previous);
    // Any logged line means a photo was not saved cleanly. The first line is read only when the
    // check fails, so there is one to read.
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(std::filesystem::path(first).filename(), "photo-0001.png");
    EXPECT_EQ(std::filesystem::path(second).filename(), "photo-0002.png");
    EXPECT_EQ(platform::albumPhotos(documents).size(), 2u);
    // A PNG signature alone takes 8 bytes, so the photo must hold more than that.
    EXPECT_GT(contentsOf(second).size(), 8u);
    // No hidden temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(platform::albumFolder(documents)))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

}  // namespace

// A plain file called Album stands where the folder should be, so the save must fail, return an
// empty path and log one line.
TEST(Album, APhotoThatCannotBeWrittenIsNamedByTheAlbumAndThePhoto) {
    const auto documents = std::filesystem::temp_directory_path() / ("gvd-album-" + std::to_string(::getpid()));
    std::filesystem::create_directories(documents);
    // The stream is a temporary and closes at the end of the statement, so the file is in place
    // before the save.
    std::ofstream(documents / "Album") << "a file where the album's folder would be";
    std::vector<std::string> lines;
    platform::LogSink previous = platform::setLogSink([&](const std::string& line) { lines.push_back(line); });
    const std::string saved = platform::saveToAlbum(documents.string(), 2, 2, std::vector<uint8_t>(16, 0));
    platform::setLogSink(previous);
    // Removed before the checks, so a failed ASSERT leaves nothing behind.
    std::filesystem::remove_all(documents);
    EXPECT_TRUE(saved.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find((documents / "Album").string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("photo-0001.png"), std::string::npos) << lines[0];
    // The line must give the photo's own name, not a hidden temporary one with a leading dot.
    EXPECT_EQ(lines[0].find(".photo-"), std::string::npos) << lines[0];
}
