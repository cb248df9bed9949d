// The rating prompt ("RateMe"): an alert that asks the player to review the game, with three
// buttons; the first opens the store's review page for the game's store identifier, the other two
// only close the alert. Nothing pauses under the alert. The review page's host is the platform
// opener's; a desktop has no store, so the first button then only closes the alert too (logged).
// An alert still up when the object goes is closed unanswered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CAlertView.h"
#include "CRunExtension.h"

class CRunRateMe : public CRunExtension, public IAlertViewDelegate {
public:
    enum : int32_t { ACT_SHOW = 0, ACT_TITLE, ACT_MESSAGE, ACT_RATE, ACT_LATER, ACT_NEVER, ACT_DEFAULTS, ACT_APPID };

    ~CRunRateMe() override;

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override { return true; }
    void action(int32_t num, CActExtension* act) override;
    void dumpFields(DumpSink& sink) override;

    void setDefaults();
    // Shows a new alert at once (behind any already up).
    void showAlert();
    // The review page's address for the host.
    std::string reviewAddress(const std::string& host) const;
    void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) override;

    std::u16string title, msg, bRateText, bRateLaterText, bRateNeverText;
    int32_t AppID = 0;
    std::vector<std::unique_ptr<CAlertView>> alerts;  // shown and not answered yet

private:
    void closeAlerts();
};
