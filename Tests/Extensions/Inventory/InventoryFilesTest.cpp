// The inventory object's saving to and loading from Caches and the bundle: the XDG cache folder,
// the bundle's resource names, names that would leave the folders, damaged files and a write that
// cannot finish.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Extensions/Inventory/InventoryFixture.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"

namespace invtest {
namespace invfiles {

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void putFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
std::vector<std::u16string> names(const CInventoryList& l) {
    std::vector<std::u16string> out;
    for (const auto& item : l.list) out.push_back(item->pName);
    return out;
}

TEST(InventoryFiles, SavedInTheXdgCacheFolderAndLoadedBack) {
    InvOptions o;
    o.xdgFolders = true;
    InvFrame f(std::move(o));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    ASSERT_EQ(f.caches.string().rfind(f.tmp.file("xdg-cache"), 0), 0u) << f.caches;
    inv->addItem(u"Sword", 3);
    inv->addItem(u"Gem", 1);
    f.model().AddProperty(0, u"Sword", u"edge", 2);
    const std::vector<uint8_t> expected = f.model().saveBytes();
    // The part after the last separator names the file.
    inv->save(u"saves\\game/bag.inv");
    EXPECT_EQ(fileBytes(f.caches / "bag.inv"), expected);
    inv->delItem(u"Sword", 3);
    inv->position = 2;
    inv->load(u"bag.inv");
    EXPECT_EQ(names(f.model()), (std::vector<std::u16string>{u"Sword", u"Gem"}));
    EXPECT_EQ(f.model().GetProperty(0, u"Sword", u"edge"), 2);
    EXPECT_EQ(inv->position, 0);
    EXPECT_EQ(f.shown(), (std::vector<std::u16string>{u"Sword", u"Gem"}));
}

TEST(InventoryFiles, TheBundleResourceOfTheNameAndItsType) {
    const auto bag = gvdwriter::inventoryFile({{0, 1, 1, 1, 0, 0, u"Sword", u"", {}}});
    const auto dat = gvdwriter::inventoryFile({{0, 1, 2, 2, 0, 0, u"Shield", u"", {}}});
    InvOptions o;
    o.bundle = {{"bag.inv", bag}, {"bag.dat", dat}, {"empty.inv", bag}};
    InvFrame f(std::move(o));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->load(u"bag");
    EXPECT_EQ(names(f.model()), std::vector<std::u16string>{u"Sword"});
    inv->load(u"bag.dat");
    EXPECT_EQ(names(f.model()), std::vector<std::u16string>{u"Shield"});
    // An empty file in Caches counts as none.
    putFile(f.caches / "empty", {});
    inv->load(u"empty");
    EXPECT_EQ(names(f.model()), std::vector<std::u16string>{u"Sword"});
    // Caches first.
    putFile(f.caches / "bag.dat", gvdwriter::inventoryFile({}));
    inv->load(u"bag.dat");
    EXPECT_TRUE(f.model().list.empty());
    // Nothing anywhere: the list stays.
    inv->addItem(u"Gem", 1);
    inv->load(u"none");
    EXPECT_EQ(names(f.model()), std::vector<std::u16string>{u"Gem"});
}

// The files of Caches are one file by any letter case of their name: a load finds the file saved
// under another case, a save writes over it rather than making a second, and the exact name comes
// first when two files differ in case only.
TEST(InventoryFiles, AFileIsFoundAndWrittenOverInAnyLetterCase) {
    InvFrame f;
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    // Item "A" of inventory 0, flags 1, quantity 2, maximum 5, at (0, 0), display string "%q".
    const std::vector<uint8_t> itemA = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0x41, 0, 0x25, 0x71, 0, 0, 0, 0, 0};
    putFile(f.caches / "Bag.inv", itemA);
    inv->load(u"bag.inv");
    ASSERT_EQ(names(f.model()), std::vector<std::u16string>{u"A"});
    EXPECT_EQ(f.model().GetQuantity(0, u"A"), 2);
    // Saved as "BAG.INV": the one file takes the list, quantity 4 now.
    f.model().AddItem(0, u"A", 2, 5, u"%q");
    ASSERT_TRUE(inv->save(u"BAG.INV"));
    std::vector<uint8_t> four = itemA;
    four[12] = 4;
    EXPECT_EQ(fileBytes(f.caches / "Bag.inv"), four);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(f.caches)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Bag.inv"});
    // Two files differing in case: each name reads its own.
    putFile(f.caches / "BAG.INV", gvdwriter::inventoryFile({}));
    inv->load(u"BAG.INV");
    EXPECT_TRUE(f.model().list.empty());
    inv->load(u"Bag.inv");
    EXPECT_EQ(names(f.model()), std::vector<std::u16string>{u"A"});
    // A name found nowhere, in no case, says so in one line and keeps the list.
    LogCapture log;
    inv->load(u"missing.inv");
    EXPECT_EQ(log.lines, std::vector<std::string>{"Could not open the file: missing.inv"});
    EXPECT_EQ(names(f.model()), std::vector<std::u16string>{u"A"});
}

TEST(InventoryFiles, NamesThatWouldLeaveTheFoldersSaveAndLoadNothing) {
    InvOptions o;
    o.bundle = {{"outside.inv", gvdwriter::inventoryFile({{0, 1, 1, 1, 0, 0, u"Sword", u"", {}}})}};
    InvFrame f(std::move(o));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Gem", 1);
    // A name that ends in a separator is kept whole, its ".." parts with it.
    for (const char16_t* name : {u"../../escape/", u"..\\..\\", u"/", u""}) {
        SCOPED_TRACE(textToUtf8(name));
        LogCapture log;
        inv->save(name);
        inv->load(name);
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(names(f.model()), std::vector<std::u16string>{u"Gem"});
    }
    EXPECT_FALSE(std::filesystem::exists(f.tmp.path / "escape"));
    EXPECT_TRUE(std::filesystem::is_empty(f.caches));
    // A name kept inside by its ".." parts is taken.
    inv->save(u"a/../kept/");
    EXPECT_TRUE(std::filesystem::exists(f.caches / "kept"));
}

TEST(InventoryFiles, ADamagedFileChangesNothingTheGameSeesAndLogsOneLine) {
    InvFrame f;
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Gem", 1);
    std::vector<uint8_t> cut = gvdwriter::inventoryFile({{0, 1, 1, 1, 0, 0, u"Sword", u"", {}}});
    cut.resize(cut.size() - 3);
    putFile(f.caches / "cut.inv", cut);
    inv->position = 1;
    LogCapture log;
    inv->load(u"cut.inv");
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(names(f.model()), std::vector<std::u16string>{u"Gem"});
    EXPECT_EQ(inv->position, 1);
}

TEST(InventoryFiles, AListTooLargeForTheFileKeepsTheOldFileAndSaysSo) {
    InvFrame f;
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Sword", 1);
    ASSERT_TRUE(inv->save(u"bag.inv"));
    const std::vector<uint8_t> old = fileBytes(f.caches / "bag.inv");
    for (size_t i = 0; i < CInventoryList::MAX_FILE_COUNT; i++)
        f.model().list.push_back(std::make_unique<CInventoryItem>(0, u"Gem", 1, 1, u""));
    LogCapture log;
    EXPECT_FALSE(inv->save(u"bag.inv"));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("at most 32767 items"));
    EXPECT_EQ(fileBytes(f.caches / "bag.inv"), old);
}

TEST(InventoryFiles, AWriteThatCannotFinishKeepsTheOldFile) {
    InvFrame f;
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    inv->addItem(u"Sword", 1);
    inv->save(u"bag.inv");
    const std::vector<uint8_t> old = fileBytes(f.caches / "bag.inv");
    ASSERT_EQ(old.size(), 41u);
    inv->addItem(u"Shield", 1);
    inv->addItem(u"Gem", 1);
    // A file-size limit below the new file's stands for a disk that fills up during the write.
    int status = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{50, 50};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        LogCapture log;
        inv->save(u"bag.inv");
        return log.lines.size() == 1 && log.contains("cannot be written") ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "2: no limit, 3: not logged once";
    EXPECT_EQ(fileBytes(f.caches / "bag.inv"), old);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(f.caches)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"bag.inv"});
}

}  // namespace invfiles
}  // namespace invtest

namespace invtest {
namespace invfiles {

// Every spelling of one file's name loads that file and saves over it: a folder part before the
// name, a Windows separator, another letter case, and a capital K written as the Kelvin sign. A
// Caches folder that cannot be written to keeps the file and says so in one line.
TEST(InventoryFiles, EverySpellingOfANameIsOneFile) {
    const std::vector<uint8_t> sword = gvdwriter::inventoryFile({{0, 1, 3, 9, 0, 0, u"Sword", u"", {}}});
    const struct {
        const char* file;
        const char16_t* name;
    } cases[] = {
        {"Bag.inv", u"./Bag.inv"},       {"Bag.inv", u"sub/../BAG.inv"}, {"Bag.inv", u"x\\bag.INV"},
        {"key.inv", u"\u212Aey.inv"},    {"Key.inv", u"\u212Aey.inv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        InvFrame f;
        CRunInventory* inv = f.inventory();
        ASSERT_NE(inv, nullptr);
        putFile(f.caches / c.file, sword);
        inv->load(c.name);
        EXPECT_EQ(f.model().GetQuantity(0, u"Sword"), 3);
        f.model().AddItem(0, u"Sword", 1, 9, u"");
        ASSERT_TRUE(inv->save(c.name));
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(f.caches)) files.push_back(e.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{c.file});
        EXPECT_EQ(fileBytes(f.caches / c.file), gvdwriter::inventoryFile({{0, 1, 4, 9, 0, 0, u"Sword", u"", {}}}));
        if (geteuid() == 0) continue;  // permissions do not hold for root
        std::filesystem::permissions(f.caches, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        f.model().AddItem(0, u"Sword", 1, 9, u"");
        LogCapture log;
        EXPECT_FALSE(inv->save(c.name));
        EXPECT_EQ(log.lines.size(), 1u);
        std::filesystem::permissions(f.caches, std::filesystem::perms::owner_all);
        EXPECT_EQ(fileBytes(f.caches / c.file), gvdwriter::inventoryFile({{0, 1, 4, 9, 0, 0, u"Sword", u"", {}}}));
    }
}

}  // namespace invfiles
}  // namespace invtest
