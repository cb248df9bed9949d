/*
 * Keeps a table of names and scores, stores it in an INI file and draws it as text. Creation fills
 * the table from the object's own data, then lets the file override it entry by entry. Changes to
 * the table mark the drawing as out of date and write the file at once, while the text surface is
 * redrawn only at the next display. A player's score comes in through a name dialog, whose answer
 * arrives later by the alert callback and goes through the same insertion as the event action.
 * Entries count from 0 in memory and in the file, from 1 in events.
 */
#include "CRunjxhisc.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CCreateObjectInfo.h"
#include "CExtension.h"
#include "CFile.h"
#include "CIni.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CTextSurface.h"
#include "CValue.h"
#include "DumpSink.h"
#include "IRunAppHost.h"
#include "ModalInput.h"
#include "StringUtilities.h"
#include "UtilityText.h"
#include "Helpers.h"

namespace {

enum HiScoreCondition : int32_t { CND_HIGHSCORE = 0, CND_VISIBLE };
// The declaration order gives the event numbers, from ACT_ASKNAME as 0 to ACT_SETFILE as 10, so a
// name added in the middle would shift the actions after it.
enum HiScoreAction : int32_t {
    ACT_ASKNAME = 0,
    ACT_HIDE,
    ACT_SHOW,
    ACT_RESET,
    ACT_CHANGENAME,
    ACT_CHANGESCORE,
    ACT_SETPOSITION,
    ACT_SETX,
    ACT_SETY,
    ACT_INSERTSCORE,
    ACT_SETFILE,
};
enum HiScoreExpression : int32_t { EXP_SCORE = 0, EXP_NAME, EXP_X, EXP_Y };

constexpr const char16_t* GROUP = u"HiScore";
// The widest a score or a name is measured: every text of the table stays on one line.
constexpr float ONE_LINE = 1.0e6f, ONE_LINE_HEIGHT = 1.0e5f;

std::u16string decimal(int32_t value) { return asciiToText(std::to_string(value)); }
// Entry 0, which events call position 1, is stored under "N0" for its name and "S0" for its score.
std::u16string itemName(char16_t kind, int32_t entry) { return kind + decimal(entry); }

// Who shows alerts: the root application's view, for a sub-application's objects too.
IAlertHost* alertHostOf(CRun* rh) {
    CRunApp* root = rh != nullptr && rh->rhApp != nullptr ? rh->rhApp->rootApp() : nullptr;
    return root != nullptr && root->host != nullptr ? root->host->alertHost() : nullptr;
}

}  // namespace

CRunjxhisc::CRunjxhisc() = default;
// Defined here, where CIni, CTextSurface and ModalInput are complete: the header only declares
// them, and the unique_ptr members need the full types to delete them.
CRunjxhisc::~CRunjxhisc() = default;

// Only a backslash separates folders here: "C:\games\best.ini" gives "best.ini". A name that is
// empty or ends in a backslash leaves nothing after it and takes the fallback.
std::u16string CRunjxhisc::fileNameOf(std::u16string_view name, std::u16string_view empty) {
    size_t slash = name.rfind(u'\\');
    std::u16string_view file = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
    return std::u16string(file.empty() ? empty : file);
}

bool CRunjxhisc::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    if (ho != nullptr) ho->placeAtCreation(cob);
    started = 0;
    int32_t width = 0, height = 0;
    std::u16string name;
    if (file != nullptr) {
        // The count of entries in use is kept within the table's 20.
        NbScores = static_cast<int16_t>(std::clamp<int32_t>(file->readAShort(), 1, MAX_SCORES));
        NameSize = file->readAShort();
        Flags = file->readAShort();
        std::unique_ptr<CFontInfo> font = file->bUnicode ? file->readLogFont() : file->readLogFont16();
        if (font) Logfont = *font;
        colorref = static_cast<int32_t>(file->readAColor());
        file->skipBytes(40);
        // All 20 slots are read whatever the count in use: skipping some would misplace the width,
        // the height and the file name that follow them.
        for (int32_t i = 0; i < MAX_SCORES; i++) originalNames[static_cast<size_t>(i)] = file->readAStringWithSize(NAME_FIELD);
        for (int32_t i = 0; i < MAX_SCORES; i++) originalScores[static_cast<size_t>(i)] = file->readAInt();
        width = file->readAShort();
        height = file->readAShort();
        name = file->readAStringWithSize(FILE_FIELD);
    }
    // The object's own table is kept apart in the original arrays. They serve reset() later, and
    // here they supply the default for each entry the file lacks.
    Names = originalNames;
    Scores = originalScores;
    if (ho != nullptr) {
        ho->hoImgWidth = width;
        ho->hoImgHeight = height;
    }
    sVisible = (Flags & HIDE_ON_START) == 0;
    IniName = fileNameOf(name, u"hiscores.ini");
    realIni = std::make_unique<CIni>(ho != nullptr ? ho->getApplication() : nullptr);
    realIni->loadIni(IniName);
    for (int32_t i = 0; i < MAX_SCORES; i++) {
        auto k = static_cast<size_t>(i);
        Names[k] = realIni->getPrivateProfileString(GROUP, itemName(u'N', i), Names[k], IniName);
        Scores[k] = utilitytext::decimalInteger(
            realIni->getPrivateProfileString(GROUP, itemName(u'S', i), decimal(Scores[k]), IniName));
    }
    textSurface = CTextSurface::initWidthWidth(width, height);
    updated = true;
    return true;
}

void CRunjxhisc::destroyRunObject(bool) {
    // Dialogs still open are closed unanswered, as Cancel would: none answers a dead object.
    for (NameDialog& d : dialogs) {
        if (!d.input) continue;
        // The delegate is cleared first so that dismissing the dialog can't call back into
        // alertViewClickedButtonAtIndex(), which erases from the list being walked.
        d.input->delegate = nullptr;
        d.input->dismiss();
    }
    dialogs.clear();
    // Saved before realIni is released, since save() does nothing without it.
    save();
    realIni.reset();
    textSurface.reset();
}

// ---------------------------------------------------------------------------------------------
// The table

void CRunjxhisc::changed() {
    updated = true;
    if (ho != nullptr) ho->redraw();
}

// Only the entries in use are written; those past the count stay in memory. Without an INI object,
// before creation or after destruction, nothing happens.
void CRunjxhisc::save() {
    if (!realIni) return;
    for (int32_t i = 0; i < NbScores; i++) {
        auto k = static_cast<size_t>(i);
        realIni->writePrivateProfileString(GROUP, itemName(u'N', i), Names[k], IniName);
        realIni->writePrivateProfileString(GROUP, itemName(u'S', i), decimal(Scores[k]), IniName);
    }
    realIni->saveIni();
}

void CRunjxhisc::insertScore(int32_t score, std::u16string_view name) {
    // The threshold is the last entry in use, and an equal score is refused: with 10 entries in
    // use and a tenth score of 50, 51 enters and 50 does not.
    if (score > lastScore()) {
        // The last entry takes it, whatever the count in use, and rises past the lower scores only:
        // it stays after the entries of an equal score.
        Scores[MAX_SCORES - 1] = score;
        Names[MAX_SCORES - 1] = name;
        // In a table already in order, each pass lifts the new entry by one place, since the scan
        // runs downwards and meets it last. A new best score thus needs 19 passes to go from the
        // last slot to the first, which the limit of 20 covers. A pass without a swap ends the
        // work early.
        for (int32_t pass = 0; pass < MAX_SCORES; pass++) {
            bool swapped = false;
            for (size_t i = 0; i + 1 < MAX_SCORES; i++) {
                if (Scores[i] < Scores[i + 1]) {
                    std::swap(Scores[i], Scores[i + 1]);
                    std::swap(Names[i], Names[i + 1]);
                    swapped = true;
                }
            }
            if (!swapped) break;
        }
        changed();
    }
    save();
}

// Goes back to the object's own data, not to what the file held at creation, and the save then
// replaces the stored entries in use.
void CRunjxhisc::reset() {
    Names = originalNames;
    Scores = originalScores;
    changed();
    save();
}

void CRunjxhisc::setName(int32_t position, std::u16string_view name) {
    if (position < 1 || position > NbScores) return;
    Names[static_cast<size_t>(position - 1)] = name;
    changed();
    save();
}

// The entry keeps its position whatever its new score: sorting happens only in insertScore(), when
// a score enters the table. Until then lastScore() is simply the score at the last position in
// use, even if a lower one stands above it. Positions run from 1 to NbScores, and others are
// ignored.
void CRunjxhisc::setScore(int32_t position, int32_t score) {
    if (position < 1 || position > NbScores) return;
    Scores[static_cast<size_t>(position - 1)] = score;
    changed();
    save();
}

// The names and scores in memory stay as they are: the new file is loaded into realIni but not
// copied into the table, so the next save writes the current entries under the new name.
void CRunjxhisc::setFile(std::u16string_view name) {
    IniName = fileNameOf(name, u"vrtscore.ini");
    if (realIni) realIni->loadIni(IniName);
}

// ---------------------------------------------------------------------------------------------
// Players and the name dialog

bool CRunjxhisc::playerHasHighScore(int32_t player) {
    // Only the run's four players have scores.
    CRunApp* app = rh != nullptr ? rh->rhApp : nullptr;
    if (app == nullptr || player < 0 || player >= MAX_PLAYERS) return false;
    int32_t score = app->getScores()[player];
    // Each score is reported once per player. With a last entry of 300, a score of 500 answers
    // true, then false on the following tests, until it changes to, say, 510. Asking therefore has
    // an effect: a true answer uses up the report.
    if (score <= lastScore() || score == scrPlayer[static_cast<size_t>(player)]) return false;
    scrPlayer[static_cast<size_t>(player)] = score;
    return true;
}

bool CRunjxhisc::askName(int32_t player) {
    CRunApp* app = rh != nullptr ? rh->rhApp : nullptr;
    // The bound on rhNPlayers comes on top of the four score slots, so a player who doesn't take
    // part in the run is not asked for a name.
    if (app == nullptr || player < 0 || player >= MAX_PLAYERS || player >= rh->rhNPlayers) return false;
    int32_t score = app->getScores()[player];
    if (score <= lastScore()) return false;
    NameDialog d;
    d.score = score;
    d.input = ModalInput::initStringWithTitle(u"New Hi-score: " + decimal(score), u"Enter your name:", this, u"Cancel",
                                              u"Save");
    // Shown after the dialogs before it are answered.
    d.input->show(alertHostOf(rh));
    dialogs.push_back(std::move(d));
    return true;
}

void CRunjxhisc::alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) {
    auto it = std::find_if(dialogs.begin(), dialogs.end(), [&](const NameDialog& d) { return d.input.get() == alert; });
    if (it == dialogs.end()) return;
    // The dialog is closed and goes before the score is inserted: the insertion may ask nothing.
    NameDialog answered = std::move(*it);
    dialogs.erase(it);
    if (index == 1) {
        // The dialog is still owned by `answered`, so its text can be read after the list entry is
        // gone. insertScore() compares the score again: one that qualified when the dialog was
        // made may be refused now, if the dialogs answered before it raised the last entry.
        insertScore(answered.score, answered.input->text());
        changed();
    }
}

int32_t CRunjxhisc::handleRunObject() {
    constexpr int32_t STOP = REFLAG_DISPLAY | REFLAG_ONESHOT;
    // Without the start option there is nothing to do per loop, so the first call already returns
    // the one-shot flag.
    if ((Flags & CHECK_ON_START) == 0) return STOP;
    CRunApp* app = rh != nullptr ? rh->rhApp : nullptr;
    if (app == nullptr) return STOP;
    const int32_t* scores = app->getScores();
    // The players by score, highest first; equal scores keep the lower player first.
    std::array<int32_t, MAX_PLAYERS> order = {0, 1, 2, 3};
    // Only a strictly lower score is swapped back. Scores of 10, 40, 40 and 0 for players 0 to 3
    // give the order 1, 2, 0, 3.
    for (int32_t pass = 0; pass < MAX_PLAYERS; pass++)
        for (size_t i = 0; i + 1 < MAX_PLAYERS; i++)
            if (scores[order[i]] < scores[order[i + 1]]) std::swap(order[i], order[i + 1]);
    started++;
    bool asked = false;
    // The loop doesn't stop at the first dialog: each qualifying player gets one, and they queue
    // with the best score in front.
    for (int32_t player : order)
        if (askName(player)) asked = true;
    if (asked) return STOP;
    // A first check that asks nobody returns without the one-shot flag, so that a second one can
    // follow; the second ends the checks whatever it finds.
    return started < 2 ? REFLAG_DISPLAY : STOP;
}

// ---------------------------------------------------------------------------------------------
// Drawing

int32_t CRunjxhisc::textWidth(std::u16string_view text) {
    platform::Font* font = Logfont.createFont();
    if (font == nullptr || text.empty()) return 0;
    CServices::layoutText(text, *font, ONE_LINE, ONE_LINE_HEIGHT, measure_);
    float widest = 0;
    // The layout width is so large that wrapping isn't expected, but taking the widest line also
    // covers a text that holds line breaks.
    for (const TextLayout::Line& line : measure_.lines) widest = std::fmax(widest, line.width);
    return doubleToIntSaturated(std::ceil(static_cast<double>(widest)));
}

void CRunjxhisc::drawTable() {
    if (!textSurface || ho == nullptr) return;
    textSurface->manualClear(colorref);
    // NbScores is at least 1 after creation, which keeps this division valid. A table 203 wide and
    // 100 high with 10 entries gets bands of 10 and a quarter q of 50; the right edge used below
    // is 4 * q, so 200, and the remainder of 3 stays unused.
    const int32_t width = ho->hoImgWidth, band = ho->hoImgHeight / NbScores, q = width / 4;
    // A NameSize of 0 or less cuts names to nothing. The limit counts UTF-16 units, not pixels,
    // and shortens only what is drawn: the stored name stays whole.
    const size_t cut = NameSize > 0 ? static_cast<size_t>(NameSize) : 0;
    auto rightAligned = [&](std::u16string_view text, int32_t top, int32_t bottom) {
        // The left edge is set back from the right one by the measured width: with q at 50, a text
        // 30 wide starts at 170. A text wider than the table gets a negative left edge.
        CRect r{4 * q - textWidth(text), top, 4 * q, bottom - 4};
        textSurface->manualDrawText(text, 0, r, colorref, &Logfont);
    };
    for (int32_t i = 0; i < NbScores; i++) {
        auto k = static_cast<size_t>(i);
        std::u16string_view name = Names[k];
        if (name.size() > cut) name = name.substr(0, cut);
        const int32_t top = i * band, bottom = (i + 1) * band;
        // HIDE_SCORES is tested first and so wins over NAME_FIRST when both bits are set. The name
        // then has the full width; otherwise the first column takes three quarters for a name or
        // one quarter for a score, and the other text is aligned to the right.
        if ((Flags & HIDE_SCORES) != 0) {
            textSurface->manualDrawText(name, 0, CRect{0, top, width, bottom}, colorref, &Logfont);
        } else if ((Flags & NAME_FIRST) != 0) {
            textSurface->manualDrawText(name, 0, CRect{0, top, 3 * q, bottom}, colorref, &Logfont);
            rightAligned(decimal(Scores[k]), top, bottom);
        } else {
            textSurface->manualDrawText(decimal(Scores[k]), 0, CRect{0, top, q, bottom}, colorref, &Logfont);
            rightAligned(name, top, bottom);
        }
    }
    textSurface->manualUploadTexture();
}

void CRunjxhisc::displayRunObject(CRenderer* renderer) {
    if (!sVisible || ho == nullptr || rh == nullptr) return;
    // The flag stays set while the object is hidden, because of the return above, so several
    // changes made meanwhile cost a single redraw once it is shown.
    if (updated) {
        drawTable();
        updated = false;
    }
    if (renderer == nullptr || !textSurface) return;
    textSurface->draw(renderer, windowRelative(ho->hoX, rh->rhWindowX), windowRelative(ho->hoY, rh->rhWindowY), 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Events

bool CRunjxhisc::condition(int32_t num, CCndExtension* cnd) {
    switch (num) {
        case CND_HIGHSCORE:
            return cnd != nullptr && rh != nullptr && playerHasHighScore(cnd->getParamPlayer(rh, 0));
        case CND_VISIBLE:
            return sVisible;
        default:
            return false;
    }
}

void CRunjxhisc::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr || ho == nullptr) return;
    auto number = [&](int32_t n) { return act->getParamExpression(rh, n); };
    switch (num) {
        case ACT_ASKNAME:
            askName(act->getParamPlayer(rh, 0));
            break;
        case ACT_HIDE:
            sVisible = false;
            ho->redraw();
            break;
        case ACT_SHOW:
            sVisible = true;
            ho->redraw();
            break;
        case ACT_RESET:
            reset();
            break;
        case ACT_CHANGENAME: {
            // Read in a statement of its own, before the string: C++ leaves the order of
            // evaluation of call arguments open, and the parameters must be read in sequence. The
            // score and insert actions do the same.
            int32_t position = number(0);
            setName(position, std::u16string(act->getParamExpString(rh, 1)));
            break;
        }
        case ACT_CHANGESCORE: {
            int32_t position = number(0);
            setScore(position, number(1));
            break;
        }
        case ACT_SETPOSITION: {
            bool placed = false;
            uint32_t at = act->getParamPosition(rh, 0, &placed);
            if (!placed) break;
            // The position comes packed, x in the low 16 bits and y in the high 16. The casts to
            // int16_t bring back the sign: 0x0064FFF6 gives x = -10 and y = 100.
            ho->setPosition(static_cast<int16_t>(at & 0xFFFF), static_cast<int16_t>(at >> 16));
            if (sVisible) ho->redraw();
            break;
        }
        case ACT_SETX:
            ho->setX(number(0));
            if (sVisible) ho->redraw();
            break;
        case ACT_SETY:
            ho->setY(number(0));
            if (sVisible) ho->redraw();
            break;
        case ACT_INSERTSCORE: {
            int32_t score = number(0);
            insertScore(score, std::u16string(act->getParamExpString(rh, 1)));
            break;
        }
        case ACT_SETFILE:
            setFile(std::u16string(act->getParamFilename(rh, 0)));
            break;
        default:
            break;
    }
}

CValue* CRunjxhisc::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    // Kept as a lambda so that the parameter is read only by the two expressions that take one,
    // and once in each. A missing parameter counts as position 0, which is out of range and gives
    // a score of 0 or an empty name.
    auto position = [&]() {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    switch (num) {
        case EXP_SCORE: {
            int32_t p = position();
            return rh->getTempValue(p >= 1 && p <= NbScores ? Scores[static_cast<size_t>(p - 1)] : 0);
        }
        case EXP_NAME: {
            int32_t p = position();
            return rh->getTempString(p >= 1 && p <= NbScores ? std::u16string_view(Names[static_cast<size_t>(p - 1)])
                                                             : std::u16string_view());
        }
        case EXP_X:
            return rh->getTempValue(ho->hoX);
        case EXP_Y:
            return rh->getTempValue(ho->hoY);
        default:
            return rh->getTempValue(0);
    }
}

void CRunjxhisc::dumpFields(DumpSink& sink) {
    sink.openList("table");
    // Only the entries in use are listed, in table order, so the dump matches what is drawn and
    // saved.
    for (int32_t i = 0; i < NbScores; i++) {
        sink.openObject("");
        sink.text("name", Names[static_cast<size_t>(i)]);
        sink.integer("score", Scores[static_cast<size_t>(i)]);
        sink.close();
    }
    sink.close();
}
