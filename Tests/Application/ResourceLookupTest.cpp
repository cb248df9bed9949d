#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppFolders.h"
#include "StringUtilities.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "FileWriting.h"
#include "Application/AppFixtures.h"
#include "Support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

std::string text(const std::shared_ptr<ByteBuffer>& data) {
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : std::string("<null>");
}

class ResourceLookup : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("gvd-lookup-" + std::to_string(::getpid()));
        fs::remove_all(root);
        AppDescription d = plainApplication(1);
        d.editorPath = u"C:\\Games\\MyGame\\game.edt";
        d.embedded = {{u"Data/Level1.txt", {'e'}}, {u"both.txt", {'E'}}};
        app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        app->folders.documents = (root / "docs").string();
        app->folders.caches = (root / "caches").string();
        app->folders.bundle = {(root / "bundle").string()};
        put("docs/both.txt", "documents");
        put("bundle/both.txt", "bundle");
        put("caches/cached.txt", "caches");
        put("bundle/data/hero.png", "hero");
        put("secret.txt", "outside");
    }
    void TearDown() override { fs::remove_all(root); }
    void put(const std::string& relative, const std::string& content) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << content;
    }
    fs::path root;
    std::unique_ptr<CRunApp> app;
};

TEST_F(ResourceLookup, RelativePaths) {
    struct Case {
        std::u16string name, want;
    } cases[] = {
        {u"C:\\Games\\MyGame\\Data\\Level1.txt", u"Data/Level1.txt"},
        {u"c:\\games\\mygame\\x.txt", u"x.txt"},
        {u"C:\\Games\\MyGameOther\\y.txt", u"y.txt"},  // the folder matches at a boundary only
        {u"D:\\Other\\scores.ini", u"scores.ini"},
        {u"\\\\server\\share\\a.txt", u"a.txt"},
        {u"data\\hero.png", u"data/hero.png"},
        {u"\\data\\x.txt", u"/data/x.txt"},
        {u"a", u"a"},
        {u"C:", u"C:"},
    };
    for (const auto& c : cases) EXPECT_EQ(app->getRelativePath(c.name), c.want) << textToUtf8(c.name);
    EXPECT_EQ(CRunApp::getParent(u"A/B/C"), u"A/B");
    EXPECT_EQ(CRunApp::getParent(u"ABC"), u"ABC");

    // Without editor and target folders, a drive path is reduced to its file name.
    auto plain = loadedApp(plainApplication(1));
    EXPECT_EQ(plain->getRelativePath(u"C:\\x\\y.txt"), u"y.txt");
}

TEST_F(ResourceLookup, OrderAcrossFoldersAndEmbeddedFiles) {
    EXPECT_EQ(text(app->loadResourceData(u"both.txt")), "documents");
    EXPECT_EQ(text(app->loadResourceData(u"cached.txt")), "caches");
    EXPECT_EQ(text(app->loadResourceData(u"C:\\Games\\MyGame\\data\\hero.png")), "hero");
    EXPECT_EQ(text(app->loadResourceData(u"\\data\\hero.png")), "hero");  // a leading slash stays inside
    EXPECT_EQ(text(app->loadResourceData(u"C:\\Games\\MyGame\\Data\\Level1.txt")), "e");
    EXPECT_TRUE(app->resourceFileExists(u"Data/Level1.txt"));
    LogCapture log;
    EXPECT_EQ(app->loadResourceData(u"data/level1.txt"), nullptr);  // embedded names keep their case
    EXPECT_TRUE(log.contains("Could not open the file: data/level1.txt"));
    EXPECT_FALSE(app->resourceFileExists(u"data/level1.txt"));
}

// Files of Documents and Caches, which the game writes, are found in any letter case, part by
// part: the exact name first, else the first match in byte order; Documents before Caches. The
// bundle and the embedded files keep their case. A write goes over the file found in Documents.
TEST_F(ResourceLookup, DocumentsAndCachesFilesAreFoundInAnyLetterCase) {
    put("docs/Saves/Game.INI", "game");
    put("caches/Grid.ARR", "grid");
    put("docs/Two.txt", "first");
    put("docs/two.TXT", "second");
    put("docs/exact.txt", "exact");
    put("docs/EXACT.txt", "upper");
    put("caches/order.txt", "caches");
    put("docs/ORDER.txt", "documents");
    put("bundle/Shipped.txt", "shipped");
    const struct {
        const char16_t* name;
        const char* found;
    } cases[] = {
        {u"saves/game.ini", "game"}, {u"C:\\Games\\MyGame\\SAVES\\GAME.ini", "game"}, {u"grid.arr", "grid"},
        {u"TWO.TXT", "first"},       {u"exact.txt", "exact"},                          {u"Exact.TXT", "upper"},
        {u"order.txt", "documents"}, {u"shipped.txt", "<null>"},                       {u"saves/other.ini", "<null>"},
    };
    LogCapture log;
    for (const auto& c : cases) {
        EXPECT_EQ(text(app->loadResourceData(c.name)), c.found) << textToUtf8(c.name);
        EXPECT_EQ(app->resourceFileExists(c.name), std::string(c.found) != "<null>") << textToUtf8(c.name);
    }
    EXPECT_EQ(app->getPathForWriting(u"SAVES/game.ini"), app->folders.documents + "/Saves/Game.INI");
    EXPECT_EQ(app->getPathForWriting(u"exact.txt"), app->folders.documents + "/exact.txt");
    EXPECT_EQ(app->getPathForWriting(u"grid.arr"), app->folders.documents + "/grid.arr") << "written to Documents";
    EXPECT_EQ(app->getPathForWriting(u"saves/new.ini"), app->folders.documents + "/Saves/new.ini");
    EXPECT_EQ(app->getPathForWriting(u"none/new.ini"), app->folders.documents + "/none/new.ini");
}

TEST_F(ResourceLookup, NamesNeverLeaveTheirFolder) {
    LogCapture log;
    for (const char16_t* name : {u"../secret.txt", u"a/../../secret.txt", u"..\\secret.txt", u"/../secret.txt"}) {
        EXPECT_EQ(app->loadResourceData(name), nullptr) << textToUtf8(name);
        EXPECT_FALSE(app->resourceFileExists(name));
        EXPECT_EQ(app->getPathForWriting(name), "");
    }
    EXPECT_EQ(app->getPathForWriting(u"C:\\Games\\MyGame\\save\\a.ini"), app->folders.documents + "/save/a.ini");
    EXPECT_EQ(app->getPathForWriting(u"/x/./y.ini"), app->folders.documents + "/x/y.ini");
    EXPECT_EQ(app->getPathForWriting(u"a/../b.ini"), app->folders.documents + "/b.ini");
}

// An application whose folders were never set (made without loading, as an embedder or a test
// does) writes nowhere, rather than at the root of the file system.
TEST_F(ResourceLookup, WithoutADocumentsFolderNothingIsWritten) {
    app->folders.documents.clear();
    LogCapture log;
    EXPECT_EQ(app->getPathForWriting(u"save.ini"), "");
    EXPECT_TRUE(log.contains("no Documents folder: save.ini"));
    EXPECT_EQ(platform::joinInside("", "save.ini"), std::nullopt);
    EXPECT_EQ(platform::joinInside("/docs", "save.ini"), std::optional<std::string>("/docs/save.ini"));
}

TEST(Platform, DefaultFoldersPerGame) {
    ::setenv("XDG_DATA_HOME", "/data-home", 1);
    ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", "/home/player", 1);
    auto folders = platform::defaultAppFolders("My/Game", "/games/x/Application.gvd");
    EXPECT_EQ(folders.documents, "/data-home/gvdrun/My%2FGame");
    EXPECT_EQ(folders.caches, "/home/player/.cache/gvdrun/My%2FGame");
    ASSERT_EQ(folders.bundle.size(), 2u);
    EXPECT_EQ(folders.bundle[0], "/games/x");
    EXPECT_EQ(platform::defaultAppFolders("..", "").documents, "/data-home/gvdrun/%2E.");
    ::unsetenv("XDG_DATA_HOME");
}

// A game name longer than a folder name can be is cut at a whole character and followed by the
// hash of the whole name (FNV-1a, the values worked out apart); one that fits is kept as it is.
TEST(Platform, ALongGameNameGetsAFolderNamedWithItsHash) {
    std::string e150;
    for (int i = 0; i < 150; i++) e150 += "\xC3\xA9";
    const std::string a238(238, 'a');
    std::string e118;
    for (int i = 0; i < 118; i++) e118 += "\xC3\xA9";
    const struct {
        std::string game, folder;
    } cases[] = {
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(300, 'a'), a238 + "~ee7717eba7a17e21"},
        {e150, e150.substr(0, 238) + "~68f95dee7a64a70d"},
        {"b" + e150, "b" + e118 + "~e8ad97c5e9a6a78d"},  // not cut inside a character
    };
    const fs::path root = fs::temp_directory_path() / ("gvd-long-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        const std::string folder = platform::gameFolderName(c.game);
        EXPECT_EQ(folder, c.folder) << c.game.size();
        EXPECT_LE(folder.size(), 255u);
        std::error_code error;
        EXPECT_TRUE(fs::create_directories(root / folder, error)) << error.message();
    }
    EXPECT_NE(platform::gameFolderName(std::string(300, 'a') + "x"), platform::gameFolderName(std::string(300, 'a') + "y"));
    fs::remove_all(root);
}

// The folders' names are kept between lookups and stay true to the folder, as the count of
// listings shows: a listing of a folder settled is kept; a file made by another program moves the
// folder's times and is found; a listing taken just after a change is not kept, so the next lookup
// lists again; a file the engine writes drops the names kept of its folder at once.
TEST_F(ResourceLookup, KeptFolderNamesFollowTheFolder) {
    const fs::path docs = root / "docs";
    auto made = [] { return platform::folderListingCounts().made; };
    auto kept = [] { return platform::folderListingCounts().kept; };
    // Past the moment in which a listing is not trusted.
    auto settle = [] { ::usleep(250000); };
    LogCapture log;
    settle();
    EXPECT_FALSE(app->resourceFileExists(u"made.txt"));
    uint64_t before = made();
    EXPECT_FALSE(app->resourceFileExists(u"made.txt"));
    EXPECT_EQ(made(), before);  // kept
    // Another program's file: the folder's times moved, so it is listed again.
    put("docs/MADE.txt", "made");
    EXPECT_EQ(text(app->loadResourceData(u"made.txt")), "made");
    EXPECT_GT(made(), before);
    // That listing came just after the change: the next lookups list again, each.
    before = made();
    EXPECT_FALSE(app->resourceFileExists(u"same.txt"));
    EXPECT_GT(made(), before);
    before = made();
    EXPECT_FALSE(app->resourceFileExists(u"same.txt"));
    EXPECT_GT(made(), before);
    // Settled again, the listing is kept; the engine's write drops it before any lookup.
    settle();
    EXPECT_FALSE(app->resourceFileExists(u"written.txt"));
    const size_t keptBefore = kept();
    before = made();
    EXPECT_FALSE(app->resourceFileExists(u"written.txt"));
    EXPECT_EQ(made(), before);
    const std::string bytes = "written";
    ASSERT_TRUE(platform::writeFileWhole(docs.string() + "/Written.TXT", {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    EXPECT_EQ(kept(), keptBefore - 1);
    EXPECT_EQ(text(app->loadResourceData(u"written.txt")), "written");
    // A file removed by another program is no longer found.
    settle();
    EXPECT_TRUE(app->resourceFileExists(u"MADE.TXT"));
    fs::remove(docs / "MADE.txt");
    EXPECT_FALSE(app->resourceFileExists(u"MADE.TXT"));
}

// A listing is trusted once it is newer than the folder's last change by the times' resolution:
// 100 ms where times have parts of a second, 2 s where they are whole seconds (a file system of
// whole seconds, or FAT's two, leaves the time as it was for a change later in that second).
TEST(FolderListing, ATimeOfWholeSecondsIsTrustedTwoSecondsAfter) {
    const struct {
        timespec modified, changed, listed;
        bool settled;
    } cases[] = {
        {{100, 500'000'000}, {100, 400'000'000}, {100, 650'000'000}, true},
        {{100, 500'000'000}, {100, 400'000'000}, {100, 550'000'000}, false},
        {{100, 400'000'000}, {100, 500'000'000}, {100, 550'000'000}, false},  // the change time counts
        {{100, 0}, {100, 0}, {100, 300'000'000}, false},  // whole seconds: a change later in second 100 shows 100
        {{100, 0}, {100, 0}, {101, 900'000'000}, false},  // FAT's two seconds
        {{100, 0}, {100, 0}, {102, 100'000'000}, true},
        {{100, 0}, {99, 0}, {101, 0}, false},
        {{100, 500'000'000}, {100, 500'000'000}, {100, 0}, false},  // a time ahead of the clock
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::listingSettled(c.listed, c.modified, c.changed), c.settled)
            << c.modified.tv_sec << "." << c.modified.tv_nsec << " listed at " << c.listed.tv_sec << "." << c.listed.tv_nsec;
}

// Another folder put in the place of Documents, its times set to the old one's (as a copy that
// keeps times leaves them), is listed anew.
TEST_F(ResourceLookup, AFolderPutInDocumentsPlaceIsListedAnew) {
    const fs::path docs = root / "docs";
    const timespec past = {::time(nullptr) - 60, 0};
    const timespec times[2] = {{0, UTIME_OMIT}, past};
    ASSERT_EQ(::utimensat(AT_FDCWD, docs.c_str(), times, 0), 0);
    EXPECT_FALSE(app->resourceFileExists(u"restored.txt"));
    put("copy/Restored.txt", "restored");
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "copy").c_str(), times, 0), 0);
    fs::rename(docs, root / "old");
    fs::rename(root / "copy", docs);
    EXPECT_EQ(text(app->loadResourceData(u"restored.txt")), "restored");
}

// An embedded file is found under any spelling of its path, as files in Documents are; its
// letter case still counts.
TEST_F(ResourceLookup, EmbeddedFilesAreFoundUnderAnySpellingOfTheirPath) {
    for (const char16_t* name : {u"./Data/Level1.txt", u".\\Data\\Level1.txt", u"Data//Level1.txt", u"x/../Data/./Level1.txt",
                                 u"/Data/Level1.txt"}) {
        EXPECT_EQ(text(app->loadResourceData(name)), "e") << textToUtf8(name);
        EXPECT_TRUE(app->resourceFileExists(name)) << textToUtf8(name);
    }
    LogCapture log;
    for (const char16_t* name : {u"./data/level1.txt", u"../Data/Level1.txt"}) {
        EXPECT_EQ(app->loadResourceData(name), nullptr) << textToUtf8(name);
        EXPECT_FALSE(app->resourceFileExists(name)) << textToUtf8(name);
    }
}

// Embedded files whose paths are spelt differently but name one file: a path spelt exactly as
// asked answers first, else the first file of the list whose path is the same once cleaned.
TEST(EmbeddedLookup, AnExactPathAnswersFirstThenTheFirstOfTheSameCleanedPath) {
    AppDescription d = plainApplication(1);
    d.embedded = {{u"./a.txt", {'1'}}, {u"a.txt", {'2'}}, {u"sub//b.txt", {'3'}}, {u"sub/b.txt", {'4'}}, {u"sub/./b.txt", {'5'}}};
    std::unique_ptr<CRunApp> app = loadedApp(d);
    ASSERT_NE(app, nullptr);
    app->folders = {};
    const struct {
        const char16_t* name;
        const char* want;
    } cases[] = {{u"a.txt", "2"}, {u"./a.txt", "1"}, {u"x/../a.txt", "1"}, {u"sub/b.txt", "4"},
                 {u"sub/./b.txt", "5"}, {u"./sub/b.txt", "3"}, {u"A.txt", "<null>"}, {u"c.txt", "<null>"}};
    LogCapture log;
    for (int round = 0; round < 2; round++)
        for (const auto& c : cases) EXPECT_EQ(text(app->loadResourceData(c.name)), c.want) << textToUtf8(c.name);
}

TEST(StringGuessing, EncodingsAndLineEnds) {
    auto guess = [](std::vector<uint8_t> bytes) {
        auto data = ByteBuffer::withBytes(std::move(bytes));
        return CRunApp::stringGuessingEncoding(*data);
    };
    EXPECT_EQ(guess({'a', '\r', '\n', 'b', '\r', '\n'}), std::u16string(u"a\nb\n"));
    EXPECT_EQ(guess({0xC3, 0xA9}), std::u16string(u"\u00e9"));  // UTF-8
    EXPECT_EQ(guess({0xE9, 0x80}), std::u16string(u"\u00e9\u20ac"));  // Windows-1252
}

}  // namespace
