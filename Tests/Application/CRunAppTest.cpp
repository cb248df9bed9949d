/*
 * Builds small applications as bytes in memory, loads them through CRunApp and checks what the
 * load keeps, what it refuses and how the loaded object then answers. A test fills an
 * AppDescription, which becomes file bytes and goes through loadedApp; appOver is used instead
 * where a test has to see a failed load or set something before loading. Damage that a description
 * cannot express is written chunk by chunk with a DataWriter. Globals are read only after load and
 * then initGlobal have run. The extension tests lend makers under table names for their own scope,
 * and the view tests link applications by hand without loading a file.
 */
#include <gtest/gtest.h>

#include "Support/ScopedExtMaker.h"
#include "Application/AppFixtures.h"
#include "CExtLoader.h"
#include "CGRB.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "Support/LogCapture.h"

namespace {

// Gives the fields values that EveryChunkIsRead can recognise again, and serves DamagedFilesFail
// as a file with many kinds of chunk to cut. There is deliberately no font bank, so one bank can
// be checked as absent. A changed value here needs the matching expectation changed too.
AppDescription fullApplication(bool unicode) {
    AppDescription d = plainApplication(3, unicode);
    d.name = u"My G\u00e4me";
    d.header.cxWin = 480;
    d.header.cyWin = 320;
    d.header.lives = 3;
    d.header.score = 0;
    d.header.borderColour = 0x102030;
    d.header.frameRate = 50;
    d.header.newFlags = 0x1001;
    d.editorPath = u"C:\\Games\\MyGame\\game.edt";
    d.targetPath = u"D:\\Out\\game.gvd";
    // Handle 0 stands for frame 2, handle 1 for no frame and handle 2 for frame 0. The table is
    // out of order so that a lookup that returned the handle itself would be noticed.
    d.frameHandles = std::vector<int>{2, -1, 0};
    d.globalValues = {7, -3};
    d.globalStrings = {u"hello", u"w\u00f6rld"};
    // The path lies below the folder of editorPath, which is what lets the load shorten it to
    // Data/Level1.txt.
    d.embedded = {{u"C:\\Games\\MyGame\\Data\\Level1.txt", {'a', 'b', 'c'}}};
    // With 0x40 the loaded application reports bStatusBar as true; OrientationOnADesktop writes 0
    // here and gets false.
    d.header2Options = 0x40;
    d.orientation = 4;
    d.frames[1].password = u"secret";
    d.imageBank = {1, 2, 3, 4};
    d.soundBank = {9, 9};
    return d;
}

// The parameter says whether the strings are written as Unicode, so the same expectations hold for
// both encodings of the file.
class ApplicationChunks : public ::testing::TestWithParam<bool> {};

TEST_P(ApplicationChunks, EveryChunkIsRead) {
    auto app = loadedApp(fullApplication(GetParam()));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->bUnicode, GetParam());
    EXPECT_EQ(app->appName, u"My G\u00e4me");
    EXPECT_EQ(app->gaCxWin, 480);
    EXPECT_EQ(app->gaCyWin, 320);
    EXPECT_EQ(app->gaBorderColour, 0x102030);
    EXPECT_EQ(app->gaFrameRate, 50);
    EXPECT_EQ(app->gaNewFlags, 0x1001);
    EXPECT_EQ(app->gaNbFrames, 3);
    EXPECT_EQ(app->frameMaxIndex, 3);
    // Only frame 1 was given a password. A frame without one holds no value, which is different
    // from holding an empty string.
    EXPECT_FALSE(app->framePasswords[0].has_value());
    ASSERT_TRUE(app->framePasswords[1].has_value());
    EXPECT_EQ(*app->framePasswords[1], u"secret");
    // The file name is dropped, backslashes become slashes and the rest is put in capitals:
    // C:\Games\MyGame\game.edt gives C:/GAMES/MYGAME. The embedded file below keeps its own case,
    // so its folder has to match this one whatever the case.
    EXPECT_EQ(app->appEditorPathname, u"C:/GAMES/MYGAME");
    EXPECT_EQ(app->appTargetPathname, u"D:/OUT");
    EXPECT_EQ(app->HCellToNCell(0), 2);
    EXPECT_EQ(app->HCellToNCell(1), -1);
    // Handles outside the table, below it at -1 or just past its three entries at 3, answer -1
    // just like the entry that holds -1.
    EXPECT_EQ(app->HCellToNCell(-1), -1);
    EXPECT_EQ(app->HCellToNCell(3), -1);
    EXPECT_EQ(app->globalValuesInit, (std::vector<int32_t>{7, -3}));
    EXPECT_EQ(app->globalStringsInit, (std::vector<std::u16string>{u"hello", u"w\u00f6rld"}));
    ASSERT_EQ(app->embeddedFiles.size(), 1u);
    EXPECT_EQ(app->embeddedFiles[0]->path, u"Data/Level1.txt");
    EXPECT_TRUE(app->bStatusBar);
    EXPECT_EQ(app->orientation, 4);
    EXPECT_EQ(app->actualOrientation, 2);  // a desktop has no device orientation
    EXPECT_TRUE(app->imageBankChunk.present());
    EXPECT_EQ(app->imageBankChunk.size, 4);
    // The chunk's offset leads into the application's own file data and points at the content,
    // past the chunk's header: the first byte there is the 1 of the bank {1, 2, 3, 4}.
    EXPECT_EQ(app->file->pData[app->imageBankChunk.offset], 1);
    EXPECT_FALSE(app->fontBankChunk.present());
    EXPECT_EQ(app->soundBankChunk.size, 2);

    // The lists checked so far are the initial values from the file. The live lives, scores and
    // globals are read only after this call has set them up from those.
    app->initGlobal();
    EXPECT_EQ(app->getLives()[0], 3);
    EXPECT_EQ(app->getScores()[3], 0);
    EXPECT_EQ(app->getGlobalValueAt(1)->getInt(), -3);
    EXPECT_EQ(app->getGlobalStringAt(1), u"w\u00f6rld");

    // An embedded file opened twice answers the same bytes.
    auto first = app->embeddedFiles[0]->open();
    auto second = app->embeddedFiles[0]->open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(first->bytes(), first->bytes() + first->length()), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(std::vector<uint8_t>(second->bytes(), second->bytes() + second->length()), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ApplicationChunks, ::testing::Values(false, true));

TEST(CRunAppLoad, HeaderChecks) {
    AppDescription d = plainApplication(1);
    auto good = writeApplication(d);
    // A wrong magic is refused with a log line. A known magic with a version on either side of
    // 0x0302 is refused silently, so logged tells the two refusals apart.
    struct Case {
        const char* magic;
        int version;
        bool logged;
    } cases[] = {{"PAMX", 0x0302, true}, {"XAME", 0x0302, true}, {"PAME", 0x0301, false}, {"PAMU", 0x0303, false}};
    for (const auto& c : cases) {
        DataWriter w;
        writeFileHeader(w, c.version, c.magic);
        std::vector<uint8_t> bytes = w.bytes;
        // The first 16 bytes of the good file are left out and the changed header stands in their
        // place, so nothing but the magic or the version can make the load fail.
        bytes.insert(bytes.end(), good.begin() + 16, good.end());
        LogCapture log;
        auto app = appOver(bytes);
        EXPECT_FALSE(app->load()) << c.magic;
        EXPECT_EQ(log.contains("Invalid GVD file format"), c.logged) << c.magic;
        EXPECT_EQ(app->frameMaxIndex, 0);
    }
    LogCapture log;
    // A path that cannot be read still yields an application object, and the failure shows only in
    // load, with the same message as a wrong magic.
    EXPECT_FALSE(CRunApp::initWithPath("/nonexistent/Application.gvd")->load());
    EXPECT_TRUE(log.contains("Invalid GVD file format"));
}

TEST(CRunAppLoad, DamagedFilesFail) {
    auto good = writeApplication(fullApplication(true));
    // Cut at every length: the load fails cleanly (or succeeds only on the whole file).
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        LogCapture log;
        auto app = appOver(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        // The cut stays below the full size, so each try lacks at least one byte at the end and
        // none of them may load.
        EXPECT_FALSE(app->load()) << cut;
    }
    // A global string count larger than the chunk holds.
    DataWriter w;
    writeFileHeader(w);
    writeAppHeader(w, AppHeaderFields{});
    // The chunk declares 6 bytes and the count takes 4 of them, which leaves 2 bytes for a million
    // strings. The load has to fail instead of reading on past the chunk.
    w.chunkHeader(0x2233, 6).i32(1000000).string(u"x");
    w.endList();
    LogCapture log;
    EXPECT_FALSE(appOver(w.bytes)->load());
    EXPECT_TRUE(log.contains("Invalid GVD file format"));
}

TEST(CRunAppLoad, FrameTableNeverOverflows) {
    // More frame chunks than the header counts, and a frame before the header.
    AppDescription d = plainApplication(4);
    // Four frames are written but the header announces two. The table keeps the announced size and
    // the two surplus frames are left out.
    d.header.nbFrames = 2;
    auto app = loadedApp(d);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->frameMaxIndex, 2);
    EXPECT_EQ(app->frameOffsets.size(), 2u);

    DataWriter w;
    writeFileHeader(w);
    // One frame comes before the application header and one after it. The load gets through both
    // and counts a single frame.
    writeFrame(w, FrameDescription{});
    writeAppHeader(w, AppHeaderFields{});
    writeFrame(w, FrameDescription{});
    w.endList();
    auto early = appOver(w.bytes);
    ASSERT_TRUE(early->load());
    EXPECT_EQ(early->frameMaxIndex, 1);

    AppHeaderFields huge;
    huge.nbFrames = 0x7FFFFFFF;
    DataWriter h;
    writeFileHeader(h);
    writeAppHeader(h, huge);
    h.endList();
    auto big = appOver(h.bytes);
    ASSERT_TRUE(big->load());
    // Sizing the table from the header alone would ask for over two billion entries. The bound
    // used here is the number of bytes in the file.
    EXPECT_LE(big->frameOffsets.size(), h.size());
}

TEST(CRunAppLoad, ViewModesAndZeroSizes) {
    // Mode 4 keeps the width and fits the height to the screen's shape: 480 * 320 / 568 is 270.4,
    // stored as 270. Modes 1 and 3 give 568 x 320 on this screen and mode 2 changes nothing. A
    // zero in the application's height or in either side of the screen leaves the size as written,
    // since the ratio could not be formed.
    struct Case {
        int mode, cx, cy;
        double sw, sh;
        int wantX, wantY;
    } cases[] = {
        {4, 480, 320, 568, 320, 480, 270}, {3, 480, 320, 568, 320, 568, 320}, {1, 480, 320, 568, 320, 568, 320},
        {3, 480, 0, 568, 320, 480, 0},     {4, 480, 320, 568, 0, 480, 320},   {4, 480, 320, 0, 320, 480, 320},
        {2, 480, 320, 568, 320, 480, 320},
    };
    for (const auto& c : cases) {
        AppDescription d = plainApplication(1);
        d.header.cxWin = c.cx;
        d.header.cyWin = c.cy;
        d.header2Options = 0;
        d.viewMode = c.mode;
        auto app = appOver(writeApplication(d));
        // The screen has to be known before load, because the window size is worked out there.
        // That is why this test cannot use loadedApp, which loads at once.
        app->setScreen(c.sw, c.sh);  // as the launch gives it
        ASSERT_TRUE(app->load());
        EXPECT_EQ(app->gaCxWin, c.wantX) << c.mode << " " << c.sh;
        EXPECT_EQ(app->gaCyWin, c.wantY) << c.mode << " " << c.sh;
    }
}

TEST(CRunAppLoad, OrientationOnADesktop) {
    // Codes 4 and 5 are resolved to the actual orientations 2 and 0, while 1 and 6 are passed on
    // unchanged. The interface orientation is 3 for code 4 and 1 for the others.
    for (auto [code, actual, interface] : {std::tuple{4, 2, 3}, {5, 0, 1}, {1, 1, 1}, {6, 6, 1}}) {
        AppDescription d = plainApplication(1);
        d.header2Options = 0;
        d.orientation = code;
        auto app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->actualOrientation, actual) << code;
        EXPECT_EQ(app->interfaceOrientation, interface) << code;
        EXPECT_FALSE(app->bStatusBar);
    }
}

TEST(CRunAppNativeViews, AViewLiesOverItsObjectThroughSubApplicationsAndScrollingAndPointsComeBack) {
    // The root scrolled to 30,5; a sub-application scrolled to 8,4 runs in a sub-application object
    // at 100,50 of the root's frame; the object stands at 20,10 of its application's frame, 40 x 30.
    CRunApp root;
    root.run = std::make_unique<CRun>(&root);
    root.run->rhWindowX = 30, root.run->rhWindowY = 5;
    auto sub = CRunApp::initAsSubApp(&root);
    sub->run = std::make_unique<CRun>(sub.get());
    sub->run->rhWindowX = 8, sub->run->rhWindowY = 4;
    CObject holder;
    holder.hoX = 100, holder.hoY = 50;
    // This link gives the sub-application its place: the position of the holder in the root's
    // frame is added to each view position, and then the root's scroll is taken off.
    sub->subApp = &holder;
    struct Case {
        CRunApp* app;
        double x, y;
    } cases[] = {{&root, 20 - 30, 10 - 5}, {sub.get(), 20 - 8 + 100 - 30, 10 - 4 + 50 - 5}};
    for (const Case& c : cases) {
        CObject object;
        object.hoX = 20, object.hoY = 10;
        object.hoImgWidth = 40, object.hoImgHeight = 30;
        CNativeView view;
        // For the root the view lands at 20 - 30 = -10 and 10 - 5 = 5. For the sub-application it
        // lands at 20 - 8 + 100 - 30 = 82 and 10 - 4 + 50 - 5 = 51. The size stays 40 x 30 in
        // both, as nothing is stretched here.
        c.app->positionUIElement(&view, &object);
        EXPECT_EQ(view.frame[0], c.x);
        EXPECT_EQ(view.frame[1], c.y);
        EXPECT_EQ(view.frame[2], 40);
        EXPECT_EQ(view.frame[3], 30);
        // A touch on the view's corner is the object's position in its own frame.
        UIPoint back = c.app->adjustPoint({view.frame[0], view.frame[1]});
        EXPECT_EQ(back.x, 20) << (c.app == &root ? "root" : "sub-application");
        EXPECT_EQ(back.y, 10) << (c.app == &root ? "root" : "sub-application");
    }
}

// A sub-application stretched into its object: its 320 x 240 frame fills a box of 160 x 480 at 100,50
// of the root's frame, so a view's place and size scale by 1/2 across and 2 down, and a point comes
// back through the inverse scale.
TEST(CRunAppNativeViews, PointsComeBackThroughAStretchedSubApplication) {
    CRunApp root;
    root.gaCxWin = 640, root.gaCyWin = 480;
    root.run = std::make_unique<CRun>(&root);
    root.run->rhWindowX = 30, root.run->rhWindowY = 5;
    auto sub = CRunApp::initAsSubApp(&root);
    sub->run = std::make_unique<CRun>(sub.get());
    sub->run->rhWindowX = 8, sub->run->rhWindowY = 4;
    sub->frame = std::make_unique<CRunFrame>(sub.get());
    sub->frame->leWidth = 320, sub->frame->leHeight = 240;
    // This option, the size of the sub-application's frame and the size of the holder are what the
    // test before did not set. Together they give the scale: 160 / 320 across and 480 / 240 down.
    sub->parentOptions = CGRB::OPT_PARENTSIZE;
    CObject holder;
    holder.hoX = 100, holder.hoY = 50;
    holder.hoImgWidth = 160, holder.hoImgHeight = 480;
    sub->subApp = &holder;
    CObject object;
    object.hoX = 20, object.hoY = 10;
    object.hoImgWidth = 40, object.hoImgHeight = 30;
    CNativeView view;
    sub->positionUIElement(&view, &object);
    // The sub-application's own scroll is taken off before scaling, while the holder's place and
    // the root's scroll are in root units and stay unscaled: 12 * 0.5 + 70 = 76 across and 6 * 2 +
    // 45 = 57 down.
    EXPECT_EQ(view.frame[0], (20 - 8) * 0.5 + 100 - 30);
    EXPECT_EQ(view.frame[1], (10 - 4) * 2.0 + 50 - 5);
    EXPECT_EQ(view.frame[2], 20);
    EXPECT_EQ(view.frame[3], 60);
    // The same steps run backwards: (76 + 30 - 100) / 0.5 + 8 = 20 and (57 + 5 - 50) / 2 + 4 = 10.
    UIPoint back = sub->adjustPoint({view.frame[0], view.frame[1]});
    EXPECT_EQ(back.x, 20);
    EXPECT_EQ(back.y, 10);
}

TEST(CRunAppGlobals, GrowingSharingAndRanges) {
    AppDescription d = plainApplication(1);
    d.globalValues = {1, 2};
    d.globalStrings = {u"a"};
    d.header.lives = 3;
    auto parent = loadedApp(d);
    ASSERT_NE(parent, nullptr);
    parent->initGlobal();
    // Even a read makes the list grow: index 5 in a list of two values gives 0 and leaves six
    // values behind.
    EXPECT_EQ(parent->getGlobalValueAt(5)->getInt(), 0);
    EXPECT_EQ(parent->getNGlobalValues(), 6);
    // Index 1000 is the last one the list grows to. Past it the caller still gets a usable
    // pointer, but to the scratch value tempGValue, and the list keeps its size.
    CValue* scratch = parent->getGlobalValueAt(1001);
    EXPECT_EQ(scratch, &parent->tempGValue);
    EXPECT_EQ(parent->getNGlobalValues(), 6);
    // A negative index is ignored. The count of 1001 checked next comes from the write to index
    // 1000 alone.
    parent->setGlobalValueAt(-1, CValue(9));
    parent->setGlobalValueAt(1000, CValue(2.5));
    EXPECT_EQ(parent->getNGlobalValues(), 1001);
    EXPECT_DOUBLE_EQ(parent->getGlobalValueAt(1000)->getDouble(), 2.5);
    EXPECT_EQ(parent->getGlobalStringAt(3), u"");
    EXPECT_EQ(parent->getNGlobalStrings(), 4);
    EXPECT_EQ(parent->getGlobalStringAt(1001), u"");
    parent->setGlobalStringAt(0, u"changed");

    auto child = CRunApp::initAsSubApp(parent.get());
    ASSERT_TRUE(child->load());
    // The width offered, 1000, leaves the child at 320, while the smaller height of 100 is taken
    // over.
    child->setParentView(nullptr, 0, 0x1 | 0x2, 1000, 100);
    EXPECT_EQ(child->gaCxWin, 320);
    EXPECT_EQ(child->gaCyWin, 100);
    child->initGlobal();
    // The child's own list stays empty, although the parent holds 1001 values by now. Its reads
    // and writes below go to the parent's globals and lives instead.
    EXPECT_EQ(child->getNGlobalValues(), 0);
    EXPECT_EQ(child->getGlobalStringAt(0), u"changed");
    child->setGlobalValueAt(0, CValue(42));
    EXPECT_EQ(parent->getGlobalValueAt(0)->getInt(), 42);
    child->getLives()[0] = 1;
    EXPECT_EQ(parent->lives[0], 1);
    child->getScores()[0] = 77;  // scores are its own
    EXPECT_EQ(parent->scores[0], 0);
}

TEST(CExtLoader, ListReading) {
    // Static, so that the maker's lambda can count its calls without capturing anything.
    static int created = 0;
    struct Fake {};
    CExtMaker maker{[]() -> CRunExtension* {
                        created++;
                        return nullptr;
                    },
                    []() -> int16_t { return 7; }};
    ScopedExtMaker array(u"jxarray", maker);
    ScopedExtMaker layer(u"Layer", CExtMaker{maker.create, []() -> int16_t { return 3; }});
    // A name of the table left without a class for the test.
    ScopedExtMaker unmade(u"iOSVideo", CExtMaker{});
    ASSERT_TRUE(array.lent() && layer.lent());
    // A maker can be set only under a name the table already has; for another name the answer
    // holds no value.
    EXPECT_FALSE(CExtLoad::setMaker(u"NotAnExtension", maker).has_value());

    for (bool unicode : {false, true}) {
        AppDescription d = plainApplication(1, unicode);
        d.extensionMaxHandles = 4;
        d.extensions = std::vector<ExtensionRecord>{
            {0, u"JXARRAY.ext", u"sub", std::nullopt, 3},
            {1, u"Layer", u"", -1, 5},  // negative size: its absolute value
            {2, u"Layer", u""},
            {2, u"Unknown", u""},  // the later record wins: no entry, count kept
            {4, u"jxarray", u""},  // handle equal to the table size
            {-1, u"jxarray", u""},
            {3, u"iOSVideo", u""},  // in the table, its class left out
        };
        // The size counts 16 bytes of fixed fields, both names with their terminators and the 5
        // extra bytes: 28 in the 8-bit file and 35 in the Unicode one. A wrong absolute value
        // would put the reader off for the records that follow.
        d.extensions->at(1).sizeField = -(2 + 2 + 12 + (unicode ? 12 : 6) + (unicode ? 2 : 1) + 5);
        auto app = loadedApp(d);
        ASSERT_NE(app, nullptr) << unicode;
        ASSERT_NE(app->extLoader, nullptr);
        const CExtLoader& list = *app->extLoader;
        EXPECT_EQ(list.extMaxHandles, 4);
        // Entries are asked for by object type, which is the handle plus 32. With four handles, 32
        // to 35 are in the table, and 31 and 36 test both of its edges.
        ASSERT_NE(list.getEntry(32), nullptr);
        // The entry keeps the record's spelling without its .ext ending, yet the maker lent as
        // jxarray was found, so the match ignores case.
        EXPECT_EQ(list.getEntry(32)->name, u"JXARRAY");
        EXPECT_EQ(list.getEntry(32)->subType, u"sub");
        EXPECT_EQ(list.getNumberOfConditions(32), 7);
        ASSERT_NE(list.getEntry(33), nullptr);
        EXPECT_EQ(list.getNumberOfConditions(33), 3);
        EXPECT_EQ(list.getEntry(34), nullptr);
        EXPECT_EQ(list.getNumberOfConditions(34), 0);  // no entry answers 0
        EXPECT_EQ(list.numOfConditions[2], 3);          // the count the unknown name left
        EXPECT_EQ(list.getEntry(35), nullptr);
        EXPECT_EQ(list.getEntry(31), nullptr);
        EXPECT_EQ(list.getEntry(36), nullptr);
        int before = created;
        // The maker returns null, so the counter is the only proof that it was called.
        list.loadRunObject(32);
        EXPECT_EQ(created, before + 1);
        EXPECT_EQ(list.loadRunObject(34), nullptr);
    }
}

TEST(CExtLoader, ARecordSmallerThanItsFieldsEndsTheList) {
    ScopedExtMaker array(u"jxarray", CExtMaker{[]() -> CRunExtension* { return nullptr; }, []() -> int16_t { return 1; }});
    ScopedExtMaker layer(u"Layer", CExtMaker{[]() -> CRunExtension* { return nullptr; }, []() -> int16_t { return 2; }});
    // The largest count: a record of size 0 was once read again up to it.
    for (int size : {0, 15, -15}) {
        SCOPED_TRACE(size);
        AppDescription d = plainApplication(1, false);
        d.extensionMaxHandles = 3;
        d.extensions = std::vector<ExtensionRecord>{{0, u"jxarray", u""}, {1, u"Layer", u"", size}, {2, u"Layer", u""}};
        // The count promises far more records than there are, so it cannot be what stops the
        // reading at record 1.
        d.extensionCount = 32767;
        LogCapture log;
        auto app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        ASSERT_NE(app->extLoader, nullptr);
        EXPECT_NE(app->extLoader->getEntry(32), nullptr);
        EXPECT_EQ(app->extLoader->getEntry(33), nullptr);
        // Record 2 is sound but comes after the damaged one. Without a usable size there is no
        // telling where it starts, so the list ends and keeps what was read before.
        EXPECT_EQ(app->extLoader->getEntry(34), nullptr);
        EXPECT_TRUE(log.contains("Damaged extension list: record 1 is smaller than its fields"));
    }
}

// The list is read within its chunk: a count larger than the records there, a record running past
// the chunk, and names running past their record each end it at what the chunk holds.
TEST(CExtLoader, TheListStaysInsideItsChunkAndItsRecords) {
    ScopedExtMaker array(u"jxarray", CExtMaker{[]() -> CRunExtension* { return nullptr; }, []() -> int16_t { return 1; }});
    ScopedExtMaker layer(u"Layer", CExtMaker{[]() -> CRunExtension* { return nullptr; }, []() -> int16_t { return 2; }});
    // Too high a count is no damage: the list ends quietly with the chunk. A size of 400 reaches
    // beyond the chunk. A size of 18 leaves 2 bytes after the fixed fields, too few for Layer, and
    // the 40 extra bytes keep that record inside the chunk so that only the check on the names can
    // catch it.
    struct Case {
        const char* what;
        std::vector<ExtensionRecord> records;
        int count;
        bool second;      // whether handle 1 has its entry
        const char* log;  // the damage said, or none
    } cases[] = {
        {"a count past the chunk's records", {{0, u"jxarray", u""}, {1, u"Layer", u""}}, 32767, true, nullptr},
        {"a record past the chunk", {{0, u"jxarray", u""}, {1, u"Layer", u"", 400}}, 2, false,
         "Damaged extension list: record 1 runs past its chunk"},
        {"names past their record", {{0, u"jxarray", u""}, {1, u"Layer", u"", 18, 40}, {2, u"Layer", u""}}, 3, false,
         "Damaged extension list: the names of record 1 run past it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppDescription d = plainApplication(1, false);
        d.extensionMaxHandles = 3;
        d.extensions = c.records;
        d.extensionCount = c.count;
        LogCapture log;
        auto app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        ASSERT_NE(app->extLoader, nullptr);
        ASSERT_NE(app->extLoader->getEntry(32), nullptr);
        EXPECT_EQ(app->extLoader->getEntry(32)->name, u"jxarray");
        EXPECT_EQ(app->extLoader->getEntry(33) != nullptr, c.second);
        // In the last case a good record for handle 2 follows the damaged one and must not be
        // read; the other two cases have no such record.
        EXPECT_EQ(app->extLoader->getEntry(34), nullptr);
        if (c.log != nullptr)
            EXPECT_TRUE(log.contains(c.log));
        else
            EXPECT_FALSE(log.contains("Damaged extension list"));
    }
}

}  // namespace
