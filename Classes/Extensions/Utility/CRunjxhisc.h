// The high-score table object ("jxhisc"): up to 20 names and scores kept in an INI file (group
// "HiScore"), drawn as text in one of three layouts, with a name dialog for a player whose score
// enters the table. Each dialog keeps the score it asks about and waits its turn behind the others;
// the object's destruction closes its dialogs unanswered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CAlertView.h"
#include "CFontInfo.h"
#include "CRunExtension.h"
#include "CServices.h"

class CIni;
class CTextSurface;
class ModalInput;

class CRunjxhisc : public CRunExtension, public IAlertViewDelegate {
public:
    static constexpr int32_t MAX_SCORES = 20;
    static constexpr int32_t MAX_PLAYERS = 4;
    static constexpr int32_t NAME_FIELD = 41, FILE_FIELD = 260;
    // Option bits.
    static constexpr int16_t HIDE_ON_START = 0x1, NAME_FIRST = 0x2, CHECK_ON_START = 0x4, HIDE_SCORES = 0x8;

    CRunjxhisc();
    ~CRunjxhisc() override;

    int32_t getNumberOfConditions() override { return 2; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) override;

    // The operations the events run, their parameters read.
    // Whether the player's score is new and enters the table (and notes it when it does).
    bool playerHasHighScore(int32_t player);
    // Shows a name dialog for the player when the score enters the table; false otherwise.
    bool askName(int32_t player);
    // Puts a score entering the table in its place, then saves the table whatever the score.
    void insertScore(int32_t score, std::u16string_view name);
    void reset();
    void setName(int32_t position, std::u16string_view name);
    void setScore(int32_t position, int32_t score);
    void setFile(std::u16string_view name);
    // Writes the entries in use to the file at once.
    void save();
    // Draws the table into the text surface.
    void drawTable();
    // The name of the file for a given name: after its last "\"; `empty` for none.
    static std::u16string fileNameOf(std::u16string_view name, std::u16string_view empty);

    int16_t NbScores = 10;
    int16_t NameSize = 0;
    int16_t Flags = 0;
    CFontInfo Logfont;
    int32_t colorref = 0;
    std::array<std::u16string, MAX_SCORES> Names, originalNames;
    std::array<int32_t, MAX_SCORES> Scores{}, originalScores{};
    std::array<int32_t, MAX_PLAYERS> scrPlayer{};
    std::u16string IniName;
    int16_t started = 0;
    std::unique_ptr<CIni> realIni;
    std::unique_ptr<CTextSurface> textSurface;
    bool updated = false;
    bool sVisible = true;

    // A name dialog shown or waiting, with the score it asks about.
    struct NameDialog {
        std::unique_ptr<ModalInput> input;
        int32_t score = 0;
    };
    std::vector<NameDialog> dialogs;

private:
    int32_t lastScore() const { return Scores[static_cast<size_t>(NbScores - 1)]; }
    void changed();
    // The width of a one-line text in the table font.
    int32_t textWidth(std::u16string_view text);
    TextLayout measure_;
};
