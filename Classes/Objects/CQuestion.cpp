/*
 * Carries a question from its alert to its answer. handle builds the alert with this object as
 * delegate, shows it and pauses the run; the click callback pushes the answer's events, resumes
 * the run and asks for the object's destruction. kill and the destructor both go through
 * closeAlert, which does nothing once the alert is gone.
 */
#include "CQuestion.h"

#include "CDefTexts.h"
#include "CEventProgram.h"
#include "CObjectCommon.h"
#include "CRun.h"
#include "CRunApp.h"

CQuestion::~CQuestion() { closeAlert(); }

CDefTexts* CQuestion::texts() const {
    return hoCommon != nullptr ? dynamic_cast<CDefTexts*>(hoCommon->ocObject.get()) : nullptr;
}

void CQuestion::closeAlert() {
    if (!alert) return;
    // The delegate is cleared first, so that dismiss cannot call back into an object that is going
    // away.
    alert->delegate = nullptr;
    alert->dismiss();
    alert.reset();
}

bool CQuestion::kill(bool fast) {
    closeAlert();
    return false;
}

void CQuestion::handle() {
    if (bAsked) return;
    // Set before the alert exists, so later ticks do not ask again.
    bAsked = true;
    CDefTexts* def = texts();
    int32_t n = def != nullptr ? static_cast<int32_t>(def->otTexts.size()) : 0;
    std::u16string question = n > 0 && def->otTexts[0] ? def->otTexts[0]->tsText : std::u16string();
    alert = std::make_unique<CAlertView>(question, std::u16string(), this);
    for (int32_t i = 1; i < n; i++) alert->addButtonWithTitle(def->otTexts[static_cast<size_t>(i)]->tsText);
    // The root application's view shows the alerts, a sub-application's too.
    CRunApp* root = hoAdRunHeader != nullptr ? hoAdRunHeader->rhApp : nullptr;
    while (root != nullptr && root->parentApp != nullptr) root = root->parentApp;
    alert->show(root != nullptr && root->host != nullptr ? root->host->alertHost() : nullptr);
    numReponses = n;
    if (hoAdRunHeader != nullptr) hoAdRunHeader->pause();
}

void CQuestion::alertViewClickedButtonAtIndex(CAlertView* answered, int32_t index) {
    // Only the current alert is heeded; once alert has been reset, a late click matches nothing.
    if (answered != alert.get()) return;
    CDefTexts* def = texts();
    // The buttons leave out the question, so index 1 is paragraph 2, and CND_ANSWER carries 2.
    size_t paragraph = static_cast<size_t>(index) + 1;
    // A paragraph that is out of range or null counts as a wrong answer.
    bool correct = def != nullptr && paragraph < def->otTexts.size() && def->otTexts[paragraph] &&
                   (def->otTexts[paragraph]->tsFlags & TSF_CORRECT) != 0;
    CRun* run = hoAdRunHeader;
    if (run != nullptr && run->rhEvtProg != nullptr) {
        // Object-info handle 0: only the players' input trigger reads it.
        run->rhEvtProg->push_Event(1, CND_ANSWER, index + 1, this, 0);
        run->rhEvtProg->push_Event(1, correct ? CND_ANSWERTRUE : CND_ANSWERFALSE, 0, this, 0);
    }
    // The alert has closed itself; it goes before the object does.
    alert->delegate = nullptr;
    alert.reset();
    if (run != nullptr) {
        run->resume();
        run->destroy_Add(hoNumber);
    }
}
