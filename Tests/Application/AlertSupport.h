// What tests of the engine's alerts share: a delegate that notes each answer with the fields'
// texts, and a scripted host that keeps the alerts shown to it and answers them when told.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "CAlertView.h"
#include "ModalInput.h"

struct AnswerLog : IAlertViewDelegate {
    struct Answer {
        int32_t button;
        std::u16string text, password;
    };
    std::vector<Answer> answers;
    void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) override {
        auto* input = dynamic_cast<ModalInput*>(alert);
        answers.push_back({index, input != nullptr ? input->text() : u"", input != nullptr ? input->password() : u""});
    }
};

class ScriptedAlertHost : public IAlertHost {
public:
    void showAlert(CAlertView* alert) override { shown.push_back(alert); }
    void dismissAlert(CAlertView* alert) override {
        shown.erase(std::remove(shown.begin(), shown.end(), alert), shown.end());
        dismissed++;
    }
    // Presses the button of the alert shown first.
    void answer(int32_t button) {
        if (!shown.empty()) shown.front()->clickButton(button);
    }
    std::vector<CAlertView*> shown;
    int dismissed = 0;
};
