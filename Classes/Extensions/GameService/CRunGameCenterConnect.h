// The game service's connect object ("GameCenterConnect"): makes the service record when there is
// none yet, signs the player in, loads the friends and sends friend invitations. Its conditions 0, 2
// and 3 are events; condition 1 tests whether the player is signed in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CAlertView.h"
#include "CRunExtension.h"
#include "GameService/CESGameCenter.h"

class CRunGameCenterConnect : public CRunExtension, public IConnect, public IAlertViewDelegate {
public:
    static constexpr int32_t AUTHENTICATE_AT_START = 0x1;

    int32_t getNumberOfConditions() override { return 4; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    void authenticated() override;
    void friendsOK() override;
    void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) override;

    // Shows the invitation panel for the friends listed, pausing the run until it closes.
    void sendInvitations();

    int32_t flags = 0;
    int32_t localPlayerCount = -1, friendsCount = -1, invitationsSentCount = -1;
    CESGameCenter* gameCenter = nullptr;
    std::optional<std::vector<std::u16string>> invitations;
    std::unique_ptr<CAlertView> invitationPanel;

private:
    bool signedIn() const { return gameCenter != nullptr && gameCenter->isAuthenticated(); }
    bool paused_ = false;
};
