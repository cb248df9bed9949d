// INI files as the volume and other programs see them: every name of one file (another case on a
// volume that ignores case, a link) shares one line list; a file removed, renamed or replaced while
// an object holds its lines is not made a second list; a UTF-16 file of an odd count of bytes keeps
// its last byte; a write that keeps failing is told once, and its recovery once.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>

#include "CIni.h"
#include "CRunApp.h"
#include "FileWriting.h"
#include "Log.h"
#include "Player/PlayerSupport.h"
#include "StringUtilities.h"
#include "Support/CaseBlindVolume.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"
#include "Support/SmallVolume.h"

namespace ini_files_test {

namespace fs = std::filesystem;

std::string get(CIni& ini, std::u16string_view section, std::u16string_view key, std::u16string_view file) {
    return textToUtf8(ini.getPrivateProfileString(section, key, u"dflt", file));
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory()) files.push_back(fs::relative(e.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

size_t linesHolding(const LogCapture& log, const std::string& text) {
    return static_cast<size_t>(
        std::count_if(log.lines.begin(), log.lines.end(), [&text](const std::string& l) { return l.find(text) != l.npos; }));
}

// Two objects on two names of one file each write a group, in turns, with the saves between: the
// file ends with both groups, after what it held before. With `secondAfterSave`, the second
// object names the file only once the first has written it.
void expectOneList(CRunApp& app, std::u16string_view first, std::u16string_view second, bool secondAfterSave,
                   const std::string& before, const std::string& path) {
    CIni one(&app), two(&app);
    one.writePrivateProfileString(u"A", u"one", u"1", first);
    if (secondAfterSave) {
        EXPECT_TRUE(one.saveIni());
    }
    two.writePrivateProfileString(u"B", u"two", u"2", second);
    EXPECT_EQ(get(two, u"A", u"one", second), "1") << "the second name reads the first's change";
    EXPECT_EQ(get(one, u"B", u"two", first), "2");
    EXPECT_TRUE(one.saveIni());
    EXPECT_TRUE(two.saveIni());
    one.writePrivateProfileString(u"A", u"three", u"3", first);
    EXPECT_TRUE(one.saveIni());
    EXPECT_TRUE(two.saveIni());
    EXPECT_EQ(readText(path), before + "[A]\none=1\nthree=3\n[B]\ntwo=2");
}

struct Spelling {
    const char16_t* first;
    const char16_t* second;
    const char* file;  // as the first name makes it
};

// Names a volume that ignores case takes for one file, and that the engine's own lookup also
// joins where the file is not there yet.
const Spelling kCaseSpellings[] = {
    {u"save.ini", u"SAVE.INI", "save.ini"},
    {u"Save.Ini", u"./save.ini", "Save.Ini"},
    {u"sub/save.ini", u"SUB//Save.INI", "sub/save.ini"},
    {u"\u00c9t\u00e9.ini", u"\u00e9T\u00c9.INI", "\xc3\x89t\xc3\xa9.ini"},  // letters beyond ASCII
    {u"k.ini", u"\u212a.ini", "k.ini"},                                     // the Kelvin sign folds to "k"
};

// On a volume that matches names without regard to case (as FAT, exFAT, NTFS and network shares
// do), each spelling finds the file exactly and with one identity: one list, whether the file was
// there before, made by the first object before the second names it, or by neither yet.
TEST(IniCaseBlindVolume, EverySpellingOfAFileIsOneList) {
    TempFolder tmp;
    fs::create_directories(tmp.file("backing"));
    CaseBlindVolume volume(tmp.file("backing"), tmp.file("volume"));
    if (!volume.mounted()) GTEST_SKIP() << "no volume that ignores case here: " << volume.why();
    ASSERT_TRUE(fs::exists(volume.path()));
    int round = 0;
    for (int state = 0; state < 3; state++) {
        const bool present = state == 0, secondAfterSave = state == 1;
        for (const Spelling& c : kCaseSpellings) {
            SCOPED_TRACE(textToUtf8(c.second) + (present ? " (there before)" : secondAfterSave ? " (made by the first)" : " (new)"));
            CRunApp app;
            const std::string docs = volume.path() + "/docs" + std::to_string(round++);
            app.folders.documents = docs;
            fs::create_directories(docs);
            if (present) writeFile(docs + "/" + c.file, "[Old]\nk=0");
            ASSERT_TRUE(!present || fs::exists(docs + "/" + textToUtf8(c.second))) << "the volume finds the file under the other name";
            expectOneList(app, c.first, c.second, secondAfterSave, present ? "[Old]\nk=0\n" : "", docs + "/" + c.file);
            EXPECT_EQ(filesUnder(docs), std::vector<std::string>{c.file});
        }
    }
}

// A volume spanning several file systems (the backing folder's two parts are file systems of their
// own, which number their files alike) gives two different files one identity: each name keeps its
// own file and lines, through every write (each write makes a file numbered alike again).
TEST(IniCaseBlindVolume, TwoFilesOfOneInodeNumberStayTwo) {
    TempFolder tmp;
    const std::string backing = tmp.file("backing"), docs = backing + "/docs";
    SmallVolume first = SmallVolume::tmpfs(docs + "/a", 64 * 1024);
    if (!first.mounted()) GTEST_SKIP() << first.why();
    SmallVolume second = SmallVolume::tmpfs(docs + "/b", 64 * 1024);
    ASSERT_TRUE(second.mounted()) << second.why();
    writeFile(docs + "/a/x.ini", "[A]\nk=a");
    writeFile(docs + "/b/x.ini", "[B]\nk=b");
    CaseBlindVolume volume(backing, tmp.file("volume"));
    if (!volume.mounted()) GTEST_SKIP() << "no volume that ignores case here: " << volume.why();
    struct stat a {}, b {};
    ASSERT_EQ(::stat((volume.path() + "/docs/a/x.ini").c_str(), &a), 0);
    ASSERT_EQ(::stat((volume.path() + "/docs/b/x.ini").c_str(), &b), 0);
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) GTEST_SKIP() << "the two file systems number their files apart here";
    CRunApp app;
    app.folders.documents = volume.path() + "/docs";
    CIni one(&app), two(&app);
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        EXPECT_EQ(get(one, u"A", u"k", u"a/x.ini"), "a");
        EXPECT_EQ(get(two, u"B", u"k", u"b/x.ini"), "b");
        EXPECT_EQ(get(two, u"A", u"k", u"b/x.ini"), "dflt");
        one.writePrivateProfileString(u"A", utf8ToText("r" + std::to_string(round)), u"1", u"a/x.ini");
        two.writePrivateProfileString(u"B", utf8ToText("r" + std::to_string(round)), u"2", u"b/x.ini");
        EXPECT_TRUE(one.saveIni());
        EXPECT_TRUE(two.saveIni());
    }
    EXPECT_EQ(readText(docs + "/a/x.ini"), "[A]\nk=a\nr0=1\nr1=1\nr2=1");
    EXPECT_EQ(readText(docs + "/b/x.ini"), "[B]\nk=b\nr0=2\nr1=2\nr2=2");
}

// A server that stops answering (stopped here, as a stuck one would be) is ended at the volume's
// deadline: what waited on the volume fails instead of hanging the tests, and no mount stays.
TEST(IniCaseBlindVolume, AServerThatStopsAnsweringIsEndedAtTheDeadline) {
    TempFolder tmp;
    fs::create_directories(tmp.file("backing"));
    std::string mountPoint;
    {
        CaseBlindVolume volume(tmp.file("backing"), tmp.file("volume"), std::chrono::seconds(1));
        if (!volume.mounted()) GTEST_SKIP() << "no volume that ignores case here: " << volume.why();
        mountPoint = volume.path();
        ASSERT_EQ(::kill(volume.server(), SIGSTOP), 0);
        // The call waits in a child: should the test process be ended meanwhile, its stopped server
        // is killed with it and the child's call fails, where the test process's own call would wait
        // with no watchdog left.
        const int status = runInChild([&volume] {
            std::error_code error;
            return !fs::exists(volume.path() + "/any.ini", error) && error ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "the volume answered after its server was stopped";
    }
    std::ifstream mounts("/proc/self/mounts");
    const std::string all((std::istreambuf_iterator<char>(mounts)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find(" " + mountPoint + " "), std::string::npos) << "still mounted";
}

// Where the volume tells case apart, symbolic links give one file several names: a link to the file
// or to its folder leads to the file's own path, so it shares its lines.
TEST(IniFiles, EverySymbolicLinkToAFileIsOneList) {
    const struct {
        const char* what;
        const char16_t* second;
    } cases[] = {
        {"a link in another case", u"SAVE.INI"},
        {"a link in a folder", u"links/save.ini"},
        {"a link to the folder", u"shelf/save.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        CRunApp app;
        app.folders.documents = tmp.file("docs");
        const std::string docs = app.folders.documents;
        writeFile(docs + "/save.ini", "[Old]\nk=0");
        fs::create_directories(docs + "/links");
        fs::create_symlink("save.ini", docs + "/SAVE.INI");
        fs::create_symlink("../save.ini", docs + "/links/save.ini");
        fs::create_directory_symlink(".", docs + "/shelf");
        expectOneList(app, u"save.ini", c.second, false, "[Old]\nk=0\n", docs + "/save.ini");
        // A write through a symbolic link goes to its target, and the link stays.
        EXPECT_TRUE(fs::is_symlink(docs + "/SAVE.INI"));
        EXPECT_TRUE(fs::is_symlink(docs + "/links/save.ini"));
    }
}

// A hard link is a name of its own, though it has the file's identity: each name keeps what the game
// wrote through it (the write replaces the name it goes to, and the other keeps the old file), and
// a later object on either name takes that name's lines, never the other's.
TEST(IniFiles, AHardLinkKeepsItsOwnWrites) {
    TempFolder tmp;
    CRunApp app;
    app.folders.documents = tmp.file("docs");
    const std::string docs = app.folders.documents;
    writeFile(docs + "/save.ini", "[Old]\nk=0");
    fs::create_hard_link(docs + "/save.ini", docs + "/copy.ini");
    {
        CIni save(&app), copy(&app);
        save.writePrivateProfileString(u"A", u"one", u"1", u"save.ini");
        copy.writePrivateProfileString(u"B", u"two", u"2", u"copy.ini");
        EXPECT_EQ(get(copy, u"A", u"one", u"copy.ini"), "dflt") << "the hard link shares the other name's lines";
        EXPECT_TRUE(save.saveIni());
        EXPECT_TRUE(copy.saveIni());
        // A third object on the link, while the others still hold their lines.
        CIni third(&app);
        EXPECT_EQ(get(third, u"B", u"two", u"copy.ini"), "2");
        third.writePrivateProfileString(u"C", u"three", u"3", u"copy.ini");
        EXPECT_TRUE(third.saveIni());
        EXPECT_EQ(get(copy, u"C", u"three", u"copy.ini"), "3");
    }
    EXPECT_EQ(readText(docs + "/save.ini"), "[Old]\nk=0\n[A]\none=1");
    EXPECT_EQ(readText(docs + "/copy.ini"), "[Old]\nk=0\n[B]\ntwo=2\n[C]\nthree=3");
    // What a restart reads through each name.
    CIni again(&app);
    EXPECT_EQ(get(again, u"B", u"two", u"copy.ini"), "2");
    EXPECT_EQ(get(again, u"A", u"one", u"save.ini"), "1");
}

// On a full disk the write fails and the object ends (its frame ends): the lines wait, and the
// next object on the file, in the next frame, reads them and writes them once there is room. Lines
// no object takes are written at the application's end, or told there in one line.
TEST(IniFiles, AFailedWriteOutlivesItsObject) {
    TempFolder tmp;
    SmallVolume volume = SmallVolume::tmpfs(tmp.file("volume"), 64 * 1024);
    if (!volume.mounted()) GTEST_SKIP() << volume.why();
    const std::string docs = volume.path() + "/docs";
    writeFile(docs + "/save.ini", "[G]\nk=0");
    writeFile(docs + "/other.ini", "[O]\nk=0");
    LogCapture log;
    {
        CRunApp app;
        app.folders.documents = docs;
        volume.fill("filler");
        {
            CIni frame1(&app);
            EXPECT_EQ(get(frame1, u"G", u"k", u"save.ini"), "0");
            frame1.writePrivateProfileString(u"G", u"k", u"7", u"save.ini");
            EXPECT_FALSE(frame1.saveIni());
        }
        {
            // Still no room: the next frame's object reads the change, and still cannot write it.
            CIni frame2(&app);
            EXPECT_EQ(get(frame2, u"G", u"k", u"SAVE.INI"), "7");
            EXPECT_FALSE(frame2.saveIni());
            frame2.writePrivateProfileString(u"G", u"j", u"8", u"save.ini");
            EXPECT_FALSE(frame2.saveIni());
        }
        EXPECT_EQ(readText(docs + "/save.ini"), "[G]\nk=0");
        fs::remove(volume.path() + "/filler");
        {
            // An object on another file saves: the waiting lines are written too.
            CIni frame3(&app);
            frame3.writePrivateProfileString(u"O", u"k", u"1", u"other.ini");
            EXPECT_TRUE(frame3.saveIni());
        }
        EXPECT_EQ(readText(docs + "/save.ini"), "[G]\nk=7\nj=8");
        EXPECT_EQ(readText(docs + "/other.ini"), "[O]\nk=1");
        EXPECT_EQ(linesHolding(log, "INI file write error: "), 1u);
        EXPECT_EQ(linesHolding(log, "INI file written again: save.ini"), 1u);

        // Lines waiting when the application ends: tried once more, at its end.
        volume.fill("filler");
        {
            CIni frame4(&app);
            frame4.writePrivateProfileString(u"G", u"k", u"9", u"save.ini");
            EXPECT_FALSE(frame4.saveIni());
        }
        fs::remove(volume.path() + "/filler");
    }
    EXPECT_EQ(readText(docs + "/save.ini"), "[G]\nk=9\nj=8");
    EXPECT_EQ(linesHolding(log, "not written at the application's end"), 0u);
    {
        CRunApp app;
        app.folders.documents = docs;
        volume.fill("filler");
        {
            CIni last(&app);
            last.writePrivateProfileString(u"G", u"k", u"10", u"save.ini");
            EXPECT_FALSE(last.saveIni());
        }
    }
    EXPECT_EQ(linesHolding(log, "INI file save.ini not written at the application's end: "), 1u);
    EXPECT_EQ(readText(docs + "/save.ini"), "[G]\nk=9\nj=8");
    EXPECT_EQ(filesUnder(docs), (std::vector<std::string>{"other.ini", "save.ini"})) << "a temporary file was left";
}

// A sub-application shares its parent's Documents and runs inside it: lines whose write failed in
// the sub-application still wait when it ends, for the parent's next object on the file and its
// saves, and nothing is told as lost while the game goes on.
TEST(IniFiles, ASubApplicationsFailedWriteOutlivesTheSubApplication) {
    TempFolder tmp;
    SmallVolume volume = SmallVolume::tmpfs(tmp.file("volume"), 64 * 1024);
    if (!volume.mounted()) GTEST_SKIP() << volume.why();
    const std::string docs = volume.path() + "/docs";
    writeFile(docs + "/save.ini", "[G]\nk=0");
    LogCapture log;
    {
        CRunApp parent;
        parent.folders.documents = docs;
        volume.fill("filler");
        {
            std::unique_ptr<CRunApp> sub = CRunApp::initAsSubApp(&parent);
            CIni inSub(sub.get());
            inSub.writePrivateProfileString(u"G", u"k", u"7", u"save.ini");
            EXPECT_FALSE(inSub.saveIni());
        }
        EXPECT_EQ(linesHolding(log, "not written at the application's end"), 0u) << "told lost while the game goes on";
        fs::remove(volume.path() + "/filler");
        CIni inParent(&parent);
        EXPECT_EQ(get(inParent, u"G", u"k", u"save.ini"), "7");
        inParent.writePrivateProfileString(u"G", u"j", u"8", u"save.ini");
        EXPECT_TRUE(inParent.saveIni());
        EXPECT_EQ(readText(docs + "/save.ini"), "[G]\nk=7\nj=8");
    }
    EXPECT_EQ(linesHolding(log, "INI file write error: "), 1u);
    EXPECT_EQ(linesHolding(log, "INI file written again: save.ini"), 1u);
    EXPECT_EQ(linesHolding(log, "not written at the application's end"), 0u);
    EXPECT_EQ(filesUnder(docs), std::vector<std::string>{"save.ini"}) << "a temporary file was left";
}

// The same through a game on a full disk: frame 1's INI object stores G/k=7 and the game goes to
// frame 2, whose INI object on the file reads 7 into a global; the write still failing at the
// game's end is told there in one line.
TEST(IniFiles, AChangeWhoseWriteFailedReachesTheNextFrame) {
    TempFolder tmp;
    SmallVolume volume = SmallVolume::tmpfs(tmp.file("data"), 64 * 1024);
    if (!volume.mounted()) GTEST_SKIP() << volume.why();
    const char* const game = R"j({"name": "Kept", "globals": {"values": [0]},
        "objects": [{"handle": 1, "name": "Store", "type": "extension", "extension": "jxini", "fileName": "save.ini"}],
        "frames": [
          {"name": "One", "layers": [{"name": "L", "objects": [{"object": 1, "x": 0, "y": 0}]}], "events": [
            {"everyTick": true, "conditions": [{"number": -1}], "actions": [
              {"object": 1, "number": 8, "params": [{"stringExpression": [{"string": "G"}]},
                  {"stringExpression": [{"string": "k"}]}, {"expression": [7]}]},
              {"object": "frame", "number": 2, "params": [{"expression": [2]}]}]}]},
          {"name": "Two", "layers": [{"name": "L", "objects": [{"object": 1, "x": 0, "y": 0}]}], "events": [
            {"everyTick": true, "conditions": [{"number": -1}], "actions": [
              {"number": 3, "params": [{"global": 1}, {"expression": [{"object": 1, "expression": 3, "arguments": 2},
                  {"string": "G"}, ",", {"string": "k"}, ")"]}]}]}]}]})j";
    writeFile(tmp.file("game.json"), game);
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    const std::string documents = volume.path() + "/gvdrun/Kept";
    writeFile(documents + "/save.ini", "[G]\nk=0");
    volume.fill("filler");
    PlayerResult r = runProgram("/usr/bin/env", {"XDG_DATA_HOME=" + volume.path(), "XDG_CACHE_HOME=" + tmp.file("cache"),
                                                 GVD_PLAYER_PATH, "--headless", "--fixed-step", "--ticks", "10", "--dump",
                                                 tmp.file("state.json"), tmp.file("game.gvd")});
    ASSERT_EQ(r.status, 0) << r.errors;
    nlohmann::json state = nlohmann::json::parse(readText(tmp.file("state.json")), nullptr, false);
    EXPECT_EQ(state["frame"]["name"], "Two");
    EXPECT_EQ(state["globals"]["values"][0], 7) << "frame 2 read the file anew";
    EXPECT_NE(r.errors.find("INI file save.ini not written at the application's end: "), std::string::npos) << r.errors;
    EXPECT_EQ(readText(documents + "/save.ini"), "[G]\nk=0");
    EXPECT_EQ(filesUnder(documents), std::vector<std::string>{"save.ini"}) << "a temporary file was left";
}

// Names of 244 to 255 bytes are valid: the temporary name beside the file fits too.
TEST(IniFiles, ALongValidNameIsWritten) {
    TempFolder tmp;
    CRunApp app;
    app.folders.documents = tmp.file("docs");
    fs::create_directories(app.folders.documents);
    LogCapture log;
    for (size_t length : {244u, 250u, 255u}) {
        SCOPED_TRACE(length);
        for (bool wide : {false, true}) {
            // Plain letters, or letters of two bytes each.
            std::string name;
            while (name.size() + (wide ? 2 : 1) <= length - 4) name += wide ? "\xc3\xa9" : "n";
            while (name.size() < length - 4) name += "e";
            name += ".ini";
            ASSERT_EQ(name.size(), length);
            CIni ini(&app);
            ini.writePrivateProfileString(u"A", u"k", u"1", utf8ToText(name));
            EXPECT_TRUE(ini.saveIni());
            EXPECT_EQ(readText(app.folders.documents + "/" + name), "[A]\nk=1");
        }
    }
    EXPECT_EQ(linesHolding(log, "INI file write error: "), 0u);
    EXPECT_EQ(filesUnder(app.folders.documents).size(), 6u) << "a temporary file was left";
}

// Another program removes, renames or replaces the file while an object holds its lines: an
// object that names the file afterwards, in any spelling, takes those lines rather than reading
// the file anew, so no write erases the other's group. The lines follow the name they are written
// to, which is where the game reads them again: a file renamed away is left as it is, and read as
// its own lines under its new name.
TEST(IniFiles, AFileRemovedRenamedOrReplacedMeanwhileStaysOneList) {
    enum Change { Removed, Renamed, Replaced, RenamedAndAnotherPutInItsPlace };
    for (Change change : {Removed, Renamed, Replaced, RenamedAndAnotherPutInItsPlace}) {
        for (const char16_t* second : {u"save.ini", u"SAVE.INI"}) {
            SCOPED_TRACE(std::to_string(change) + " " + textToUtf8(second));
            TempFolder tmp;
            CRunApp app;
            app.folders.documents = tmp.file("docs");
            const std::string docs = app.folders.documents;
            writeFile(docs + "/save.ini", "[Old]\nk=0");
            CIni one(&app), two(&app);
            one.writePrivateProfileString(u"A", u"one", u"1", u"save.ini");
            EXPECT_EQ(get(one, u"Old", u"k", u"save.ini"), "0");
            switch (change) {
                case Removed: fs::remove(docs + "/save.ini"); break;
                case Renamed: fs::rename(docs + "/save.ini", docs + "/old.ini"); break;
                case Replaced: platform::writeFileWhole(docs + "/save.ini", std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("[New]\nn=1"), 9)); break;
                case RenamedAndAnotherPutInItsPlace:
                    fs::rename(docs + "/save.ini", docs + "/old.ini");
                    writeFile(docs + "/other.ini", "[New]\nn=1");
                    fs::rename(docs + "/other.ini", docs + "/save.ini");
                    break;
            }
            EXPECT_EQ(get(two, u"A", u"one", second), "1") << "the second object takes the held lines";
            two.writePrivateProfileString(u"B", u"two", u"2", second);
            EXPECT_TRUE(two.saveIni());
            one.writePrivateProfileString(u"A", u"three", u"3", u"save.ini");
            EXPECT_TRUE(one.saveIni());
            // Once the file is gone, each name makes it as it is spelt or finds it in another case:
            // one file, whichever made it.
            std::vector<std::string> files = filesUnder(docs);
            std::erase(files, "old.ini");
            ASSERT_EQ(files.size(), 1u);
            EXPECT_TRUE(equalsCaseInsensitive(utf8ToText(files[0]), u"save.ini")) << files[0];
            EXPECT_EQ(readText(docs + "/" + files[0]), "[Old]\nk=0\n[A]\none=1\nthree=3\n[B]\ntwo=2");
            if (change == Renamed || change == RenamedAndAnotherPutInItsPlace) {
                EXPECT_EQ(readText(docs + "/old.ini"), "[Old]\nk=0");
                CIni renamed(&app);
                EXPECT_EQ(get(renamed, u"A", u"one", u"old.ini"), "dflt") << "the renamed file has its own lines";
                EXPECT_EQ(get(renamed, u"Old", u"k", u"old.ini"), "0");
            }
        }
    }
}

// Where the volume tells case apart, "a.ini" and "A.INI" are two files with two line lists; once
// another program removes one, its object's next write makes it again under its own name, rather
// than write over the file in the other case that the other object holds (each write would then
// erase the other's groups).
TEST(IniFiles, TwoFilesWhoseNamesDifferInCaseStayTwo) {
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "the first removed meanwhile" : "both there");
        TempFolder tmp;
        CRunApp app;
        app.folders.documents = tmp.file("docs");
        const std::string docs = app.folders.documents;
        writeFile(docs + "/a.ini", "[L]\nx=lower");
        writeFile(docs + "/A.INI", "[U]\nx=upper");
        CIni lower(&app), upper(&app);
        EXPECT_EQ(get(lower, u"L", u"x", u"a.ini"), "lower");
        EXPECT_EQ(get(upper, u"U", u"x", u"A.INI"), "upper");
        EXPECT_EQ(get(upper, u"L", u"x", u"A.INI"), "dflt");
        if (removed) fs::remove(docs + "/a.ini");
        lower.writePrivateProfileString(u"L", u"y", u"1", u"a.ini");
        upper.writePrivateProfileString(u"U", u"y", u"2", u"A.INI");
        EXPECT_TRUE(lower.saveIni());
        EXPECT_TRUE(upper.saveIni());
        EXPECT_EQ(filesUnder(docs), (std::vector<std::string>{"A.INI", "a.ini"}));
        EXPECT_EQ(readText(docs + "/a.ini"), "[L]\nx=lower\ny=1");
        EXPECT_EQ(readText(docs + "/A.INI"), "[U]\nx=upper\ny=2");
        CIni again(&app);
        EXPECT_EQ(get(again, u"L", u"y", u"a.ini"), "1");
        EXPECT_EQ(get(again, u"U", u"y", u"A.INI"), "2");
    }
}

// A game that writes one file all along, each write a new file taking the name (a new identity),
// keeps no entry for each write it made: what the process keeps for the shared files stays as it
// was after the first write.
TEST(IniFiles, WritingOneFileAllAlongKeepsNoEntryForEachWrite) {
    TempFolder tmp;
    CRunApp app;
    app.folders.documents = tmp.file("docs");
    CIni ini(&app);
    ini.writePrivateProfileString(u"A", u"k", u"0", u"often.ini");
    ASSERT_TRUE(ini.saveIni());
    const size_t entries = CIni::sharedEntries();
    // Files kept meanwhile hold their inodes, so no write reuses one that an earlier write left.
    std::vector<std::string> kept;
    for (int i = 1; i <= 50; i++) {
        ini.writePrivateProfileString(u"A", u"k", utf8ToText(std::to_string(i)), u"often.ini");
        ASSERT_TRUE(ini.saveIni());
        kept.push_back(tmp.file("kept" + std::to_string(i)));
        fs::create_hard_link(tmp.file("docs/often.ini"), kept.back());
    }
    EXPECT_EQ(CIni::sharedEntries(), entries);
    CIni other(&app);
    EXPECT_EQ(get(other, u"A", u"k", u"OFTEN.INI"), "50");
}

// A UTF-16 file of an odd count of bytes (a copy cut short, a line end of one byte appended) is read
// but for its last byte, which is written back after the lines as it was.
TEST(IniFiles, AUtf16FileOfAnOddCountOfBytesKeepsItsLastByte) {
    auto bytes = [](const char* literal, size_t size) { return std::string(literal, size - 1); };
#define BYTES(literal) bytes(literal, sizeof(literal))
    const struct {
        const char* what;
        std::string file, written;
    } cases[] = {
        {"little-endian, a line feed appended", BYTES("\xFF\xFE[\0G\0]\0\r\0\n\0I\0=\0" "5\0\n"),
         BYTES("\xFF\xFE[\0G\0]\0\n\0I\0=\0" "6\0\n\0J\0=\0" "7\0\n")},
        {"big-endian, cut short", BYTES("\xFE\xFF\0[\0G\0]\0\n\0I\0=\0" "5\0"),
         BYTES("\xFE\xFF\0[\0G\0]\0\n\0I\0=\0" "6\0\n\0J\0=\0" "7\0")},
        {"a mark and a byte", BYTES("\xFF\xFE\x41"), BYTES("\xFF\xFE[\0G\0]\0\n\0I\0=\0" "6\0\n\0J\0=\0" "7\0\x41")},
    };
#undef BYTES
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        CRunApp app;
        app.folders.documents = tmp.file("docs");
        writeFile(tmp.file("docs/odd.ini"), c.file);
        {
            CIni ini(&app);
            if (c.file.size() > 3) {
                EXPECT_EQ(get(ini, u"g", u"i", u"odd.ini"), "5");
            }
            ini.saveIni();
            EXPECT_EQ(readText(tmp.file("docs/odd.ini")), c.file) << "a file only read is left as it is";
            ini.writePrivateProfileString(u"G", u"I", u"6", u"odd.ini");
            ini.writePrivateProfileString(u"G", u"J", u"7", u"odd.ini");
            EXPECT_TRUE(ini.saveIni());
        }
        EXPECT_EQ(readText(tmp.file("docs/odd.ini")), c.written);
        CIni again(&app);
        EXPECT_EQ(get(again, u"G", u"J", u"odd.ini"), "7");
    }
}

// A file too long for the lines' counts is known so by its size, not read, and kept: the game's
// changes stay in memory. The file is sparse, so that it takes no room.
TEST(IniFiles, AFileTooLongToReadIsKept) {
    TempFolder tmp;
    CRunApp app;
    app.folders.documents = tmp.file("docs");
    writeFile(tmp.file("docs/huge.ini"), "[A]\nk=1\n");
    const auto size = static_cast<std::uintmax_t>(INT32_MAX);
    fs::resize_file(tmp.file("docs/huge.ini"), size);
    LogCapture log;
    CIni ini(&app);
    EXPECT_EQ(get(ini, u"A", u"k", u"huge.ini"), "dflt");
    ini.writePrivateProfileString(u"A", u"k", u"2", u"huge.ini");
    EXPECT_EQ(get(ini, u"A", u"k", u"huge.ini"), "2");
    EXPECT_FALSE(ini.saveIni());
    EXPECT_EQ(fs::file_size(tmp.file("docs/huge.ini")), size);
    EXPECT_EQ(linesHolding(log, "huge.ini"), 1u);
    EXPECT_TRUE(log.contains("too long"));
}

// A write that fails is told when the file starts failing and when a write succeeds again, however
// often it is tried meanwhile: a name that stays inside no folder, a folder in the file's place, a
// file system that fills up halfway through the write (a limit on the size of the files the
// process writes, in a child).
TEST(IniFiles, AWriteThatKeepsFailingIsToldOnceAndItsRecoveryOnce) {
    TempFolder tmp;
    CRunApp app;
    app.folders.documents = tmp.file("docs");
    fs::create_directories(app.folders.documents);
    {
        LogCapture log;
        CIni ini(&app);
        ini.writePrivateProfileString(u"A", u"k", u"1", u"../up.ini");
        for (int i = 0; i < 12; i++) EXPECT_FALSE(ini.saveIni());
        EXPECT_EQ(linesHolding(log, "INI file write error: "), 1u);
        EXPECT_FALSE(fs::exists(tmp.file("up.ini")));
    }
    {
        LogCapture log;
        CIni ini(&app);
        fs::create_directories(tmp.file("docs/busy.ini"));
        ini.writePrivateProfileString(u"A", u"k", u"1", u"busy.ini");
        for (int i = 0; i < 12; i++) EXPECT_FALSE(ini.saveIni());
        fs::remove(tmp.file("docs/busy.ini"));
        EXPECT_TRUE(ini.saveIni());
        ini.writePrivateProfileString(u"A", u"k", u"2", u"busy.ini");
        EXPECT_TRUE(ini.saveIni());
        EXPECT_EQ(linesHolding(log, "INI file write error: "), 1u);
        EXPECT_EQ(linesHolding(log, "INI file written again: busy.ini"), 1u);
        EXPECT_EQ(readText(tmp.file("docs/busy.ini")), "[A]\nk=2");
    }
    const std::string old = "[A]\nk=old\n";
    writeFile(tmp.file("docs/full.ini"), old);
    int status = runInChild([&] {
        LogCapture log;
        CIni big(&app);
        for (int i = 0; i < 2000; i++) big.writePrivateProfileString(u"A", utf8ToText("key" + std::to_string(i)), u"value", u"full.ini");
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        const rlimit full{4096, limit.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 2;
        for (int i = 0; i < 5; i++)
            if (big.saveIni()) return 3;
        if (readText(tmp.file("docs/full.ini")) != old) return 4;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        if (!big.saveIni()) return 5;
        if (linesHolding(log, "INI file write error: ") != 1 || linesHolding(log, "INI file written again: full.ini") != 1) return 6;
        return 0;
    });
    EXPECT_EQ(status, 0) << "2: no limit, 3: written past the limit, 4: the file changed, 5: not written once the room "
                            "came back, 6: not told once each";
    EXPECT_NE(readText(tmp.file("docs/full.ini")).find("\nkey1999=value"), std::string::npos);
}

// An object that names the file from inside another's write (a log line told by the write, where a
// game's own sink could run anything) takes the same lines, as it does before and after.
TEST(IniFiles, AnObjectNamingTheFileFromInsideAWriteTakesTheSameLines) {
    TempFolder tmp;
    CRunApp app;
    app.folders.documents = tmp.file("docs");
    fs::create_directories(tmp.file("docs/busy.ini"));
    CIni ini(&app);
    ini.writePrivateProfileString(u"A", u"k", u"1", u"busy.ini");
    std::vector<std::string> seen;
    platform::LogSink previous = platform::setLogSink([&](const std::string&) {
        CIni inside(&app);
        seen.push_back(get(inside, u"A", u"k", u"BUSY.INI"));
        inside.writePrivateProfileString(u"B", u"inside", std::u16string(1, static_cast<char16_t>(u'0' + seen.size())), u"busy.ini");
    });
    EXPECT_FALSE(ini.saveIni());  // told: the folder is in the way
    fs::remove(tmp.file("docs/busy.ini"));
    EXPECT_TRUE(ini.saveIni());  // told: written again
    platform::setLogSink(previous);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(get(ini, u"B", u"inside", u"busy.ini"), "2");
    EXPECT_TRUE(ini.strings().pending()) << "the change made inside the write is still to be written";
    EXPECT_TRUE(ini.saveIni());
    EXPECT_EQ(readText(tmp.file("docs/busy.ini")), "[A]\nk=1\n[B]\ninside=2");
}

}  // namespace ini_files_test
