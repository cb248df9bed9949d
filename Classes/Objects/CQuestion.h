// The question object (type 4): the first time it runs it asks its question in an alert whose
// buttons are its answers and pauses the frame; the answer becomes its events, the frame resumes
// and the object goes. Paragraph 0 of its texts is the question, the others the answers; an
// answer whose flags hold 0x100 is a correct one.
#pragma once

#include <memory>

#include "CAlertView.h"
#include "CObject.h"

class CDefTexts;

class CQuestion : public CObject, public IAlertViewDelegate {
public:
    // Condition codes of the answer events (type 4): any answer, with its number from 1; a correct
    // one; a wrong one.
    static constexpr int32_t CND_ANSWER = static_cast<int32_t>(0xFFAD0004u);
    static constexpr int32_t CND_ANSWERTRUE = static_cast<int32_t>(0xFFAF0004u);
    static constexpr int32_t CND_ANSWERFALSE = static_cast<int32_t>(0xFFAE0004u);
    static constexpr uint16_t TSF_CORRECT = 0x100;

    ~CQuestion() override;

    void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) override {}
    void handle() override;
    // The object's end, with its frame or by an action: an alert still up is closed unanswered, so
    // no answer ever reaches an object that is gone.
    bool kill(bool fast) override;
    void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) override;

    int32_t numReponses = 0;
    std::unique_ptr<CAlertView> alert;
    bool bAsked = false;

private:
    CDefTexts* texts() const;
    void closeAlert();
};
