/*
 * Shows rating alerts with texts the game can change, and opens the store's review page when the
 * first button is chosen. Actions fill in the texts and the identifier, and showAlert copies
 * neither the identifier nor the address: both are worked out when the answer comes. The alerts
 * vector owns each shown alert until it is answered or the object goes.
 */
#include "Device/CRunRateMe.h"

#include <algorithm>

#include "CActExtension.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "DumpSink.h"
#include "IRunAppHost.h"
#include "Log.h"
#include "UrlOpener.h"

// Covers an object deleted without destroyRunObject; after that call the list is empty and this
// does nothing.
CRunRateMe::~CRunRateMe() { closeAlerts(); }

bool CRunRateMe::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    setDefaults();
    return true;
}

void CRunRateMe::destroyRunObject(bool) { closeAlerts(); }

void CRunRateMe::closeAlerts() {
    for (auto& alert : alerts) {
        // The delegate is cleared first, so that dismissing cannot call back and erase from the
        // list during the loop.
        alert->delegate = nullptr;
        alert->dismiss();
    }
    alerts.clear();
}

void CRunRateMe::setDefaults() {
    title = u"Rate Me";
    msg = u"Please take a moment and rate us in the App Store";
    bRateText = u"Rate Now";
    bRateLaterText = u"Remind me later";
    bRateNeverText = u"Don't remind me";
    AppID = 0;
}

void CRunRateMe::action(int32_t num, CActExtension* act) {
    if (act == nullptr) return;
    // The order must follow ACT_TITLE to ACT_NEVER: ACT_LATER is 4, which gives index 3,
    // bRateLaterText.
    std::u16string* texts[] = {&title, &msg, &bRateText, &bRateLaterText, &bRateNeverText};
    if (num >= ACT_TITLE && num <= ACT_NEVER) {
        *texts[num - ACT_TITLE] = act->getParamExpString(rh, 0);
        return;
    }
    switch (num) {
        case ACT_SHOW: showAlert(); break;
        case ACT_DEFAULTS: setDefaults(); break;
        case ACT_APPID: AppID = act->getParamExpression(rh, 0); break;
        default: break;
    }
}

void CRunRateMe::showAlert() {
    auto alert = std::make_unique<CAlertView>(title, msg, this);
    alert->addButtonWithTitle(bRateText);
    alert->addButtonWithTitle(bRateLaterText);
    alert->addButtonWithTitle(bRateNeverText);
    // The first button is the alert's cancel button, but no key stands for it.
    alert->cancelButtonIndex = -1;
    CRunApp* root = ho != nullptr ? ho->getRootApplication() : nullptr;
    IAlertHost* host = root != nullptr && root->host != nullptr ? root->host->alertHost() : nullptr;
    // With nowhere to show it, the alert is dropped here and never enters the list.
    if (host == nullptr) return;
    alert->show(host);
    alerts.push_back(std::move(alert));
}

std::string CRunRateMe::reviewAddress(const std::string& host) const {
    return "https://" + host + "/WebObjects/MZUserPublishing.woa/wa/addUserReview?id=" + std::to_string(AppID) +
           "&type=Purple+Software";
}

void CRunRateMe::alertViewClickedButtonAtIndex(CAlertView* answered, int32_t index) {
    auto it = std::find_if(alerts.begin(), alerts.end(), [&](const auto& a) { return a.get() == answered; });
    if (it == alerts.end()) return;
    // Ownership moves to a local before the erase, so the alert lives until this method returns.
    std::unique_ptr<CAlertView> alert = std::move(*it);
    alerts.erase(it);
    alert->delegate = nullptr;
    // Indexes follow the order in which showAlert added the buttons, so 0 is the rate button.
    if (index != 0) return;
    platform::UrlOpener& opener = platform::urlOpener();
    if (opener.reviewHost.empty()) {
        platform::logLine("No store to review the game in: the rating prompt opens nothing");
        return;
    }
    opener.open(reviewAddress(opener.reviewHost));
}

void CRunRateMe::dumpFields(DumpSink& sink) {
    sink.integer("appID", AppID);
    sink.integer("alerts", static_cast<int64_t>(alerts.size()));
}
