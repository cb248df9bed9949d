// The text box with text files: its block in both encodings (and cut short), the number test and
// the numeric value, text files loaded and saved in a temporary Documents folder (UTF-8 round trip,
// Windows line ends, Windows-1252 bytes, missing, empty and unwritable files), the actions through
// the events (position less the window's, size, colours, locks), typing and the modified flag, the
// multi-line view's editing state, and the slide to the upper middle and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CFontInfo.h"
#include "ExtJxEditBlocks.h"
#include "StringUtilities.h"
#include "Extensions/Widgets/NativeControlFixture.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"
#include "Widgets/CRunjxedit.h"

namespace jxedittest {
namespace {

using nativetest::ACTIVE;
using nativetest::BOARD;
using platform::EditKey;

// The object type and the object info handle of the box. The record helpers below and the object
// list in describe() share them, so that the events find the box.
constexpr int JX_TYPE = 32, JX_OI = 40;

// Events of the box's own conditions and actions, and its expressions.
EventRecord jxAction(int n, std::vector<EventParam> params = {}) { return action(JX_TYPE, 80 + n, JX_OI, std::move(params)); }
// Conditions count downwards from -81 while actions and expressions count upwards from 80:
// condition 2 is written as -83, action 2 as 82.
EventRecord jxCondition(int n) { return condition(JX_TYPE, -(81 + n), JX_OI); }
// Hands back a writer that already holds the object's expression, ready to be used as the value of
// a board action.
ExpressionWriter jxExpr(int n) {
    ExpressionWriter e;
    e.object(JX_TYPE, 80 + n, JX_OI);
    return e;
}
// The conditions of events that run once, in the first tick of the frame (the board's value 9
// counts the ticks), or in the tick the value reaches n.
std::vector<EventRecord> at(int n = 0) { return nativetest::tested(nativetest::boardValueIs(9, n)); }

// The flags come first because they are what the tests vary. The default 100 x 24 is relied on
// elsewhere: the wrapped right edge and the middle position are worked out from it.
std::vector<uint8_t> jxBlock(int32_t flags, int16_t width = 100, int16_t height = 24, bool unicode = true) {
    gvdwriter::JxEditBlock b;
    b.width = width;
    b.height = height;
    b.flags = flags;
    return b.bytes(unicode);
}

// A temporary data folder (XDG_DATA_HOME) for the life of the game, which finds its Documents in it.
struct JxDataHome {
    std::filesystem::path path;
    // Empty when the variable was not set at all, which the destructor must tell apart from a
    // variable set to an empty string.
    std::optional<std::string> old;
    // Tests declare this before their JxGame, so the variable is in place when the application
    // looks for its folders, and the folder outlives the game.
    JxDataHome() {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/gvd-jxedit-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "/tmp/gvd-jxedit";
        // The value is copied into a string before setenv runs, since the pointer from getenv may
        // not survive a change of the environment.
        if (const char* o = std::getenv("XDG_DATA_HOME")) old = o;
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    // Puts the environment back first, so that later tests in the same process do not inherit a
    // folder that is gone.
    ~JxDataHome() {
        if (old)
            setenv("XDG_DATA_HOME", old->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The overload with an error code keeps a failed removal from throwing out of a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A copy would restore the variable and remove the folder a second time, while the first
    // object still uses it.
    JxDataHome(const JxDataHome&) = delete;
    JxDataHome& operator=(const JxDataHome&) = delete;
};

// One frame of 320 x 240 holding the board and one box at (x, y), the program playing.
struct JxGame {
    // Launches and plays one tick, so events made with at() have already run when the constructor
    // returns. A test that needs to change something before its events run must start them at
    // at(1) or later.
    JxGame(std::vector<uint8_t> block, EventProgramWriter program = nativetest::nativeProgram(), int32_t x = 20,
           int32_t y = 150, bool unicode = true, uint32_t oeFlags = 0)
        : l(describe(block, program, x, y, unicode, oeFlags)) {
        if (l.view != nullptr) l.tick();
    }
    // Static because it runs in the initialiser of l, before the members exist. The program is
    // taken by value, since the counting event is added to it here and the caller's writer should
    // stay as it was.
    static AppDescription describe(const std::vector<uint8_t>& block, EventProgramWriter program, int32_t x, int32_t y,
                                   bool unicode, uint32_t oeFlags = 0) {
        AppDescription d = plainApplication(2, unicode);
        d.frames[0].width = 320;
        d.frames[0].height = 240;
        d.frames[0].virtualRect = std::vector<int32_t>{0, 0, 320, 240};
        gvdwriter::ObjectDefinition board;
        board.oeFlags = 0x100;
        board.flags2 = 0x8;
        gvdwriter::ObjectDefinition def;
        def.oeFlags = oeFlags;
        def.flags2 = 0x8;
        // The bytes of the block go in unchanged, so a test can pass one that is cut short.
        def.extension = gvdwriter::extensionBlock(1, 0, 0, block);
        std::vector<gvdwriter::ObjectInfo> infos = {{BOARD, gvdwriter::objtype::active, 0, 0, 0, u"Board", board.bytes()},
                                                    {JX_OI, JX_TYPE, 0, 0, 0, u"jxedit", def.bytes()}};
        DataWriter w(unicode);
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, u"jxedit", u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        // Instance 1 is the board at the origin and instance 2 the box at the position the test
        // asked for.
        d.frames[0].levelObjects = {{1, BOARD, 0, 0, 0, 0, 0}, {2, JX_OI, x, y, 0, 0, 0}};
        // The counting event is added after the test's own events, so these see the count from
        // before the tick: 0 in the tick of the constructor, 1 in the next. Value 9 of the board
        // is therefore taken, and tests must leave it alone.
        program.event({nativetest::always()}, {nativetest::addValue(9, 1)});
        // Set before body() writes the events, so that they use the same encoding as the rest of
        // the application.
        program.unicode = unicode;
        d.frames[0].events = program.body();
        return d;
    }
    // Null when the object is absent, has no extension host, or its extension is of another class.
    // Tests assert on the result before using it, and one that expects a box so fails cleanly
    // instead of crashing.
    CRunjxedit* box() const {
        CObject* o = l.firstObject(JX_OI);
        auto* host = o != nullptr ? o->extensionHost() : nullptr;
        return host != nullptr ? dynamic_cast<CRunjxedit*>(host->ext.get()) : nullptr;
    }
    CObject* board() const { return l.firstObject(BOARD); }
    // INT32_MIN stands for a missing board or one without values, so that this case is not
    // mistaken for a value of 0.
    int32_t value(int n) const { return board() != nullptr && board()->rov ? board()->rov->getValue(n)->getInt() : INT32_MIN; }
    std::u16string string(int n) const { return board() != nullptr && board()->rov ? board()->rov->getString(n) : u"?"; }
    std::filesystem::path documents() const { return l.app->folders.documents; }
    // Queues the beginning and the end of one touch at the same point. Nothing is handled until
    // the next tick, so a tap has to be followed by ticks().
    void tap(double x, double y) {
        CTouch t;
        // A new identifier for every tap keeps two taps queued close together from being taken for
        // one touch.
        t.identifier = ++lastTouch;
        t.x = x;
        t.y = y;
        t.phase = platform::TouchPhase::Began;
        l.view->queueTouch(t);
        t.phase = platform::TouchPhase::Ended;
        l.view->queueTouch(t);
    }
    void ticks(int n) {
        for (int i = 0; i < n; i++) l.tick();
    }

    // Built from the description before the body of the constructor runs; box() and board() look
    // their objects up in it afresh on each call.
    Launched l;
    int64_t lastTouch = 0;
};

// Creates the folder first, as Documents need not exist yet. The stream is a temporary, closed at
// the end of its statement, so the bytes are on file when the function returns. Binary mode keeps
// line ends as given.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// A file that cannot be opened reads as an empty string, so comparing with expected text also
// fails when the file is missing.
std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a block with distinct values in its fields and reads them back from the running box, so a
// field read at a wrong offset in either encoding shows up as a wrong value.
TEST(JxEdit, TheBlockIsReadInBothEncodingsWithItsFontRecord) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "unicode" : "8-bit");
        gvdwriter::JxEditBlock b;
        b.width = 150;
        b.height = 28;
        b.face = u"Courier";
        b.fontHeight = 18;
        b.textColor = 0x405060;
        b.backColor = 0x102030;
        b.flags = 0x2000 | 0x80 | 0x40 | 0x100;
        const std::vector<uint8_t> bytes = b.bytes(unicode);
        // The sums come to 252 bytes in Unicode and 170 in 8-bit. Only the second and fifth parts
        // differ between the encodings: 92 against 50, and 80 against 40.
        EXPECT_EQ(bytes.size(), unicode ? 4u + 92 + 64 + 8 + 80 + 4 : 4u + 50 + 64 + 8 + 40 + 4);
        JxGame g(bytes, nativetest::nativeProgram(), 20, 150, unicode);
        CRunjxedit* box = g.box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->ho->hoImgWidth, 150);
        EXPECT_EQ(box->ho->hoImgHeight, 28);
        EXPECT_EQ(box->font->lfFaceName, u"Courier");
        EXPECT_EQ(box->textColor, 0x405060);
        EXPECT_EQ(box->backColor, 0x102030);
        // The four flags joined: 0x2000 + 0x100 + 0x80 + 0x40 = 0x21C0. The whole word is kept,
        // beside the control settings made from it.
        EXPECT_EQ(box->flags, 0x21C0);
        EXPECT_FALSE(box->multiline());
        EXPECT_EQ(box->control.border, CTextEditControl::BEZEL) << "the bezel wins over the line";
        EXPECT_TRUE(box->control.model.secure);
        EXPECT_TRUE(box->control.hidden);
        EXPECT_TRUE(box->text().empty());
        // The values of a slide at rest: no target has been set before the first edit.
        EXPECT_EQ(box->slide.gotoX, -1);
        EXPECT_EQ(box->slide.gotoSpeed, 50);
    }
}

// Each row starts its own game, since the flags are read when the box is created. The rows show
// 0x80 giving the line border, 0x20 the multi-line view, 0x04 its scrolling and 0x10 its read-only
// state.
TEST(JxEdit, TheFlagsShapeTheControlAndABlockCutShortReadsZeros) {
    struct Case {
        int32_t flags;
        bool multiline, editable, scrolling;
        int32_t border;
    } cases[] = {
        {0x00, false, true, false, CTextEditControl::NO_BORDER},
        {0x80, false, true, false, CTextEditControl::LINE},
        {0x20 | 0x04, true, true, true, CTextEditControl::NO_BORDER},
        {0x20 | 0x10, true, false, false, CTextEditControl::NO_BORDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        JxGame g(jxBlock(c.flags));
        CRunjxedit* box = g.box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->multiline(), c.multiline);
        EXPECT_EQ(box->control.model.multiline, c.multiline);
        EXPECT_EQ(box->control.editable, c.editable);
        EXPECT_EQ(box->control.scrolls, c.scrolling) << "the control scrolls, with its indicator";
        EXPECT_EQ(box->control.border, c.border);
        EXPECT_FALSE(box->control.hidden);
    }
    std::vector<uint8_t> cut = jxBlock(0x20 | 0x100, 90, 20);
    // Three bytes leave the whole width (90) and only the low byte of the height. The height must
    // then read as 0 and not as the 20 that the remaining byte would suggest, and the flags, 0x20
    // among them, are lost too.
    cut.resize(3);
    JxGame g(cut);
    CRunjxedit* box = g.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ho->hoImgWidth, 90);
    EXPECT_EQ(box->ho->hoImgHeight, 0);
    EXPECT_EQ(box->flags, 0);
    EXPECT_FALSE(box->multiline());
    // A font exists even when the block has no font record, so code that uses it need not test for
    // null.
    ASSERT_NE(box->font, nullptr);
}

// The number test skips leading spaces, takes one sign, skips spaces again and then wants a digit,
// as "- 7" shows. What follows the digit is not looked at, so "9x" passes, while a sign or spaces
// alone do not.
TEST(JxEdit, TheNumberTestAndTheNumericValue) {
    const struct {
        const char16_t* text;
        bool number;
    } tests[] = {
        {u"  42", true}, {u"-7", true},  {u"- 7", true}, {u"+a", false}, {u"   ", false},
        {u"", false},    {u"a1", false}, {u"+", false},  {u"9x", true},
    };
    for (const auto& t : tests) EXPECT_EQ(CRunjxedit::textIsNumber(t.text), t.number) << textToUtf8(t.text);

    JxGame g(jxBlock(0));
    CRunjxedit* box = g.box();
    ASSERT_NE(box, nullptr);
    // The text is put straight into the control's model, so no event or typing is involved.
    // Hexadecimal is understood: 0x1F is 31.
    box->control.model.setText(u"0x1F");
    CValue* v = box->expression(CRunjxedit::EXP_VALUE);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, CValue::TYPE_INT);
    EXPECT_EQ(v->getInt(), 31);
    box->control.model.setText(u"3.5");
    v = box->expression(CRunjxedit::EXP_VALUE);
    ASSERT_NE(v, nullptr);
    // The type is checked as well as the number: a fraction gives a double, while whole numbers
    // and text that is no number give an integer, 0 for the latter.
    EXPECT_EQ(v->type, CValue::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(v->getDouble(), 3.5);
    box->control.model.setText(u"none");
    v = box->expression(CRunjxedit::EXP_VALUE);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, CValue::TYPE_INT);
    EXPECT_EQ(v->getInt(), 0);
}

// The temporary home is set up before the game so that Documents lies inside it. One box then does
// all the loads and saves, which also lets the last line check that none of them set the modified
// flag.
TEST(JxEdit, TextFilesLoadAndSaveInDocuments) {
    JxDataHome home;
    JxGame g(jxBlock(0x20));
    CRunjxedit* box = g.box();
    ASSERT_NE(box, nullptr);
    const std::filesystem::path docs = g.documents();
    // rfind from position 0 tests for a prefix. It is an ASSERT so that the test stops before
    // writing files into a Documents folder outside the temporary one.
    ASSERT_EQ(docs.string().rfind(home.path.string(), 0), 0u) << docs;

    // Saved as UTF-8 without a byte-order mark, loaded back the same.
    box->control.model.setText(u"caf\u00e9\nsecond line \U0001F600");
    ASSERT_TRUE(box->saveTextFile(u"note.txt"));
    // The accented letter takes two bytes and the character beyond the 16-bit range four, although
    // the latter is two units in the box's text.
    EXPECT_EQ(readBytes(docs / "note.txt"), "caf\xc3\xa9\nsecond line \xf0\x9f\x98\x80");
    // Replaced before loading, so that a load that did nothing could not pass.
    box->control.model.setText(u"other");
    ASSERT_TRUE(box->loadTextFile(u"note.txt"));
    EXPECT_EQ(box->text(), u"caf\u00e9\nsecond line \U0001F600");

    // The UTF-16 rows give their length because their zero bytes would end a plain literal: a mark
    // of 2 bytes and five units of 2 make 12. The literals are split so that a digit after an
    // escape is not read as part of it. In the Windows-1252 row, 0xEF followed by "v" is not valid
    // UTF-8.
    const struct {
        const char* name;
        std::string bytes;
        const char16_t* text;
    } files[] = {
        {"crlf.txt", "one\r\ntwo\r\n", u"one\ntwo\n"},
        {"cp1252.txt", "na\xefve \x80 \x93q\x94", u"na\u00efve \u20ac \u201cq\u201d"},
        // A byte-order mark names the encoding and is not part of the text.
        {"marked.txt", "\xEF\xBB\xBF" "42\r\n\xC3\xA9", u"42\n\u00e9"},
        {"unicode.txt", std::string("\xFF\xFE" "4\0" "2\0\r\0\n\0\xE9\0", 12), u"42\n\u00e9"},
        {"unicode-be.txt", std::string("\xFE\xFF\0" "4\0" "2\0\r\0\n\0\xE9", 12), u"42\n\u00e9"},
        {"mark-only.txt", "\xEF\xBB\xBF", u""},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        writeBytes(docs / f.name, f.bytes);
        box->control.model.setText(u"before");
        // The names are plain ASCII, so widening them character by character gives the right
        // UTF-16 name. The row with only a mark must also answer true: it loads an empty text,
        // whereas a file of no bytes is refused further down.
        EXPECT_TRUE(box->loadTextFile(std::u16string(f.name, f.name + std::char_traits<char>::length(f.name))));
        EXPECT_EQ(box->text(), f.text);
    }
    // Saved back without the mark, as UTF-8.
    ASSERT_TRUE(box->loadTextFile(u"unicode.txt"));
    ASSERT_TRUE(box->saveTextFile(u"unicode.txt"));
    EXPECT_EQ(readBytes(docs / "unicode.txt"), "42\n\xc3\xa9");
    // A missing or empty file changes nothing.
    writeBytes(docs / "empty.txt", "");
    box->control.model.setText(u"kept");
    {
        // The capture is confined to this block, so the message it finds belongs to the missing
        // file.
        LogCapture log;
        EXPECT_FALSE(box->loadTextFile(u"missing.txt"));
        EXPECT_TRUE(log.contains("Could not open the file")) << "the lookup says why";
    }
    EXPECT_FALSE(box->loadTextFile(u"empty.txt"));
    EXPECT_EQ(box->text(), u"kept");
    EXPECT_FALSE(box->bModified) << "a load does not mark the box modified";
}

// Makes Documents unwritable, tries to save over an existing file in a child process, then checks
// from the parent that the old bytes are still there.
TEST(JxEdit, AFailedSaveIsLoggedAndLeavesTheOldFileWhole) {
    JxDataHome home;
    JxGame g(jxBlock(0));
    CRunjxedit* box = g.box();
    ASSERT_NE(box, nullptr);
    const std::filesystem::path docs = g.documents();
    writeBytes(docs / "kept.txt", "the old text");
    box->control.model.setText(u"new text");
    // Documents cannot be written: only a user without the right to write there cannot, so as
    // root the child takes another user.
    using std::filesystem::perms;
    // The temporary folder was made for its owner alone, so the other user could not even reach
    // Documents through it. It is opened up first, and then the folders in between.
    std::filesystem::permissions(home.path, perms::all);
    // Walks upwards from the parent of Documents until it meets the temporary folder. The second
    // condition ends the loop at the root should that folder never be met.
    for (std::filesystem::path p = docs.parent_path(); p != home.path && p.has_relative_path(); p = p.parent_path())
        std::filesystem::permissions(p, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                            perms::others_exec);
    // Reading and entering stay allowed, and writing is taken from everyone including the owner,
    // so the test works the same way for an ordinary user.
    std::filesystem::permissions(docs, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec);
    // A separate process, because giving up root cannot be taken back and the rest of the run
    // still needs its rights.
    const int status = runInChild([&] {
        // The group is changed first: once the user is no longer root, setgid would be refused.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
        // Confirms that the folder really refuses writing. Without this, a successful save would
        // be blamed on the box.
        if (access(docs.c_str(), W_OK) == 0) return 3;
        LogCapture log;
        if (box->saveTextFile(u"kept.txt")) return 4;
        return log.contains("Text file write error: ") ? 0 : 5;
    });
    // Writing is allowed again before the next save, so that only the path can be the reason for
    // its refusal, and so that the folder can be removed at the end.
    std::filesystem::permissions(docs, perms::owner_all);
    EXPECT_EQ(status, 0) << "2: no other user, 3: still writable, 4: answered saved, 5: nothing logged";
    EXPECT_FALSE(box->saveTextFile(u"../outside.txt")) << "no path outside Documents";
    EXPECT_FALSE(std::filesystem::exists(docs.parent_path() / "outside.txt"));
    EXPECT_EQ(readBytes(docs / "kept.txt"), "the old text");
    // Nothing is left beside the old file either.
    std::vector<std::string> names;
    // The whole listing is compared, so a temporary file left by the failed save would show up
    // under whatever name it had.
    for (const auto& e : std::filesystem::directory_iterator(docs)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"kept.txt"}));
    // The failed saves leave the text in the box, so nothing the player wrote is lost.
    EXPECT_EQ(box->text(), u"new text");
}

// The box is single-line on purpose: cleaning its text to one line would change the file on the
// next save. The text goes from file to box and into a second file, and the bytes of both must
// agree.
TEST(JxEdit, TabsAndLineBreaksOfALoadedOrSetTextAreKeptByASingleLineBox) {
    JxDataHome home;
    JxGame g(jxBlock(0));
    CRunjxedit* box = g.box();
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->multiline());
    const std::filesystem::path docs = g.documents();
    writeBytes(docs / "lines.txt", "one\ttwo\nthree");
    ASSERT_TRUE(box->loadTextFile(u"lines.txt"));
    EXPECT_EQ(box->text(), u"one\ttwo\nthree");
    ASSERT_TRUE(box->saveTextFile(u"again.txt"));
    EXPECT_EQ(readBytes(docs / "again.txt"), "one\ttwo\nthree") << "saved as it was loaded";
    // Set by an action: a tab and a control character stay.
    box->control.model.setText(u"a\tb\x01");
    CValue* v = box->expression(CRunjxedit::EXP_TEXT);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getString(), u"a\tb\x01");
}

// The lock is applied in the middle of an edit, by setting the control's own fields, so the
// control has to look at them for each input and not only when the edit begins.
TEST(JxEdit, ABoxDisabledOrMadeReadOnlyWhileEditedTakesNoMoreText) {
    const struct {
        const char* what;
        int32_t flags;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*lock)(CTextEditControl&);
    } cases[] = {
        {"a field disabled", 0, [](CTextEditControl& c) { c.enabled = false; }},
        {"a view made read-only", CRunjxedit::FLAG_MULTILINE, [](CTextEditControl& c) { c.editable = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JxGame g(jxBlock(c.flags));
        CRunjxedit* box = g.box();
        ASSERT_NE(box, nullptr);
        // The point lies 10 in from the corner of the 100 x 24 box at (20, 150), so the tap begins
        // an edit.
        g.tap(30, 160);
        g.l.view->queueText(u"ab");
        g.ticks(2);
        ASSERT_EQ(box->text(), u"ab");
        c.lock(box->control);
        g.l.view->queueText(u"cd");
        // If both inputs got through, the text would be "abc"; typing alone would give "abcd" and
        // the key alone "a". The three outcomes all differ from the expected "ab".
        g.l.view->queueKey(EditKey::Backspace);
        g.ticks(1);
        EXPECT_EQ(box->text(), u"ab") << "neither typing nor the edit keys change it";
        g.l.view->queueKey(EditKey::Escape);
        g.ticks(1);
        EXPECT_FALSE(box->control.editing()) << "escape still ends the edit";
    }
}

// The whole program runs in the single tick of the constructor. The first event acts on the box,
// and the events after it read the outcome in that same tick, so their order in the program
// matters.
TEST(JxEdit, TheActionsThroughTheEvents) {
    JxDataHome home;
    EventProgramWriter w = nativetest::nativeProgram();
    // The text is set before it is saved, so the file must hold the new text. Its leading spaces
    // must survive both steps.
    w.event(at(), {jxAction(CRunjxedit::ACT_SETTEXT, {nativetest::text(u"  42")}),
                       jxAction(CRunjxedit::ACT_SAVE, {nativetest::text(u"saved.txt")}),
                       jxAction(CRunjxedit::ACT_SIZE, {nativetest::expr(120)}),
                       jxAction(CRunjxedit::ACT_X, {nativetest::expr(70)}),
                       jxAction(CRunjxedit::ACT_Y, {nativetest::expr(90)}),
                       jxAction(CRunjxedit::ACT_TEXTCOLOR, {eventparam::colour(0x0000FF)}),
                       jxAction(CRunjxedit::ACT_BACKCOLOR, {eventparam::colour(0xFF0000)}),
                       jxAction(CRunjxedit::ACT_DISABLE), jxAction(CRunjxedit::ACT_HIDE),
                       jxAction(CRunjxedit::ACT_READONLY_ON), jxAction(CRunjxedit::ACT_SET_MODIFIED)});
    // The conditions as digits of value 1: 1 visible, 2 enabled, 3 modified, 4 a number.
    w.event({nativetest::always(), jxCondition(CRunjxedit::CND_VISIBLE)}, {nativetest::appendDigit(1, 1)});
    w.event({nativetest::always(), jxCondition(CRunjxedit::CND_ENABLED)}, {nativetest::appendDigit(1, 2)});
    w.event({nativetest::always(), jxCondition(CRunjxedit::CND_MODIFIED)}, {nativetest::appendDigit(1, 3)});
    w.event({nativetest::always(), jxCondition(CRunjxedit::CND_NUMBER)}, {nativetest::appendDigit(1, 4)});
    w.event({nativetest::always(), jxCondition(CRunjxedit::CND_EDITING)}, {nativetest::appendDigit(1, 5)});
    // This condition must come out false: the digit 6 may not appear in value 1. Expression 1
    // below is the matching case and gives 0.
    w.event({nativetest::always(), jxCondition(2)}, {nativetest::appendDigit(1, 6)});
    // Copies the expressions onto the board, where the test can read them after the tick.
    w.event({nativetest::always()}, {nativetest::setString(0, jxExpr(CRunjxedit::EXP_TEXT)),
                                     nativetest::setValue(2, jxExpr(CRunjxedit::EXP_WIDTH)),
                                     nativetest::setValue(3, jxExpr(CRunjxedit::EXP_X)),
                                     nativetest::setValue(4, jxExpr(CRunjxedit::EXP_TEXTCOLOR)),
                                     nativetest::setValue(5, jxExpr(CRunjxedit::EXP_ONE)),
                                     nativetest::setValue(6, jxExpr(1))});
    JxGame g(jxBlock(0), w);
    CRunjxedit* box = g.box();
    ASSERT_NE(box, nullptr);
    // The digits are appended in event order: 0 becomes 3, then 34. A digit 1, 2, 5 or 6 would
    // mean that hiding, disabling, not editing or condition 2 went wrong. A second tick would
    // append again, so none is played.
    EXPECT_EQ(g.value(1), 34) << "hidden, disabled: modified and a number";
    EXPECT_EQ(g.string(0), u"  42");
    EXPECT_EQ(readBytes(g.documents() / "saved.txt"), "  42");
    EXPECT_EQ(g.value(2), 120);
    // The size action has one number for both sides, so the height changes from 24 to 120 as well.
    EXPECT_EQ(box->ho->hoImgHeight, 120) << "a 120 x 120 box";
    EXPECT_EQ(g.value(3), 70);
    EXPECT_EQ(box->ho->hoY, 90);
    EXPECT_EQ(g.value(4), 0xFF0000) << "0x00RRGGBB from the stored 0x00BBGGRR";
    // The background action was given 0xFF0000, so the exchange of red and blue is seen in the
    // other direction here.
    EXPECT_EQ(box->backColor, 0x0000FF);
    EXPECT_EQ(box->control.textColour, 0xFF0000u);
    EXPECT_TRUE(box->control.editable) << "read-only applies to a multi-line box only";
    EXPECT_EQ(g.value(5), 1);
    EXPECT_EQ(g.value(6), 0);
}

// The window's position is set by hand before a tick, and the tick's events then place the box.
// The expected place is the action's number less the window's.
TEST(JxEdit, PositionXAndYLeaveOutTheWindowsPosition) {
    EventProgramWriter w = nativetest::nativeProgram();
    // The first count used is 1, because the constructor has already played the tick with count 0
    // while the window's position could not yet be set.
    w.event(at(1),
            {jxAction(CRunjxedit::ACT_X, {nativetest::expr(70)}), jxAction(CRunjxedit::ACT_Y, {nativetest::expr(90)})});
    EventPosition p;
    p.x = 100;
    p.y = 60;
    w.event(at(2), {jxAction(CRunjxedit::ACT_POSITION, {eventparam::position(p)})});
    w.event(at(3), {jxAction(CRunjxedit::ACT_X, {nativetest::expr(INT32_MAX)})});
    // With a sprite part, whose rectangle follows the position.
    JxGame g(jxBlock(0), w, 20, 150, true, gvdwriter::oeflags::sprites);
    CRunjxedit* box = g.box();
    ASSERT_NE(box, nullptr);
    box->rh->rhWindowX = 30;
    box->rh->rhWindowY = 10;
    g.ticks(1);
    EXPECT_EQ(box->ho->hoX, 40) << "70 - 30";
    EXPECT_EQ(box->ho->hoY, 80) << "90 - 10";
    // Set again before the tick, so that the result does not depend on what the previous tick left
    // there.
    box->rh->rhWindowX = 30;
    box->rh->rhWindowY = 10;
    g.ticks(1);
    EXPECT_EQ(box->ho->hoX, 70) << "100 - 30";
    EXPECT_EQ(box->ho->hoY, 50) << "60 - 10";
    // Far out, wrapped as positions are, the rectangle with it.
    box->rh->rhWindowX = 0;
    g.ticks(1);
    EXPECT_EQ(box->ho->hoX, INT32_MAX);
    EXPECT_EQ(box->ho->hoRect.left, INT32_MAX);
    // The right edge is the left one plus the width of 100. INT32_MAX + 1 wraps to INT32_MIN, and
    // the other 99 are added to that.
    EXPECT_EQ(box->ho->hoRect.right, INT32_MIN + 99);
}

// Goes through two edits in both kinds of box, the first without a keystroke. The modified flag
// follows the end of an edit and not a change of the text.
TEST(JxEdit, EndingAnEditMarksTheBoxModifiedAndOnlyTheViewReportsEditing) {
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "view" : "field");
        JxGame g(jxBlock(multi ? 0x20 : 0), nativetest::nativeProgram(), 20, 150);
        CRunjxedit* box = g.box();
        ASSERT_NE(box, nullptr);
        // Begun and ended without typing.
        g.tap(30, 160);
        g.ticks(1);
        ASSERT_TRUE(box->control.editing());
        EXPECT_EQ(box->condition(CRunjxedit::CND_EDITING, nullptr), multi);
        // Still false while the edit is open; it changes to true only after the escape below.
        EXPECT_FALSE(box->condition(CRunjxedit::CND_MODIFIED, nullptr));
        g.l.view->queueKey(EditKey::Escape);
        g.ticks(1);
        EXPECT_FALSE(box->control.editing());
        EXPECT_TRUE(box->condition(CRunjxedit::CND_MODIFIED, nullptr));
        EXPECT_FALSE(box->condition(CRunjxedit::CND_EDITING, nullptr));
        // Cleared by hand, so that the flag seen at the end comes from the second edit.
        box->bModified = false;
        // Ending an edit sends the box back to its place. The ticks give it time to arrive, since
        // the next tap aims at that place again.
        g.ticks(60);
        // Typed into; the view's editing ends with a tap on the game, the field's with return.
        g.tap(30, 160);
        g.ticks(1);
        g.l.view->queueText(u"typed");
        if (!multi) g.l.view->queueKey(EditKey::Enter);
        g.ticks(1);
        EXPECT_EQ(box->text(), u"typed");
        if (multi) {
            EXPECT_TRUE(box->bEditing);
            // Far to the right of and above the box, which has only just begun to slide, so the
            // tap falls outside it.
            g.tap(300, 10);
            g.ticks(1);
        }
        EXPECT_FALSE(box->control.editing());
        EXPECT_FALSE(box->bEditing);
        EXPECT_TRUE(box->bModified);
    }
}

// Follows one box through an edit, half of the way back, a second edit and the full return. Its
// first place, (20, 150), has to be remembered across the interruption.
TEST(JxEdit, TheBoxSlidesToTheUpperMiddleAndBackAndABeginningOnTheWayBackKeepsItsPlace) {
    JxGame g(jxBlock(0, 100, 24));
    CRunjxedit* box = g.box();
    ASSERT_NE(box, nullptr);
    g.tap(30, 160);
    g.ticks(1);
    ASSERT_TRUE(box->slide.running);
    // 320 x 240 window, 100 x 24 box: (110, 48), landed on after about 51 ticks.
    g.ticks(48);
    // The tick after the tap and these 48 make 49, just short of the landing; two more bring it
    // there. The checks on both sides pin the speed closely. The x of 110 is (320 - 100) / 2.
    EXPECT_TRUE(box->slide.running);
    EXPECT_LT(box->ho->hoX, 110);
    g.ticks(2);
    EXPECT_FALSE(box->slide.running);
    EXPECT_EQ(box->ho->hoX, 110);
    EXPECT_EQ(box->ho->hoY, 48);
    EXPECT_EQ(box->control.frame[0], 110) << "the control follows";
    g.l.view->queueKey(EditKey::Enter);
    g.ticks(20);
    // Twenty ticks into the return the box must be strictly between its first place and the
    // middle, otherwise the next tap would not interrupt a slide.
    const int32_t midX = box->ho->hoX;
    ASSERT_LT(midX, 110);
    ASSERT_GT(midX, 20);
    // Editing begins again half-way back: the box still returns to where it first stood.
    g.tap(box->control.frame[0] + 5, box->control.frame[1] + 5);
    g.ticks(60);
    EXPECT_EQ(box->ho->hoX, 110);
    g.l.view->queueKey(EditKey::Escape);
    g.ticks(60);
    // Were the start of the second edit stored as the place to return to, the box would stop at
    // midX here instead of 20.
    EXPECT_EQ(box->ho->hoX, 20);
    EXPECT_EQ(box->ho->hoY, 150);
}

}  // namespace
}  // namespace jxedittest
