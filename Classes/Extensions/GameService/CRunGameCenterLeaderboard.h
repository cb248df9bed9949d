// The game service's leaderboard object ("GameCenterLeaderboard"): sends scores, loads the best
// scores with the players' names and the leaderboard's title, shows the leaderboard panel, and can
// draw the scores loaded as a table in its rectangle. Actions only set flags; one request runs at a
// time from handleRunObject, in the order names, send, scores, title.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CFontInfo.h"
#include "CRunExtension.h"
#include "CServices.h"
#include "GameService/CESGameCenter.h"

class CTextSurface;

class CRunGameCenterLeaderboard : public CRunExtension, public ILeaderboard {
public:
    // Options, then pending requests.
    static constexpr int32_t NAMES_FIRST = 0x2, SEND_SCORE = 0x4, NAMES_ONLY = 0x8, SHOW_TABLE = 0x20,
                             LOAD_SCORES = 0x40, LOAD_TITLE = 0x80, LOAD_NAMES = 0x100;
    enum : int32_t { LOOKING = 0, WAITING_SIGN_IN, IDLE, SENDING, LOADING_SCORES, LOADING_TITLE, LOADING_NAMES };
    // The table is drawn only within these sizes.
    static constexpr int32_t MAX_TABLE_SIZE = 8192;

    CRunGameCenterLeaderboard();
    ~CRunGameCenterLeaderboard() override;

    int32_t getNumberOfConditions() override { return 4; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;

    void scoreSent() override;
    void scoresReceived() override;
    void namesReceived() override;
    void titleReceived() override;
    void error() override;

    // Draws the rows loaded into the text surface.
    void drawTable();

    CESGameCenter* gameCenter = nullptr;
    int32_t flags = 0;
    int16_t timeScope = 0, NbScores = 0, NameSize = 0;
    CFontInfo Logfont;
    int32_t colorref = 0;
    std::u16string category;
    int32_t action_ = LOOKING;
    bool bScoresReceived = false, bUpdated = false;
    std::unique_ptr<CTextSurface> textSurface;
    uint32_t rangeStart = 0, rangeLength = 0;
    int32_t scoreSentCount = -1, scoresReceivedCount = -1, titleReceivedCount = -1, errorCount = -1;
    int32_t scoreSet = 0;

private:
    bool signedIn() const { return gameCenter != nullptr && gameCenter->isAuthenticated(); }
    // The text's width measured with the table's font, truncated.
    int32_t textWidth(std::u16string_view text);
    CRect rightAligned(std::u16string_view text, int32_t right, int32_t top, int32_t bottom);
    TextLayout measure_;
};
