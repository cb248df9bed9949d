// The INI file object: values and strings at groups and items, positions of objects, the delayed
// write 50 ticks after the last change and the write at destruction, the file switched by name,
// files looked up in Documents before the bundle, names kept inside Documents, and a Documents
// folder that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "CIni.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"
#include "Utility/CRunjxhisc.h"
#include "Utility/CRunjxini.h"
#include "Extensions/Utility/UtilityFixture.h"
#include "StringUtilities.h"

namespace utiltest {
namespace {

constexpr int INI = 1, ACTIVE = 2;

// A frame of one INI object over the file name, with an active-like object to place.
struct IniFrame {
    explicit IniFrame(std::u16string fileName = u"", FrameOptions options = {})
        : f({{INI, JXINI, gvdwriter::jxiniBlock(0, fileName, options.unicode), u"Ini"},
             {ACTIVE, ACTIVE_BACKDROP, gvdwriter::ActiveBackdropBlock{}.bytes(), u"Hero"}},
            {{1, INI, 0, 0}, {2, ACTIVE, 40, 50}}, std::move(options)) {}
    CRunjxini* ini() const { return f.kind<CRunjxini>(0); }
    CExtension* hero() const { return f.host(1); }
    UtilityFrame f;
};

TEST(IniObject, ANewFileIsWrittenFiftyTicksAfterTheLastChangeOnly) {
    IniFrame g;
    CRunjxini* ini = g.ini();
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->iniName, u"noname.ini");
    ini->writeValue(ini->iniCurrentGroup, ini->iniCurrentItem, 7);
    EXPECT_EQ(ini->readValue(u"Group", u"Item"), 7);
    // A burst: a second change 20 ticks later starts the wait again.
    g.f.ticks(20);
    ini->writeValue(u"Group", u"Other", 8);
    g.f.ticks(CRunjxini::SAVE_DELAY - 1);
    EXPECT_FALSE(g.f.hasDocument("noname.ini"));
    g.f.tick();
    EXPECT_EQ(g.f.readDocument("noname.ini"), "[Group]\nItem=7\nOther=8");
    // Nothing waits any more: a file changed behind the object's back stays as it is.
    g.f.writeDocument("noname.ini", "changed");
    g.f.ticks(CRunjxini::SAVE_DELAY + 5);
    EXPECT_EQ(g.f.readDocument("noname.ini"), "changed");
}

TEST(IniObject, DestructionWritesAtOnce) {
    auto g = std::make_unique<IniFrame>(u"kept.ini");
    g->ini()->writeString(u"A", u"b", u"text");
    std::filesystem::path docs = g->f.documents;
    g->f.app.reset();
    EXPECT_EQ(readText((docs / "kept.ini").string()), "[A]\nb=text");
}

TEST(IniObject, GroupsAndItemsMatchWithoutCaseAndValuesAreTrimmed) {
    IniFrame g;
    CRunjxini* ini = g.ini();
    ini->writeValue(u"MAIN", u"Lives", 3);
    EXPECT_EQ(ini->readValue(u"main", u"LIVES"), 3);
    ini->writeString(u"main", u"Score", u"  12  ");
    EXPECT_EQ(ini->readString(u"Main", u"score"), u"12");
    EXPECT_EQ(ini->readValue(u"Main", u"score"), 12);
    // One group: the second write found the first's.
    EXPECT_EQ(ini->ini->findSection(u"main"), 0);
    EXPECT_EQ(ini->ini->strings().size(), 3);
    EXPECT_EQ(ini->readString(u"main", u"absent"), u"");
    EXPECT_EQ(ini->readValue(u"absent", u"Lives"), 0);
}

TEST(IniObject, ValuesAreReadAsDecimalIntegers) {
    const struct {
        const char16_t* text;
        int32_t value;
    } cases[] = {{u"42", 42},  {u"-17", -17},         {u"+5", 5},           {u"12abc", 12},
                 {u"abc", 0},  {u"-", 0},             {u"99999999999", INT32_MAX},
                 {u"-99999999999", INT32_MIN}, {u"2147483648", INT32_MAX}, {u"-2147483648", INT32_MIN},
                 {u"1.9", 1}};
    IniFrame g;
    for (const auto& c : cases) {
        SCOPED_TRACE(textToUtf8(c.text));
        g.ini()->writeString(u"G", u"v", c.text);
        EXPECT_EQ(g.ini()->readValue(u"G", u"v"), c.value);
    }
}

TEST(IniObject, APositionSavedIsPutBackAndNoneSavedChangesNothing) {
    IniFrame g;
    CRunjxini* ini = g.ini();
    CExtension* hero = g.hero();
    ASSERT_NE(hero, nullptr);
    ini->loadPosition(hero);
    EXPECT_EQ(hero->hoX, 40);
    EXPECT_EQ(hero->hoY, 50);
    ini->savePosition(hero);
    EXPECT_EQ(ini->readString(u"Group", u"pos.Hero"), u"40,50");
    hero->hoX = 300, hero->hoY = -20;
    ini->loadPosition(hero);
    EXPECT_EQ(hero->hoX, 40);
    EXPECT_EQ(hero->hoY, 50);
    // A value without a comma is no position.
    ini->writeString(u"Group", u"pos.Hero", u"77");
    ini->loadPosition(hero);
    EXPECT_EQ(hero->hoX, 40);
    ini->writeString(u"Group", u"pos.Hero", u"-5, 9");
    ini->loadPosition(hero);
    EXPECT_EQ(hero->hoX, -5);
    EXPECT_EQ(hero->hoY, 9);
}

TEST(IniObject, NamingAnotherFileWritesTheFirstBeforeTheSecondIsRead) {
    FrameOptions o;
    o.documents = {{"second.ini", "[Group]\nOld=1"}};
    IniFrame g(u"first.ini", o);
    CRunjxini* ini = g.ini();
    ini->writeValue(u"Group", u"Item", 5);
    ini->iniName = u"second.ini";  // action 6: nothing read or written yet
    EXPECT_FALSE(g.f.hasDocument("first.ini"));
    ini->writeString(u"Group", u"Item", u"new");
    EXPECT_EQ(g.f.readDocument("first.ini"), "[Group]\nItem=5");
    EXPECT_EQ(ini->readString(u"Group", u"Old"), u"1");
    g.f.ticks(CRunjxini::SAVE_DELAY);
    EXPECT_EQ(g.f.readDocument("second.ini"), "[Group]\nOld=1\nItem=new");
}

TEST(IniObject, DeletionsOfItemsAndGroups) {
    FrameOptions o;
    o.documents = {{"d.ini", "[A]\nx=1\ny=2\n[B]\nz=3\n[C]\nw=4"}};
    IniFrame g(u"d.ini", o);
    CRunjxini* ini = g.ini();
    ini->deleteItem(u"a", u"X");
    ini->deleteGroup(u"b");
    EXPECT_EQ(ini->readValue(u"A", u"x"), 0);
    EXPECT_EQ(ini->readValue(u"A", u"y"), 2);
    EXPECT_EQ(ini->readValue(u"B", u"z"), 0);
    g.f.ticks(CRunjxini::SAVE_DELAY);
    EXPECT_EQ(g.f.readDocument("d.ini"), "[A]\ny=2\n[C]\nw=4");
}

TEST(IniObject, ABundleFileIsReadAndDocumentsWins) {
    FrameOptions shipped;
    shipped.bundle = {{"shipped.ini", "[Level]\nbest=10"}};
    IniFrame g(u"shipped.ini", shipped);
    EXPECT_EQ(g.ini()->readValue(u"Level", u"best"), 10);
    FrameOptions both = shipped;
    both.documents = {{"shipped.ini", "[Level]\nbest=20"}};
    IniFrame h(u"shipped.ini", both);
    EXPECT_EQ(h.ini()->readValue(u"Level", u"best"), 20);
    // Written back, it goes to Documents; the bundle's file stays as shipped.
    g.ini()->writeValue(u"Level", u"best", 11);
    g.f.ticks(CRunjxini::SAVE_DELAY);
    EXPECT_EQ(g.f.readDocument("shipped.ini"), "[Level]\nbest=11");
    EXPECT_EQ(readText(g.f.tmp.file("bundle/shipped.ini")), "[Level]\nbest=10");
    // An embedded file of the data file is read too.
    FrameOptions embedded;
    embedded.embedded = {{u"inside.ini", {'[', 'E', ']', '\n', 'k', '=', '3'}}};
    IniFrame e(u"inside.ini", embedded);
    EXPECT_EQ(e.ini()->readValue(u"E", u"k"), 3);
}

TEST(IniObject, NamesStayInsideDocuments) {
    const struct {
        const char16_t* name;
        const char* written;  // the file in Documents, or null when nothing may be written
    } cases[] = {{u"../x.ini", nullptr}, {u"/x.ini", "x.ini"}, {u"C:\\Games\\x.ini", "x.ini"}, {u"sub/../x.ini", "x.ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(textToUtf8(c.name));
        IniFrame g(c.name);
        // A file beside Documents, and one at the root's name, are never read nor written.
        std::ofstream(g.f.tmp.file("x.ini")) << "[Group]\nItem=99";
        LogCapture log;
        CRunjxini* ini = g.ini();
        ini->ini->loadIni(u"elsewhere.ini");
        ini->ini->loadIni(c.name);
        EXPECT_EQ(ini->readValue(u"Group", u"Item"), 0);
        ini->writeValue(u"Group", u"Item", 1);
        g.f.ticks(CRunjxini::SAVE_DELAY);
        EXPECT_EQ(readText(g.f.tmp.file("x.ini")), "[Group]\nItem=99");
        if (c.written != nullptr) {
            EXPECT_EQ(g.f.readDocument(c.written), "[Group]\nItem=1");
        } else {
            EXPECT_TRUE(log.contains("INI file write error: "));
            EXPECT_FALSE(std::filesystem::exists("/x.ini"));
        }
    }
}

TEST(IniObject, ADocumentsFolderThatCannotBeWrittenIsLoggedAndKeepsTheLines) {
    // Only a user without the right to write there cannot: as root, the child takes another user.
    IniFrame g(u"locked.ini");
    std::filesystem::permissions(g.f.tmp.path, std::filesystem::perms::all);
    std::filesystem::permissions(g.f.documents, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    CRunjxini* ini = g.ini();
    int status = runInChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
        if (access(g.f.documents.c_str(), W_OK) == 0) return 3;
        LogCapture log;
        ini->writeValue(u"Group", u"Item", 4);
        for (int i = 0; i < CRunjxini::SAVE_DELAY; i++) ini->handleRunObject();
        if (!log.contains("INI file write error: ")) return 4;
        if (ini->readValue(u"Group", u"Item") != 4) return 5;
        return 0;
    });
    EXPECT_EQ(status, 0) << "2: no other user, 3: still writable, 4: nothing logged, 5: the lines were lost";
    std::filesystem::permissions(g.f.documents, std::filesystem::perms::owner_all);
    // No file, not even a part of one.
    EXPECT_TRUE(std::filesystem::is_empty(g.f.documents));
}

// A write tried again every delay is told when it starts failing and when it succeeds again: a
// name outside Documents, which can never be written, logs one line in 600 ticks.
TEST(IniObject, AWriteTriedAgainEveryDelayIsToldOnce) {
    for (const char16_t* name : {u"../up.ini", u"busy.ini"}) {
        SCOPED_TRACE(textToUtf8(name));
        IniFrame g(name);
        std::filesystem::create_directory(std::filesystem::path(g.f.documents) / "busy.ini");
        LogCapture log;
        g.ini()->writeValue(u"Group", u"Item", 4);
        g.f.ticks(600);
        const auto told = [&log](const char* text) {
            return std::count_if(log.lines.begin(), log.lines.end(), [text](const std::string& l) { return l.find(text) != l.npos; });
        };
        EXPECT_EQ(told("INI file write error: "), 1);
        std::filesystem::remove(std::filesystem::path(g.f.documents) / "busy.ini");
        g.f.ticks(CRunjxini::SAVE_DELAY);
        EXPECT_EQ(told("INI file written again: "), name[0] == u'b' ? 1 : 0);
        EXPECT_EQ(told("INI file write error: "), 1);
        if (name[0] == u'b') {
            EXPECT_EQ(g.f.readDocument("busy.ini"), "[Group]\nItem=4");
        }
    }
}

TEST(IniObject, TheBlockNamesTheFileInTheDataFilesEncoding) {
    const struct {
        bool unicode;
        std::u16string name;
        const char* file;
    } cases[] = {{false, u"scores.ini", "scores.ini"}, {true, u"caf\u00e9.ini", "caf\xc3\xa9.ini"}, {false, u"", "noname.ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FrameOptions o;
        o.unicode = c.unicode;
        IniFrame g(c.name, o);
        ASSERT_NE(g.ini(), nullptr);
        g.ini()->writeValue(u"G", u"k", 1);
        g.f.ticks(CRunjxini::SAVE_DELAY);
        EXPECT_TRUE(g.f.hasDocument(c.file));
    }
    // A block cut inside the name keeps the characters present; one cut before any, no name.
    const struct {
        std::vector<uint8_t> block;
        const char16_t* name;
    } cut[] = {{{0, 0, 'a', 'b'}, u"ab"}, {{0, 0}, u"noname.ini"}};
    for (const auto& c : cut) {
        UtilityFrame f({{INI, JXINI, c.block, u"Ini"}}, {{1, INI, 0, 0}});
        ASSERT_NE(f.kind<CRunjxini>(), nullptr);
        EXPECT_EQ(f.kind<CRunjxini>()->iniName, c.name);
    }
}

// Objects on one file share its lines: whichever writes last keeps the others' changes, at the
// delayed write and at destruction alike.
TEST(IniObject, ObjectsOnOneFileKeepEachOthersChanges) {
    constexpr int SECOND = 3, TABLE = 4;
    gvdwriter::HiScoreBlock table;
    table.nbScores = 1;
    table.names[0] = u"Ann";
    table.scores[0] = 10;
    table.fileName = u"Shared.ini";
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "delayed write");
        UtilityFrame f({{INI, JXINI, gvdwriter::jxiniBlock(0, u"shared.ini", false), u"Ini"},
                        {SECOND, JXINI, gvdwriter::jxiniBlock(0, u"SHARED.INI", false), u"Other"},
                        {TABLE, JXHISC, table.bytes(false), u"Table"}},
                       {{1, INI, 0, 0}, {2, SECOND, 0, 0}, {3, TABLE, 0, 0}});
        CRunjxini* first = f.kind<CRunjxini>(0);
        CRunjxini* second = f.kind<CRunjxini>(1);
        CRunjxhisc* scores = f.kind<CRunjxhisc>(2);
        ASSERT_TRUE(first != nullptr && second != nullptr && scores != nullptr);
        first->writeValue(u"A", u"one", 1);
        second->writeValue(u"B", u"two", 2);
        scores->setScore(1, 20);  // written at once, with the others' lines
        EXPECT_EQ(first->readValue(u"HiScore", u"S0"), 20);
        first->writeValue(u"A", u"three", 3);
        // One file, named as the table first wrote it, the later writes going over it.
        const std::string expected = "[A]\none=1\nthree=3\n[B]\ntwo=2\n[HiScore]\nN0=Ann\nS0=20";
        std::filesystem::path docs = f.documents;
        if (destroyed)
            f.app.reset();
        else
            f.ticks(CRunjxini::SAVE_DELAY);
        EXPECT_EQ(readText((docs / "Shared.ini").string()), expected);
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(docs)) files.push_back(e.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"Shared.ini"});
    }
}

// Only a change waiting is written: a file only read keeps its bytes (not UTF-8 here), and a file
// named at creation but never written is not made.
TEST(IniObject, AFileOnlyReadOrNeverWrittenIsLeftAsItIs) {
    std::string everyByte = "[G]\nk=";
    for (int b = 1; b < 256; b++) everyByte += static_cast<char>(b == '\n' || b == '\r' ? 'x' : b);
    FrameOptions o;
    o.documents = {{"read.ini", everyByte}};
    auto g = std::make_unique<IniFrame>(u"read.ini", o);
    EXPECT_FALSE(g->ini()->readString(u"G", u"k").empty());
    g->f.ticks(CRunjxini::SAVE_DELAY + 1);
    auto h = std::make_unique<IniFrame>(u"missing.ini");
    std::filesystem::path read = g->f.documents, missing = h->f.documents;
    g->f.app.reset();
    h->f.app.reset();
    EXPECT_EQ(readText((read / "read.ini").string()), everyByte);
    EXPECT_FALSE(std::filesystem::exists(missing / "missing.ini"));
}

// An item name with "=" or starting with "[", or a group with "]", could never be found again:
// refused with one log line, so that writes do not add a line each.
TEST(IniObject, NamesThatCouldNeverBeFoundAgainAreRefusedOnce) {
    const struct {
        const char16_t* group;
        const char16_t* item;
        const char* logged;
    } cases[] = {{u"G", u"a=b", "item name \"a=b\""}, {u"G", u"[x]", "item name \"[x]\""}, {u"G]x", u"k", "group name \"G]x\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(textToUtf8(c.item));
        IniFrame g(u"names.ini");
        LogCapture log;
        for (int i = 0; i < 100; i++) g.ini()->writeValue(c.group, c.item, i);
        EXPECT_EQ(g.ini()->ini->strings().size(), 0);
        EXPECT_EQ(g.ini()->saveCounter, 0) << "nothing waits to be written";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
    }
}

// A file saved under another letter case is found for reading and written over, not doubled.
TEST(IniObject, AFileSavedInAnotherCaseIsReadAndWrittenOver) {
    for (const char16_t* name : {u"save.INI", u"SAVE.ini", u"Save.ini"}) {
        SCOPED_TRACE(textToUtf8(name));
        FrameOptions o;
        o.documents = {{"Save.ini", "[Game]\nlevel=4"}};
        IniFrame g(name, o);
        EXPECT_EQ(g.ini()->readValue(u"Game", u"level"), 4);
        g.ini()->writeValue(u"Game", u"level", 5);
        g.f.ticks(CRunjxini::SAVE_DELAY);
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(g.f.documents)) files.push_back(e.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"Save.ini"});
        EXPECT_EQ(g.f.readDocument("Save.ini"), "[Game]\nlevel=5");
    }
}

// The names of the files in the folder, in byte order.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Two INI objects on the names given, in a frame whose data file holds 16-bit strings.
struct TwoIniFrame {
    TwoIniFrame(std::u16string first, std::u16string second, FrameOptions options = {})
        : f({{INI, JXINI, gvdwriter::jxiniBlock(0, first, true), u"Ini"},
             {ACTIVE, JXINI, gvdwriter::jxiniBlock(0, second, true), u"Other"}},
            {{1, INI, 0, 0}, {2, ACTIVE, 0, 0}}, unicode(std::move(options))) {}
    static FrameOptions unicode(FrameOptions o) {
        o.unicode = true;
        return o;
    }
    CRunjxini* first() const { return f.kind<CRunjxini>(0); }
    CRunjxini* second() const { return f.kind<CRunjxini>(1); }
    UtilityFrame f;
};

// However a game spells one file, its objects share the file's lines: each write keeps the other's
// group, whether the file is in Documents already or not yet.
TEST(IniObject, OneFileUnderEverySpellingIsOneFile) {
    const struct {
        const char16_t* first;
        const char16_t* second;
        const char* file;
    } spellings[] = {
        {u"save.ini", u"./save.ini", "save.ini"},     {u"save.ini", u"/save.ini", "save.ini"},
        {u"save.ini", u"x/../save.ini", "save.ini"},  {u"save.ini", u".\\save.ini", "save.ini"},
        {u"save.ini", u"SAVE.INI", "save.ini"},       {u"sub/save.ini", u"SUB\\.\\Save.ini", "sub/save.ini"},
        {u"k.ini", u"\u212a.ini", "k.ini"},  // the Kelvin sign folds to "k"
        {u"\u212a.ini", u"k.ini", "\xe2\x84\xaa.ini"},
    };
    for (bool existing : {false, true}) {
        for (const auto& c : spellings) {
            SCOPED_TRACE(textToUtf8(c.second) + (existing ? " (in Documents)" : " (new)"));
            FrameOptions o;
            if (existing) o.documents = {{c.file, "[Old]\nk=0"}};
            if (existing && std::string(c.file).starts_with("sub/")) continue;  // the fixture writes no folders
            TwoIniFrame g(c.first, c.second, o);
            ASSERT_TRUE(g.first() != nullptr && g.second() != nullptr);
            g.first()->writeValue(u"A", u"one", 1);
            g.second()->writeValue(u"B", u"two", 2);
            EXPECT_EQ(g.second()->readValue(u"A", u"one"), 1);
            g.f.ticks(CRunjxini::SAVE_DELAY);
            g.first()->writeValue(u"A", u"three", 3);
            std::filesystem::path docs = g.f.documents;
            g.f.app.reset();
            const std::string before = existing ? "[Old]\nk=0\n" : "";
            EXPECT_EQ(readText((docs / c.file).string()), before + "[A]\none=1\nthree=3\n[B]\ntwo=2");
            const std::string top = std::string(c.file).substr(0, std::string(c.file).find('/'));
            EXPECT_EQ(filesIn(docs), std::vector<std::string>{top});
        }
    }
}

// Two files whose names differ only in case are two files: each name finds its own, the exact
// name first, and a name matching neither exactly finds the first in byte order, with the lines
// of the object already on it.
TEST(IniObject, FilesDifferingOnlyInCaseKeepTheirOwnLines) {
    FrameOptions o;
    o.documents = {{"a.ini", "[G]\nI=1"}, {"A.ini", "[G]\nI=2"}};
    TwoIniFrame g(u"a.ini", u"A.ini", o);
    EXPECT_EQ(g.first()->readValue(u"G", u"I"), 1);
    EXPECT_EQ(g.second()->readValue(u"G", u"I"), 2);
    g.second()->writeValue(u"G", u"I", 3);
    EXPECT_EQ(g.first()->readValue(u"G", u"I"), 1);
    // A third name, in neither case: "A.ini" comes first in byte order.
    g.first()->iniName = u"a.INI";
    EXPECT_EQ(g.first()->readValue(u"G", u"I"), 3);
    g.first()->iniName = u"a.ini";
    g.first()->writeValue(u"G", u"J", 4);
    std::filesystem::path docs = g.f.documents;
    g.f.app.reset();
    EXPECT_EQ(readText((docs / "a.ini").string()), "[G]\nI=1\nJ=4");
    EXPECT_EQ(readText((docs / "A.ini").string()), "[G]\nI=3");
    EXPECT_EQ(filesIn(docs), (std::vector<std::string>{"A.ini", "a.ini"}));
}

// A delayed write that fails (the file's place briefly taken by a folder) is tried again at the
// next delay, and at destruction: the change is never lost, nor when the object has gone on to
// another file meanwhile.
TEST(IniObject, AFailedDelayedWriteIsWrittenAgain) {
    for (bool leftForAnother : {false, true}) {
        for (bool destroyed : {false, true}) {
            SCOPED_TRACE(std::string(destroyed ? "at destruction" : "at the next delay") + (leftForAnother ? ", left for another file" : ""));
            auto g = std::make_unique<IniFrame>(u"kept.ini");
            std::filesystem::path docs = g->f.documents;
            std::filesystem::create_directory(docs / "kept.ini");
            LogCapture log;
            g->f.tick();
            g->ini()->writeValue(u"A", u"b", 1);
            g->f.ticks(CRunjxini::SAVE_DELAY);
            EXPECT_TRUE(log.contains("INI file write error: "));
            EXPECT_TRUE(std::filesystem::is_directory(docs / "kept.ini"));
            if (leftForAnother) {
                g->ini()->iniName = u"other.ini";
                EXPECT_EQ(g->ini()->readValue(u"A", u"b"), 0);
            }
            std::filesystem::remove(docs / "kept.ini");
            if (destroyed) {
                g->f.ticks(CRunjxini::SAVE_DELAY - 1);
                EXPECT_FALSE(std::filesystem::exists(docs / "kept.ini"));
                g->f.app.reset();
            } else {
                g->f.ticks(CRunjxini::SAVE_DELAY);
            }
            EXPECT_EQ(readText((docs / "kept.ini").string()), "[A]\nb=1");
            EXPECT_FALSE(std::filesystem::exists(docs / "other.ini")) << "only read";
        }
    }
}

// A file embedded in the data file is found under any spelling of its name, whichever object
// names it first: the objects share its lines.
TEST(IniObject, AnEmbeddedFileIsFoundUnderAnySpelling) {
    for (bool dottedFirst : {false, true}) {
        SCOPED_TRACE(dottedFirst ? "./inside.ini first" : "inside.ini first");
        FrameOptions o;
        o.embedded = {{u"inside.ini", {'[', 'E', ']', '\n', 'k', '=', '3'}}};
        TwoIniFrame g(dottedFirst ? u"./inside.ini" : u"inside.ini", dottedFirst ? u"inside.ini" : u".\\inside.ini", o);
        ASSERT_TRUE(g.first() != nullptr && g.second() != nullptr);
        EXPECT_EQ(g.first()->readValue(u"E", u"k"), 3);
        EXPECT_EQ(g.second()->readValue(u"E", u"k"), 3);
        g.second()->writeValue(u"E", u"j", 4);
        std::filesystem::path docs = g.f.documents;
        g.f.app.reset();
        EXPECT_EQ(readText((docs / "inside.ini").string()), "[E]\nk=3\nj=4");
    }
}

// Given names are trimmed of spaces and tabs as the file's names are: found again, stored once,
// and written without them.
TEST(IniObject, NamesWithSpacesAroundThemAreFoundAgain) {
    FrameOptions o;
    o.documents = {{"spaces.ini", "[ Mine ]\n  lives  = 3"}};
    IniFrame g(u"spaces.ini", o);
    CRunjxini* ini = g.ini();
    EXPECT_EQ(ini->readValue(u"\tmine ", u" lives\t"), 3);
    for (int i = 0; i < 100; i++) {
        ini->writeValue(u" G ", u" sp ", i);
        ini->writeValue(u"G", u"tab\t", i);
    }
    EXPECT_EQ(ini->readValue(u"G", u"sp"), 99);
    EXPECT_EQ(ini->readValue(u" G", u"tab"), 99);
    ini->deleteItem(u"G ", u" tab");
    ini->writeValue(u" mine", u"lives ", 4);
    g.f.ticks(CRunjxini::SAVE_DELAY);
    EXPECT_EQ(g.f.readDocument("spaces.ini"), "[ Mine ]\nlives=4\n[G]\nsp=99");
}

// The high-score table finds its file as the INI objects do: by any spelling, in any case, and
// shares the lines of an INI object on it.
TEST(IniObject, TheHighScoreTableFindsItsFileAsTheObjectsDo) {
    constexpr int TABLE = 4;
    gvdwriter::HiScoreBlock table;
    table.nbScores = 1;
    table.names[0] = u"Ann";
    table.scores[0] = 10;
    table.fileName = u"./Scores.INI";
    FrameOptions o;
    o.documents = {{"scores.ini", "[HiScore]\nN0=Bob\nS0=50\n[Other]\nk=1"}};
    UtilityFrame f({{INI, JXINI, gvdwriter::jxiniBlock(0, u"x/../scores.ini", false), u"Ini"},
                    {TABLE, JXHISC, table.bytes(false), u"Table"}},
                   {{1, INI, 0, 0}, {2, TABLE, 0, 0}}, o);
    CRunjxini* ini = f.kind<CRunjxini>(0);
    CRunjxhisc* scores = f.kind<CRunjxhisc>(1);
    ASSERT_TRUE(ini != nullptr && scores != nullptr);
    EXPECT_EQ(scores->Names[0], u"Bob");
    EXPECT_EQ(scores->Scores[0], 50);
    ini->writeValue(u"Other", u"k", 2);
    scores->setScore(1, 60);
    EXPECT_EQ(f.readDocument("scores.ini"), "[HiScore]\nN0=Bob\nS0=60\n[Other]\nk=2");
    EXPECT_EQ(filesIn(f.documents), std::vector<std::string>{"scores.ini"});
}

// The actions and expressions by number, their parameters read in order.
TEST(IniObject, EventsReadTheirParametersInOrder) {
    auto str = [](const char16_t* s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); };
    auto num = [](int v) { return eventparam::expression(15, 0, ExpressionWriter().integer(v)); };
    FrameOptions o;
    EventRecord once = condition(-1, -6);  // once
    once.flags |= EVFLAGS_ALWAYS;
    ExpressionWriter value3, string5, value0;
    value3.object(JXINI, 80 + 3, INI).string(u"Scores").separator().string(u"best").close();
    string5.object(JXINI, 80 + 5, INI).string(u"Names").separator().string(u"first").close();
    value0.object(JXINI, 80 + 0, INI);
    ExpressionWriter value2, string4, string1;
    value2.object(JXINI, 80 + 2, INI).string(u"second").close();
    string4.object(JXINI, 80 + 4, INI).string(u"best").close();
    string1.object(JXINI, 80 + 1, INI);
    o.program.event({once}, {action(JXINI, 80 + 8, INI, {str(u"Scores"), str(u"best"), num(250)}),
                             action(JXINI, 80 + 10, INI, {str(u"Names"), str(u"first"), str(u"Ann")}),
                             action(JXINI, 80 + 0, INI, {str(u"Scores")}),
                             action(JXINI, 80 + 1, INI, {str(u"second")}),
                             action(JXINI, 80 + 2, INI, {num(90)}),
                             action(-1, 3, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, value3)}),
                             action(-1, 3, -1, {eventparam::shortValue(50, 1), eventparam::expression(22, 0, value0)}),
                             action(-1, 19, -1, {eventparam::shortValue(50, 0), eventparam::expression(45, 0, string5)}),
                             action(-1, 3, -1, {eventparam::shortValue(50, 2), eventparam::expression(22, 0, value2)}),
                             action(-1, 19, -1, {eventparam::shortValue(50, 1), eventparam::expression(45, 0, string4)}),
                             action(-1, 19, -1, {eventparam::shortValue(50, 2), eventparam::expression(45, 0, string1)}),
                             action(JXINI, 80 + 12, INI, {str(u"Scores"), str(u"best")})});
    IniFrame g(u"events.ini", o);
    ASSERT_NE(g.ini(), nullptr);
    g.f.tick();
    EXPECT_EQ(g.f.app->getGlobalValueAt(0)->getInt(), 250);
    EXPECT_EQ(g.f.app->getGlobalValueAt(1)->getInt(), 90);
    EXPECT_EQ(g.f.app->getGlobalStringAt(0), u"Ann");
    EXPECT_EQ(g.f.app->getGlobalValueAt(2)->getInt(), 90);
    EXPECT_EQ(g.f.app->getGlobalStringAt(1), u"250");
    EXPECT_EQ(g.f.app->getGlobalStringAt(2), u"90");
    EXPECT_EQ(g.ini()->iniCurrentGroup, u"Scores");
    EXPECT_EQ(g.ini()->iniCurrentItem, u"second");
    EXPECT_EQ(g.ini()->ini->contents(), "[Scores]\nsecond=90\n[Names]\nfirst=Ann");
}

}  // namespace
}  // namespace utiltest
