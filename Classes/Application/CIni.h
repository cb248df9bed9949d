// INI files for the INI extension object and the high-score table. One file is current at a time,
// held as its lines; values are answered and changed in place, and the file is written back whole
// when another file becomes current or when its owner asks. Sections, keys and file names match
// without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CArrayList.h"

class CRunApp;

class CIni {
public:
    // An empty line list and no current file. The files are looked up and written through the
    // application (the root application when none is given).
    explicit CIni(CRunApp* app = nullptr);
    ~CIni();
    CIni(const CIni&) = delete;
    CIni& operator=(const CIni&) = delete;

    // Makes the file current: the one already current (same name without case) stays as it is,
    // with its changes; otherwise the current one is written and the named one read.
    void loadIni(std::u16string_view fileName);
    // Writes the current file to its Documents path, whole or not at all.
    void saveIni();
    int32_t findSection(std::u16string_view section) const;
    int32_t findKey(int32_t start, std::u16string_view key) const;
    std::u16string getPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                           std::u16string_view defaultValue, std::u16string_view fileName);
    void writePrivateProfileString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view value, std::u16string_view fileName);
    void deleteItem(std::u16string_view section, std::u16string_view key, std::u16string_view fileName);
    void deleteGroup(std::u16string_view section, std::u16string_view fileName);
    // The lines, each followed by "\n".
    std::u16string description() const;

    // The text of a file split into its lines: at line feeds and the other line and paragraph
    // separators (VT, FF, NEL, U+2028, U+2029), carriage returns dropped; every piece is a line.
    static void splitLines(std::u16string_view text, CArrayList<std::u16string>& lines);
    // The lines joined with "\n", as UTF-8: the bytes the file is written with.
    std::string contents() const;

    CArrayList<std::u16string> strings;  // owned
    std::optional<std::u16string> currentFileName;
    // The current file's text could not be decoded: it is not written back until its lines change,
    // so an unreadable file is never replaced by an empty one.
    bool bUndecodable = false;

private:
    CRunApp* application() const;
    void setLines(std::u16string_view text);
    void clearLines();
    void linesChanged() { bUndecodable = false; }

    CRunApp* app = nullptr;
};
