/*
 * Sends a score, loads a range of scores and draws them as a table. Actions set bits in flags,
 * handleRunObject starts one request at a time from IDLE, and the service's callbacks return the
 * state to IDLE. Loading scores takes two requests: scoresReceived asks for the names, and only
 * namesReceived raises the event and marks the table as changed. displayRunObject then repaints
 * the text surface once and draws that surface on later frames without repainting it.
 */
#include "GameService/CRunGameCenterLeaderboard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CActExtension.h"
#include "CCreateObjectInfo.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CTextSurface.h"
#include "CValue.h"
#include "GameService/GameServiceClient.h"
#include "StringUtilities.h"
#include "Helpers.h"

namespace {
enum GameCenterLeaderboardCondition : int32_t { CND_SCORESENT = 0, CND_SCORESRECEIVED, CND_TITLE, CND_LEADERBOARD_ERROR };
enum GameCenterLeaderboardAction : int32_t {
    ACT_SENDSCORE = 0,
    ACT_LOADSCORES,
    ACT_SETCATEGORY,
    ACT_SETSCOPE,
    ACT_SETRANK,
    ACT_LEADERBOARD_SHOWPANEL,
    ACT_LOADTITLE,
};
enum GameCenterLeaderboardExpression : int32_t { EXP_CATEGORY = 0, EXP_SCOPE, EXP_START, EXP_NAME, EXP_SCORE, EXP_ENTRIES, EXP_LEADERBOARD_TITLE };
// Every text of the table is measured on one line.
constexpr float ONE_LINE = 1.0e6f, ONE_LINE_HEIGHT = 1.0e5f;
}  // namespace

CRunGameCenterLeaderboard::CRunGameCenterLeaderboard() = default;
CRunGameCenterLeaderboard::~CRunGameCenterLeaderboard() = default;

bool CRunGameCenterLeaderboard::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    if (ho != nullptr) ho->placeAtCreation(cob);
    int32_t width = 0, height = 0;
    if (file != nullptr) {
        width = file->readAInt();
        height = file->readAInt();
        flags = file->readAInt();
        timeScope = file->readAShort();
        NbScores = file->readAShort();
        NameSize = file->readAShort();
        // The font record has two forms, and bUnicode tells which one the file holds. Reading the
        // wrong one would shift everything after it. If no font comes back, Logfont keeps its
        // value.
        std::unique_ptr<CFontInfo> font = file->bUnicode ? file->readLogFont() : file->readLogFont16();
        if (font) Logfont = *font;
        colorref = static_cast<int32_t>(file->readAColor());
        // Forty unused bytes lie between the colour and the category, and must be skipped for the
        // text to be read from its start.
        file->skipBytes(40);
        category = file->readAString();
    }
    if (ho != nullptr) {
        ho->hoImgWidth = width;
        ho->hoImgHeight = height;
    }
    if ((flags & SHOW_TABLE) != 0) {
        // A shown table loads its scores without waiting for an action.
        flags |= LOAD_SCORES;
        // A table outside the sizes a texture holds is not drawn.
        if (width >= 1 && height >= 1 && width <= MAX_TABLE_SIZE && height <= MAX_TABLE_SIZE)
            textSurface = CTextSurface::initWidthWidth(width, height);
    }
    rangeStart = 0;
    // A count below 0 becomes an empty range. Cast directly, -1 would ask for 4294967295 scores.
    rangeLength = NbScores > 0 ? static_cast<uint32_t>(NbScores) : 0;
    action_ = LOOKING;
    scoreSentCount = scoresReceivedCount = titleReceivedCount = errorCount = -1;
    CRunApp* app = rh != nullptr ? rh->rhApp : nullptr;
    // The score to send starts as the application's first score, and ACT_SENDSCORE replaces it.
    scoreSet = app != nullptr ? app->getScores()[0] : 0;
    return true;
}

int32_t CRunGameCenterLeaderboard::handleRunObject() {
    if (gameservice::stepTowardsService(rh, gameCenter, action_, [this](CESGameCenter* s) { s->setLeaderboard(this); }))
        return 0;
    switch (action_) {
        case IDLE:
            // Names come first because they complete the scores just received: a new send or load
            // must not slip in between. After ACT_SENDSCORE the order is therefore send, load
            // scores, load names, each started by a later call once the callback before it has
            // arrived.
            if ((flags & LOAD_NAMES) != 0) {
                flags &= ~LOAD_NAMES;
                // Here and in the branches below, the bit and the state are settled before the
                // service is called, so a callback made within the call is not overwritten.
                action_ = LOADING_NAMES;
                gameCenter->getNames();
            } else if ((flags & SEND_SCORE) != 0) {
                flags &= ~SEND_SCORE;
                action_ = SENDING;
                gameCenter->sendScore(scoreSet, category);
            } else if ((flags & LOAD_SCORES) != 0) {
                flags &= ~LOAD_SCORES;
                action_ = LOADING_SCORES;
                // Category, scope and range are read when the request starts, not when it was
                // asked for. An action that changes them in the meantime still counts.
                gameCenter->getScores(category, timeScope, rangeStart, rangeLength);
            } else if ((flags & LOAD_TITLE) != 0) {
                flags &= ~LOAD_TITLE;
                action_ = LOADING_TITLE;
                gameCenter->getTitle(category);
            }
            break;
        default:
            break;
    }
    return 0;
}

void CRunGameCenterLeaderboard::destroyRunObject(bool) {
    textSurface.reset();
    // Takes back the pointer the service was given in handleRunObject, so no callback reaches this
    // object after its end.
    if (gameCenter != nullptr) gameCenter->setLeaderboard(nullptr);
    category.clear();
}

void CRunGameCenterLeaderboard::scoreSent() {
    gameservice::raise(ho, scoreSentCount, CND_SCORESENT);
    action_ = IDLE;
}
void CRunGameCenterLeaderboard::scoresReceived() {
    // No event yet: the scores have no names to go with them until the next request is answered.
    flags |= LOAD_NAMES;
    action_ = IDLE;
}
void CRunGameCenterLeaderboard::namesReceived() {
    action_ = IDLE;
    gameservice::raise(ho, scoresReceivedCount, CND_SCORESRECEIVED);
    // bScoresReceived stays set from here on, so the last table remains visible while newer scores
    // load or if that load fails. bUpdated asks for a single repaint.
    bScoresReceived = bUpdated = true;
    if (ho != nullptr) ho->redraw();
}
void CRunGameCenterLeaderboard::titleReceived() {
    gameservice::raise(ho, titleReceivedCount, CND_TITLE);
    action_ = IDLE;
}
void CRunGameCenterLeaderboard::error() {
    // The bit of the failed request is already cleared, so it is not tried again by itself.
    gameservice::raise(ho, errorCount, CND_LEADERBOARD_ERROR);
    action_ = IDLE;
}

bool CRunGameCenterLeaderboard::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_SCORESENT: return gameservice::holds(ho, scoreSentCount);
        case CND_SCORESRECEIVED: return gameservice::holds(ho, scoresReceivedCount);
        case CND_TITLE: return gameservice::holds(ho, titleReceivedCount);
        case CND_LEADERBOARD_ERROR: return gameservice::holds(ho, errorCount);
        default: return false;
    }
}

void CRunGameCenterLeaderboard::action(int32_t num, CActExtension* act) {
    if (rh == nullptr) return;
    // Without an action record every number reads as 0.
    auto number = [&](int32_t n) { return act != nullptr ? act->getParamExpression(rh, n) : 0; };
    switch (num) {
        case ACT_SENDSCORE:
            scoreSet = number(0);
            // A send also reloads the scores, so that the table can follow it. Only one score is
            // kept: 100 and then 250, both set before the send starts, send 250 alone.
            flags |= SEND_SCORE | LOAD_SCORES;
            break;
        case ACT_LOADSCORES:
            flags |= LOAD_SCORES;
            break;
        case ACT_SETCATEGORY:
            if (act != nullptr) category = act->getParamExpString(rh, 0);
            break;
        case ACT_SETSCOPE:
            // Limited before the cast to 16 bits. 70000 becomes 2 here, while casting it first
            // would give 4464.
            timeScope = static_cast<int16_t>(std::clamp(number(0), 0, 2));
            break;
        case ACT_SETRANK: {
            // Ranks count from 1 and rangeStart from 0: rank 11 gives 10, and ranks 1, 0 and below
            // give 0. The subtraction is done in 64 bits because the lowest int32_t less 1 would
            // overflow. The new start has no effect until scores are loaded again.
            int64_t start = static_cast<int64_t>(number(0)) - 1;
            rangeStart = static_cast<uint32_t>(std::max<int64_t>(start, 0));
            break;
        }
        case ACT_LEADERBOARD_SHOWPANEL:
            if (signedIn()) gameCenter->showLeaderboardPanel(category, timeScope);
            break;
        case ACT_LOADTITLE:
            flags |= LOAD_TITLE;
            break;
        default:
            break;
    }
}

CValue* CRunGameCenterLeaderboard::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    auto row = [&]() {
        CValue* v = ho->getExpParam();
        // A missing parameter gives row -1, which the tests below refuse.
        return v != nullptr ? v->getInt() : -1;
    };
    switch (num) {
        case EXP_CATEGORY: return rh->getTempString(category);
        case EXP_SCOPE: return rh->getTempValue(timeScope);
        // This is the start counted from 0, so rank 11 reads back as 10. The cap keeps a large
        // unsigned value from turning negative.
        case EXP_START: return rh->getTempValue(static_cast<int32_t>(std::min<uint32_t>(rangeStart, INT32_MAX)));
        case EXP_NAME: {
            int32_t i = row();
            // Rows count from 0: with NbScores 10, rows 0 to 9 are valid. The service is used only
            // after signedIn() holds, so signedIn() has to cover a null gameCenter.
            bool ok = i >= 0 && i < NbScores && signedIn();
            return rh->getTempString(ok ? gameCenter->getLeaderboardName(i) : u"");
        }
        case EXP_SCORE: {
            int32_t i = row();
            bool ok = i >= 0 && i < NbScores && signedIn();
            return rh->getTempValue(ok ? gameCenter->getLeaderboardScore(i) : 0);
        }
        case EXP_ENTRIES: return rh->getTempValue(signedIn() ? gameCenter->getLeaderboardNEntries() : 0);
        // Unlike names and scores, the title needs a service but no signed-in player.
        case EXP_LEADERBOARD_TITLE: return rh->getTempString(gameCenter != nullptr ? gameCenter->getLeaderboardTitle() : u"");
        default: return rh->getTempValue(0);
    }
}

// ---------------------------------------------------------------------------------------------
// The table

int32_t CRunGameCenterLeaderboard::textWidth(std::u16string_view text) {
    platform::Font* font = Logfont.createFont();
    if (font == nullptr || text.empty()) return 0;
    // The layout is written into measure_, a member used again by each measurement, so its lines
    // are valid only until the next call.
    CServices::layoutText(text, *font, ONE_LINE, ONE_LINE_HEIGHT, measure_);
    float widest = 0;
    for (const TextLayout::Line& line : measure_.lines) widest = std::fmax(widest, line.width);
    // Truncated, as the table's layout measures it.
    return doubleToIntSaturated(static_cast<double>(widest));
}

// The rectangle of a text right-aligned at `right`: its left is `right` less the text's width. The
// rectangle reaches one pixel past `right`, so the fraction of a pixel the truncated width leaves
// out never sends the text's last character to a line of its own.
CRect CRunGameCenterLeaderboard::rightAligned(std::u16string_view text, int32_t right, int32_t top, int32_t bottom) {
    // For a text 57.8 pixels wide and `right` 200, the width is 57, the left is 143 and the
    // rectangle ends at 201. Its 58 pixels hold the whole text.
    const int32_t width = textWidth(text);
    return CRect{static_cast<int32_t>(static_cast<int64_t>(right) - width), top, right + 1, bottom};
}

void CRunGameCenterLeaderboard::drawTable() {
    if (!textSurface || ho == nullptr || gameCenter == nullptr) return;
    textSurface->manualClear(colorref);
    // Must come before the division by NbScores below. The cleared surface is still uploaded, so
    // the texture matches it.
    if (NbScores <= 0) {
        textSurface->manualUploadTexture();
        return;
    }
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < NbScores; i++) {
        std::u16string name = gameCenter->getLeaderboardName(i);
        // The first row without a name ends the table. Stopping rather than skipping keeps
        // names[i] in step with row i of the service, which the score lookup below depends on.
        if (name.empty()) break;
        // A name size below 0 cuts every name to nothing.
        size_t cut = NameSize > 0 ? static_cast<size_t>(NameSize) : 0;
        // With NameSize 8, "Alexandria" becomes "Alexandr". The count is in UTF-16 units.
        if (name.size() > cut) name.resize(cut);
        names.push_back(std::move(name));
    }
    // Whole-number division leaves a rest unused: a table of 210 by 105 pixels with 10 scores has
    // rows of 10, quarters of 52 and W 208, so 5 pixels stay free below the rows.
    const int32_t width = ho->hoImgWidth, h = ho->hoImgHeight / NbScores, q = width / 4, W = 4 * q;
    for (size_t i = 0; i < names.size(); i++) {
        const int32_t top = static_cast<int32_t>(i) * h, bottom = (static_cast<int32_t>(i) + 1) * h;
        std::u16string score = asciiToText(std::to_string(gameCenter->getLeaderboardScore(static_cast<int32_t>(i))));
        // NAMES_ONLY wins when both bits are set, and gives the name the full width. With
        // NAMES_FIRST the name has the left three quarters and the score ends at W. Otherwise the
        // score has the first quarter and the name ends at W.
        if ((flags & NAMES_ONLY) != 0) {
            textSurface->manualDrawText(names[i], 0, CRect{0, top, width, bottom}, colorref, &Logfont);
        } else if ((flags & NAMES_FIRST) != 0) {
            textSurface->manualDrawText(names[i], 0, CRect{0, top, 3 * q, bottom}, colorref, &Logfont);
            textSurface->manualDrawText(score, 0, rightAligned(score, W, top, bottom - 4), colorref, &Logfont);
        } else {
            textSurface->manualDrawText(score, 0, CRect{0, top, q, bottom}, colorref, &Logfont);
            textSurface->manualDrawText(names[i], 0, rightAligned(names[i], W, top, bottom - 4), colorref, &Logfont);
        }
    }
    // Uploaded once after all rows, not once per text.
    textSurface->manualUploadTexture();
}

void CRunGameCenterLeaderboard::displayRunObject(CRenderer* renderer) {
    // Nothing appears until a first set of scores and names has arrived.
    if ((flags & SHOW_TABLE) == 0 || !bScoresReceived || !textSurface || ho == nullptr || rh == nullptr) return;
    if (renderer == nullptr) return;
    // Painting waits for a frame that can be drawn, so several updates between two frames cost one
    // repaint. The returns above leave bUpdated set, so a skipped frame does not lose the change.
    if (bUpdated) {
        bUpdated = false;
        drawTable();
    }
    textSurface->draw(renderer, windowRelative(ho->hoX, rh->rhWindowX), windowRelative(ho->hoY, rh->rhWindowY), 0, 0);
}
