// INI files over one fixture file in a temporary Documents folder: reading values, storing and
// deleting them, switching files, and writing them back whole.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "ByteBuffer.h"
#include "CIni.h"
#include "CRunApp.h"
#include "Player/PlayerSupport.h"
#include "StringUtilities.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"

namespace {

// Every edge case of the format in one file: a key before the first header, spaces inside the
// brackets and around keys and values, "=" in a value, empty values, a tab before a value, a line
// starting with "[" and no "]", a line without "=" and a last section ending in an empty line.
const char* const kFixture =
    "top=never\r\n"
    "[ Scores ]\r\n"
    "  Name   =   Bob   \r\n"
    "a=b=x\r\n"
    "empty=\r\n"
    "blank=    \r\n"
    "tab=\tx\r\n"
    "[broken=1\r\n"
    "just text\r\n"
    "[Second]\r\n"
    "k=v\r\n";

class Ini : public ::testing::Test {
protected:
    void SetUp() override {
        app.folders.documents = tmp.file("docs");
        app.folders.caches = tmp.file("caches");
        std::filesystem::create_directories(app.folders.documents);
        writeDoc("fixture.ini", kFixture);
    }
    void writeDoc(const std::string& name, const std::string& text) {
        std::ofstream(tmp.file("docs/" + name), std::ios::binary) << text;
    }
    std::string readDoc(const std::string& name) { return readText(tmp.file("docs/" + name)); }
    std::string get(CIni& ini, const char16_t* section, const char16_t* key, const char16_t* file = u"fixture.ini") {
        return textToUtf8(ini.getPrivateProfileString(section, key, u"dflt", file));
    }

    TempFolder tmp;
    CRunApp app;
};

TEST_F(Ini, ValuesAreFoundInTheirSectionWithoutCase) {
    CIni ini(&app);
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char* value;
    };
    const Case cases[] = {
        {u"scores", u"name", "Bob"},     // spaces inside the brackets and around key and value
        {u"SCORES", u"a", "b=x"},        // the first "=" splits
        {u"Scores", u"empty", "dflt"},   // nothing after "="
        {u"Scores", u"blank", "dflt"},   // only spaces after "="
        {u"Scores", u"tab", "\tx"},      // only spaces are trimmed from values
        {u"Scores", u"top", "dflt"},     // a key line before the first header is never found
        {u"", u"top", "dflt"},
        {u"Scores", u"[broken", "dflt"}, // a line starting with "[" is no key line
        {u"broken", u"x", "dflt"},       // nor a header without "]"
        {u"Scores", u"k", "dflt"},       // a key of the next section
        {u"second", u"K", "v"},
        {u"Third", u"k", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(ini, c.section, c.key), c.value) << textToUtf8(c.section) << "/" << textToUtf8(c.key);
    EXPECT_EQ(ini.findSection(u"second"), 9);
    EXPECT_EQ(ini.findKey(2, u"A"), 3);
    EXPECT_EQ(ini.findKey(10, u"a"), -1);

    // Names beyond ASCII match by their full case folding, even a name of plain ASCII.
    writeDoc("wide names.ini", "[\xC3\x84rger]\nStra\xC3\x9F" "e=1\n\xE2\x84\xAA=2\n[Plain]\nKey=3\n");
    const Case wide[] = {
        {u"\u00e4RGER", u"STRASSE", "1"},  // sharp s folds to "ss"
        {u"\u00c4rger", u"k", "2"},        // the Kelvin sign folds to "k"
        {u"Arger", u"k", "dflt"},
        {u"PLAIN", u"kEY", "3"},
        {u"Plain", u"Ke", "dflt"},
        {u"Plain", u"Keys", "dflt"},
    };
    for (const Case& c : wide)
        EXPECT_EQ(get(ini, c.section, c.key, u"wide names.ini"), c.value) << textToUtf8(c.section) << "/" << textToUtf8(c.key);
}

TEST_F(Ini, StoringInsertsAtTheEndOfItsSectionAndDeletingRemovesLinesOrGroups) {
    CIni ini(&app);
    ini.writePrivateProfileString(u"Scores", u"new", u"1", u"fixture.ini");
    EXPECT_EQ(ini.findKey(2, u"new"), 9) << "just before the second header";
    EXPECT_EQ(textToUtf8(ini.strings().get(10)), "[Second]");
    ini.writePrivateProfileString(u"SCORES", u"NAME", u"Ann", u"fixture.ini");
    EXPECT_EQ(textToUtf8(ini.strings().get(2)), "NAME=Ann") << "replaced in place, no spaces added";
    ini.writePrivateProfileString(u"Second", u"z", u"2", u"fixture.ini");
    EXPECT_EQ(textToUtf8(ini.strings().get(ini.strings().size() - 1)), "z=2") << "after the empty last line";
    EXPECT_TRUE(ini.strings().get(ini.strings().size() - 2).empty());
    ini.writePrivateProfileString(u"Other", u"q", u"3", u"fixture.ini");
    EXPECT_TRUE(textToUtf8(ini.description()).ends_with("\n[Other]\nq=3\n")) << textToUtf8(ini.description());

    ini.deleteItem(u"scores", u"a", u"fixture.ini");
    EXPECT_EQ(get(ini, u"Scores", u"a"), "dflt");
    ini.deleteItem(u"scores", u"missing", u"fixture.ini");
    int32_t before = ini.strings().size();
    ini.deleteGroup(u"other", u"fixture.ini");
    EXPECT_EQ(ini.strings().size(), before - 2) << "the last group goes to the end of the file";
    ini.deleteGroup(u"scores", u"fixture.ini");
    EXPECT_EQ(textToUtf8(ini.strings().get(0)), "top=never");
    EXPECT_EQ(textToUtf8(ini.strings().get(1)), "[Second]");
}

TEST_F(Ini, FilesAreWrittenWithLineFeedsAndReadBackAsTheyWereStored) {
    {
        CIni ini(&app);
        EXPECT_EQ(get(ini, u"Second", u"k"), "v");
        ini.saveIni();
        EXPECT_EQ(readDoc("fixture.ini"), kFixture) << "a file only read is not written again";
        ini.writePrivateProfileString(u"Second", u"k", u"w", u"fixture.ini");
        ini.saveIni();
    }
    std::string written = readDoc("fixture.ini");
    EXPECT_EQ(written.find('\r'), std::string::npos);
    std::string expected = kFixture;
    std::erase(expected, '\r');
    expected.replace(expected.find("k=v"), 3, "k=w");
    EXPECT_EQ(written, expected) << "CR LF comes back as LF, a final empty line kept";

    CIni writer(&app);
    writer.writePrivateProfileString(u"Game", u"Player", u"Zoë ✓", u"save/new.ini");
    writer.writePrivateProfileString(u"Game", u"Level", u"12", u"save/new.ini");
    EXPECT_FALSE(std::filesystem::exists(tmp.file("docs/save/new.ini"))) << "not written before saveIni";
    writer.saveIni();
    EXPECT_EQ(readDoc("save/new.ini"), "[Game]\nPlayer=Zoë ✓\nLevel=12");
    CIni reader(&app);
    EXPECT_EQ(get(reader, u"game", u"player", u"save/new.ini"), "Zoë ✓");
    EXPECT_EQ(get(reader, u"game", u"level", u"SAVE/NEW.INI"), "12");
}

TEST_F(Ini, NamingAnotherFileWritesTheCurrentOneAndTheSameNameInAnotherCaseKeepsIt) {
    CIni ini(&app);
    ini.writePrivateProfileString(u"S", u"k", u"1", u"fixture.ini");
    // The same file in another case: not read again, the change stays and nothing is written.
    EXPECT_EQ(get(ini, u"S", u"k", u"FIXTURE.INI"), "1");
    EXPECT_EQ(readDoc("fixture.ini"), kFixture);
    // Another file: the current one is written first.
    ini.writePrivateProfileString(u"T", u"k", u"2", u"other.ini");
    EXPECT_NE(readDoc("fixture.ini").find("[S]\nk=1"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("docs/other.ini")));
    EXPECT_EQ(get(ini, u"S", u"k"), "1");
    EXPECT_EQ(readDoc("other.ini"), "[T]\nk=2");
}

TEST_F(Ini, EveryLineEndSplitsLines) {
    struct Case {
        const char* name;
        std::u16string end;
    };
    const Case cases[] = {{"LF", u"\n"},       {"VT", u"\v"},           {"FF", u"\f"},           {"NEL", u"\u0085"},
                          {"LS", u"\u2028"}, {"PS", u"\u2029"},       {"CR LF", u"\r\n"}};
    for (const Case& c : cases) {
        CIniLines lines;
        lines.assignSplitting(u"[A]" + c.end + u"k=1" + c.end);
        ASSERT_EQ(lines.size(), 3) << c.name;
        EXPECT_EQ(lines.get(0), u"[A]") << c.name;
        EXPECT_EQ(lines.get(1), u"k=1") << c.name;
        EXPECT_TRUE(lines.get(2).empty()) << c.name;
        if (c.end.find_first_not_of(u"\n\v\f\r") != std::u16string::npos) continue;
        // The same bytes read from a file of plain ASCII.
        writeDoc("ends.ini", "[A]" + textToUtf8(c.end) + "k=1" + textToUtf8(c.end));
        CIni ini(&app);
        ini.loadIni(u"ends.ini");
        ASSERT_EQ(ini.strings().size(), 3) << c.name;
        EXPECT_EQ(ini.strings().get(0), u"[A]") << c.name;
        EXPECT_EQ(ini.strings().get(1), u"k=1") << c.name;
        EXPECT_TRUE(ini.strings().get(2).empty()) << c.name;
    }
    CIniLines lines;
    lines.assignSplitting(u"a\rb");
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.get(0), u"ab") << "a lone carriage return is dropped";
}

// Every change leaves each line as it was stored, even a line stored from another line of the same
// list; a change is pending until the lines are written, and storing a line's own text is none.
TEST(IniLines, EveryLineReadsAsStoredThroughManyChanges) {
    CIniLines lines;
    lines.assignSplitting(u"[A]\nk=1\n\nz");
    EXPECT_FALSE(lines.pending());
    lines.set(1, u"k=1");
    EXPECT_FALSE(lines.pending()) << "the same text again";
    lines.removeRange(2, 2);
    EXPECT_FALSE(lines.pending()) << "nothing removed";
    lines.set(1, u"k=2");
    EXPECT_TRUE(lines.pending());
    lines.written();
    lines.set(1, u"k=1");
    std::vector<std::u16string> model = {u"[A]", u"k=1", u"", u"z"};
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 20000; step++) {
        const auto n = static_cast<uint32_t>(model.size());
        std::u16string text = u"line " + std::u16string(next(40), u'x') + static_cast<char16_t>(u'a' + step % 26);
        // Now and then a character beyond ASCII somewhere in it: such lines are written as UTF-8.
        const char16_t wide[] = {u'\u00e9', u'\u0100', u'\u8000', u'\u0080'};
        if (next(4) == 0) text[next(static_cast<uint32_t>(text.size()))] = wide[next(4)];
        switch (next(5)) {
            case 0:
            case 1:
                if (n > 0) {
                    uint32_t i = next(n);
                    lines.set(static_cast<int32_t>(i), text);
                    model[i] = text;
                }
                break;
            case 2: {
                uint32_t i = next(n + 1);
                lines.addIndex(static_cast<int32_t>(i), text);
                model.insert(model.begin() + i, text);
                break;
            }
            case 3:
                if (n > 0) {  // a line stored again from the list itself
                    uint32_t from = next(n), to = next(n);
                    lines.set(static_cast<int32_t>(to), lines.get(static_cast<int32_t>(from)));
                    model[to] = model[from];
                }
                break;
            default:
                if (n > 6) {
                    uint32_t i = next(n - 2);
                    lines.removeRange(static_cast<int32_t>(i), static_cast<int32_t>(i + 2));
                    model.erase(model.begin() + i, model.begin() + i + 2);
                }
                break;
        }
        ASSERT_EQ(lines.size(), static_cast<int32_t>(model.size())) << "step " << step;
    }
    for (size_t i = 0; i < model.size(); i++) ASSERT_EQ(lines.get(static_cast<int32_t>(i)), model[i]) << i;
    std::string joined;
    for (size_t i = 0; i < model.size(); i++) joined += (i > 0 ? "\n" : "") + textToUtf8(model[i]);
    EXPECT_EQ(lines.joinedUtf8(), joined);
    EXPECT_EQ(lines.get(-1), u"");
    EXPECT_EQ(lines.get(lines.size()), u"");
    lines.removeRange(0, lines.size());
    EXPECT_TRUE(lines.empty());
    lines.add(u"é ");
    EXPECT_EQ(lines.joinedUtf8(), "\xC3\xA9\xE2\x80\xA8");
}

// Lines are written a block at a time: lines across the blocks' edges, lines longer than a block, with
// and without characters beyond ASCII, all come out whole and in order.
TEST(IniLines, LinesAreWrittenAsUtf8AcrossBlocks) {
    CIniLines lines;
    std::string expected;
    auto add = [&](const std::u16string& line) {
        if (!lines.empty()) expected += '\n';
        lines.add(line);
        expected += textToUtf8(line);
    };
    for (int k = 0; k < 3000; k++) {
        std::u16string line = utf8ToText("key" + std::to_string(k) + "=" + std::string(static_cast<size_t>(k % 50), 'v'));
        if (k % 7 == 0) line += u"\u00e9\u2713";
        add(line);
    }
    add(std::u16string(40000, u'a'));
    std::u16string longB(20000, u'b');
    longB += u"\u00e9";
    add(longB);
    add(u"\u00e9" + std::u16string(30000, u'c'));
    add(u"");
    EXPECT_EQ(lines.joinedUtf8(), expected);
    // A sink that refuses stops the writing at once.
    int calls = 0;
    EXPECT_FALSE(lines.writeUtf8([&calls](std::span<const uint8_t>) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

// A file of the Documents folder reads as the same bytes split in memory do: files of many lengths,
// with each kind of line end; a file beyond ASCII reads as its decoded text. Saved after changes,
// the bytes are the lines joined.
TEST_F(Ini, FilesAreReadAsTheirLinesAndWrittenBackAsThem) {
    const char* const ends[] = {"\n", "\r\n", "\v", "\f"};
    for (const char* end : ends) {
        for (size_t length = 1; length <= 70; length++) {
            std::string bytes;
            for (size_t i = 0; bytes.size() < length; i++) bytes += i % 5 == 4 ? std::string(end) : std::string(1, char('a' + i % 26));
            bytes.resize(length);
            writeDoc("sized.ini", bytes);
            CIni ini(&app);
            ini.loadIni(u"sized.ini");
            CIniLines expected;
            expected.assignSplitting(utf8ToText(bytes));
            ASSERT_EQ(ini.strings().size(), expected.size()) << length;
            for (int32_t i = 0; i < expected.size(); i++) ASSERT_EQ(ini.strings().get(i), expected.get(i)) << length << " " << i;
            EXPECT_EQ(ini.contents(), expected.joinedUtf8()) << length;
            if (std::string(end) == "\n") {
                EXPECT_EQ(ini.contents(), bytes) << "untouched lines write the file's bytes";
            }
        }
    }
    writeDoc("wide.ini", "[A]\nk=\xC3\xA9t\xC3\xA9\n");
    CIni wide(&app);
    EXPECT_EQ(get(wide, u"A", u"k", u"wide.ini"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(wide.strings().size(), 3);

    // Lines changed among lines as the file put them, some beyond ASCII or holding a line feed.
    std::string file;
    for (int s = 0; s < 300; s++) {
        file += "[S" + std::to_string(s) + "]\n";
        for (int k = 0; k < 4; k++) file += "k" + std::to_string(k) + "=" + std::string(static_cast<size_t>(s % 40), 'v') + "\n";
    }
    writeDoc("many.ini", file);
    CIni ini(&app);
    ini.loadIni(u"many.ini");
    std::vector<std::u16string> model;
    for (int32_t i = 0; i < ini.strings().size(); i++) model.emplace_back(ini.strings().get(i));
    const std::u16string stored[] = {u"k=\u00e9", u"x\ny", u"\u8000", u"", u"plain", u"\n\u00e9\n"};
    for (size_t step = 0; step < 60; step++) {
        const auto at = static_cast<int32_t>((step * 97) % model.size());
        const std::u16string& line = stored[step % 6];
        if (step % 3 == 0) {
            ini.strings().set(at, line);
            model[static_cast<size_t>(at)] = line;
        } else if (step % 3 == 1) {
            ini.strings().addIndex(at, line);
            model.insert(model.begin() + at, line);
        } else {
            ini.strings().removeIndex(at);
            model.erase(model.begin() + at);
        }
    }
    std::string joined;
    for (size_t i = 0; i < model.size(); i++) joined += (i > 0 ? "\n" : "") + textToUtf8(model[i]);
    EXPECT_EQ(ini.contents(), joined);
    ini.saveIni();
    EXPECT_EQ(readDoc("many.ini"), joined);
}

// A file starting with a byte-order mark is read in the encoding the mark names, and written back in
// it, mark and all. The bytes are written out by hand: "[G]" CR LF "I=5" and, after the write,
// "[G]" LF "I=6" LF "N=é😀".
TEST_F(Ini, AByteOrderMarkIsReadAndTheFileWrittenBackWithIt) {
    auto bytes = [](const char* literal, size_t size) { return std::string(literal, size - 1); };
#define BYTES(literal) bytes(literal, sizeof(literal))
    const struct {
        const char* what;
        std::string file, written;
    } cases[] = {
        {"UTF-8", BYTES("\xEF\xBB\xBF[G]\r\nI=5"), BYTES("\xEF\xBB\xBF[G]\nI=6\nN=\xC3\xA9\xF0\x9F\x98\x80")},
        {"UTF-16LE", BYTES("\xFF\xFE[\0G\0]\0\r\0\n\0I\0=\0" "5\0"),
         BYTES("\xFF\xFE[\0G\0]\0\n\0I\0=\0" "6\0\n\0N\0=\0\xE9\0\x3D\xD8\x00\xDE")},
        {"UTF-16BE", BYTES("\xFE\xFF\0[\0G\0]\0\r\0\n\0I\0=\0" "5"),
         BYTES("\xFE\xFF\0[\0G\0]\0\n\0I\0=\0" "6\0\n\0N\0=\0\xE9\xD8\x3D\xDE\x00")},
    };
#undef BYTES
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeDoc("marked.ini", c.file);
        {
            CIni ini(&app);
            EXPECT_EQ(get(ini, u"g", u"i", u"marked.ini"), "5");
            EXPECT_EQ(ini.findSection(u"G"), 0) << "the first line is the header";
            ini.saveIni();
            EXPECT_EQ(readDoc("marked.ini"), c.file) << "a file only read is left as it is";
            ini.writePrivateProfileString(u"G", u"I", u"6", u"marked.ini");
            ini.writePrivateProfileString(u"G", u"N", u"\u00e9\U0001F600", u"marked.ini");
            EXPECT_TRUE(ini.saveIni());
        }
        EXPECT_EQ(readDoc("marked.ini"), c.written);
        CIni again(&app);
        EXPECT_EQ(get(again, u"G", u"N", u"marked.ini"), "\xC3\xA9\xF0\x9F\x98\x80");
    }
    // A mark alone is an empty file of its encoding.
    for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE")}) {
        writeDoc("mark.ini", mark);
        CIni ini(&app);
        ini.loadIni(u"mark.ini");
        EXPECT_EQ(ini.strings().size(), 0);
        ini.writePrivateProfileString(u"G", u"I", u"1", u"mark.ini");
        ini.saveIni();
        EXPECT_EQ(readDoc("mark.ini"), mark.size() == 3 ? mark + "[G]\nI=1" : mark + std::string("[\0G\0]\0\n\0I\0=\0" "1\0", 14));
    }
}

// A file whose text cannot be decoded starts with no lines, and is never written over while it is
// there: not by a switch to another file, nor by a save after the game changed its lines, which stay
// in memory. It is told once. The application's guess reads any bytes (its last code pages define
// all 256), so the files here go through a decoder that reads UTF-8 only.
std::optional<std::u16string> utf8Only(const ByteBuffer& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.bytes()), bytes.length());
    std::u16string decoded = utf8ToText(text);
    if (textToUtf8(decoded) != text) return std::nullopt;
    return decoded;
}

TEST_F(Ini, AFileThatCannotBeDecodedIsNeverWrittenOver) {
    LogCapture log;
    const std::string unreadable = "[A]\nk=\x81\x98\n";
    writeDoc("odd.ini", unreadable);
    writeDoc("other.ini", "[B]\nk=\xC3\xA9");
    CIni ini(&app);
    ini.decodeText = utf8Only;
    EXPECT_EQ(get(ini, u"A", u"k", u"odd.ini"), "dflt");
    EXPECT_EQ(ini.strings().size(), 0);
    EXPECT_FALSE(ini.strings().pending());
    // Looking up, deleting what is not there and saving change nothing.
    ini.deleteItem(u"A", u"k", u"odd.ini");
    ini.deleteGroup(u"A", u"odd.ini");
    ini.saveIni();
    EXPECT_EQ(readDoc("odd.ini"), unreadable);
    // Switching to another file and back: still not written, and read again as undecodable.
    EXPECT_EQ(get(ini, u"B", u"k", u"other.ini"), "\xC3\xA9");
    EXPECT_EQ(readDoc("odd.ini"), unreadable);
    EXPECT_EQ(get(ini, u"A", u"k", u"ODD.INI"), "dflt");
    EXPECT_EQ(get(ini, u"B", u"k", u"other.ini"), "\xC3\xA9");
    EXPECT_EQ(readDoc("odd.ini"), unreadable);
    EXPECT_EQ(readDoc("other.ini"), "[B]\nk=\xC3\xA9") << "a readable file is written back as it was";

    // The game stores a value: it reads back, but neither a switch nor a save writes the file.
    ini.writePrivateProfileString(u"A", u"k", u"new", u"odd.ini");
    EXPECT_TRUE(ini.strings().pending());
    EXPECT_EQ(get(ini, u"B", u"k", u"other.ini"), "\xC3\xA9");
    EXPECT_EQ(readDoc("odd.ini"), unreadable);
    EXPECT_FALSE(ini.saveIni()) << "the change still waits";
    EXPECT_EQ(get(ini, u"A", u"k", u"odd.ini"), "new");
    EXPECT_FALSE(ini.saveIni());
    EXPECT_EQ(readDoc("odd.ini"), unreadable);
    CIni saver(&app);
    saver.decodeText = utf8Only;
    writeDoc("odd2.ini", unreadable);
    saver.writePrivateProfileString(u"C", u"q", u"1", u"odd2.ini");
    EXPECT_FALSE(saver.saveIni());
    EXPECT_EQ(readDoc("odd2.ini"), unreadable);
    const auto told = [&log](const std::string& name) {
        return std::count_if(log.lines.begin(), log.lines.end(), [&name](const std::string& line) { return line.find(name) != line.npos; });
    };
    EXPECT_EQ(told("odd.ini") + told("ODD.INI"), 1) << "one line for the file, however often it is read or saved";
    EXPECT_EQ(told("odd2.ini"), 1);

    // Once the file is gone (the player removed it), the waiting change is written.
    std::filesystem::remove(tmp.file("docs/odd.ini"));
    EXPECT_TRUE(ini.saveIni());
    EXPECT_EQ(readDoc("odd.ini"), "[A]\nk=new");
    EXPECT_TRUE(log.contains("INI file written again: odd.ini"));
}

TEST_F(Ini, AFailedWriteLeavesTheFileAsItWasAndKeepsTheLines) {
    LogCapture log;
    CIni ini(&app);
    // The target is a folder: the file cannot take its place.
    std::filesystem::create_directories(tmp.file("docs/busy.ini"));
    ini.writePrivateProfileString(u"A", u"k", u"1", u"busy.ini");
    ini.saveIni();
    EXPECT_TRUE(log.contains("INI file write error: ")) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("docs/busy.ini")));
    EXPECT_EQ(get(ini, u"A", u"k", u"busy.ini"), "1");
    // A file in the way of its folder.
    writeDoc("plain", "x");
    ini.writePrivateProfileString(u"A", u"k", u"1", u"plain/inside.ini");
    ini.saveIni();
    EXPECT_EQ(readDoc("plain"), "x");

    // A write that fails partway, past the largest file the process may write: the file keeps its
    // old bytes, not the first of the new ones. In a child, since the limit and the signal are the
    // process's.
    const std::string old = "[A]\nk=old\n";
    writeDoc("partway.ini", old);
    int status = runInChild([&] {
        LogCapture childLog;
        CIni big(&app);
        for (int i = 0; i < 2000; i++) big.writePrivateProfileString(u"A", utf8ToText("key" + std::to_string(i)), u"value", u"partway.ini");
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        big.saveIni();
        if (!childLog.contains("INI file write error: ")) return 3;
        return get(big, u"A", u"key1999", u"partway.ini") == "value" ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << "2: no limit, 3: no error logged, 4: the lines were lost";
    EXPECT_EQ(readDoc("partway.ini"), old);
    for (const auto& entry : std::filesystem::directory_iterator(tmp.file("docs")))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

// A write that fails when another file becomes current loses nothing: the lines wait, shared under
// their file, are found again by its name and written at the next save.
TEST_F(Ini, LinesWhoseWriteFailedAtASwitchWaitForTheNextSave) {
    LogCapture log;
    for (bool namedAgain : {false, true}) {
        SCOPED_TRACE(namedAgain ? "named again" : "saved while another file is current");
        std::filesystem::create_directories(tmp.file("docs/busy.ini"));
        CIni ini(&app);
        ini.writePrivateProfileString(u"A", u"k", u"1", u"busy.ini");
        EXPECT_EQ(get(ini, u"B", u"k", u"other.ini"), "dflt");
        EXPECT_TRUE(log.contains("INI file write error: "));
        EXPECT_FALSE(ini.saveIni()) << "the place is still taken";
        // Another object on the file shares the waiting lines, not the empty folder's.
        CIni other(&app);
        EXPECT_EQ(get(other, u"A", u"k", u"BUSY.INI"), "1");
        std::filesystem::remove(tmp.file("docs/busy.ini"));
        // Named again, the file is current with its change; the switch's save writes it already.
        if (namedAgain) {
            EXPECT_EQ(get(ini, u"A", u"k", u"busy.ini"), "1");
        }
        EXPECT_TRUE(ini.saveIni());
        EXPECT_EQ(readDoc("busy.ini"), "[A]\nk=1");
        std::filesystem::remove(tmp.file("docs/busy.ini"));
    }
}

// A name holding a zero byte stands for no file: the system would end it at that byte and take
// another file for it. Nothing is read through it, its write is refused, and the file of its first
// part keeps its own lines.
TEST_F(Ini, ANameHoldingAZeroByteIsNoFile) {
    LogCapture log;
    writeDoc("a.ini", "[G]\nI=1");
    const std::u16string zero(u"a.ini\0x", 7);
    CIni plain(&app), broken(&app);
    EXPECT_EQ(get(plain, u"G", u"I", u"a.ini"), "1");
    EXPECT_EQ(broken.getPrivateProfileString(u"G", u"I", u"dflt", zero), u"dflt");
    broken.writePrivateProfileString(u"G", u"J", u"2", zero);
    plain.writePrivateProfileString(u"H", u"K", u"3", u"a.ini");
    EXPECT_FALSE(broken.saveIni());
    EXPECT_TRUE(log.contains("INI file write error: "));
    EXPECT_TRUE(plain.saveIni());
    EXPECT_EQ(readDoc("a.ini"), "[G]\nI=1\n[H]\nK=3");
    EXPECT_EQ(app.getPathForWriting(zero), "");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(tmp.file("docs"))) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.ini", "fixture.ini"}));
}

TEST_F(Ini, AFileThatCannotBeReadIsNotWrittenOver) {
    // Only a user without the right to read it cannot: as root, the child takes another user.
    const std::string secret = "[A]\nk=kept\n";
    writeDoc("locked.ini", secret);
    std::filesystem::permissions(tmp.path, std::filesystem::perms::all);
    std::filesystem::permissions(tmp.file("docs"), std::filesystem::perms::all);
    std::filesystem::permissions(tmp.file("docs/locked.ini"), std::filesystem::perms::none);
    int status = runInChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
        if (access(tmp.file("docs/locked.ini").c_str(), R_OK) == 0) return 3;
        CIni ini(&app);
        if (get(ini, u"A", u"k", u"locked.ini") != "dflt") return 4;
        if (ini.strings().size() != 0) return 5;
        ini.saveIni();
        ini.deleteItem(u"A", u"k", u"locked.ini");  // nothing to delete: no change
        // A change stays in memory: neither the save nor the switch writes over the file.
        ini.writePrivateProfileString(u"A", u"k", u"mine", u"locked.ini");
        if (ini.saveIni()) return 6;
        get(ini, u"A", u"k", u"other.ini");
        return 0;
    });
    EXPECT_EQ(status, 0) << "2: no other user, 3: still readable, 4: a value read, 5: not kept, 6: written";
    EXPECT_EQ(std::filesystem::status(tmp.file("docs/locked.ini")).permissions(), std::filesystem::perms::none);
    std::filesystem::permissions(tmp.file("docs/locked.ini"), std::filesystem::perms::owner_read);
    EXPECT_EQ(readDoc("locked.ini"), secret);
}

TEST_F(Ini, NamesStayInsideTheGameFolders) {
    LogCapture log;
    std::ofstream(tmp.file("outside.ini")) << "[A]\nk=secret\n";
    CIni ini(&app);
    EXPECT_EQ(get(ini, u"A", u"k", u"../outside.ini"), "dflt");
    ini.writePrivateProfileString(u"A", u"k", u"1", u"../outside.ini");
    ini.saveIni();
    EXPECT_EQ(readText(tmp.file("outside.ini")), "[A]\nk=secret\n");
    EXPECT_TRUE(log.contains("INI file write error: "));
    // A name with the author's drive and folders is the file's name in Documents.
    ini.writePrivateProfileString(u"A", u"k", u"2", u"C:\\Games\\Mine\\high.ini");
    ini.saveIni();
    EXPECT_EQ(readDoc("high.ini"), "[A]\nk=2");
}

}  // namespace
