// The input dialog object ("jxinput"): asks the player for a text, a number, or a user name and a
// password in a modal dialog over the game, which pauses its run until a button is pressed. The
// answer is kept for the expressions and reported by two polled conditions.
//
// Every dialog raises the pause once and its button press lowers it once. A dialog asked while
// another is up waits its turn and is answered in turn: the object keeps every dialog it showed
// until it is answered. At its end the object closes the ones still open, unanswered, so none
// answers a dead object; destroyed while its frame goes on, it also lowers the pauses they raised.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CAlertView.h"
#include "CRunExtension.h"

class ModalInput;

class CRunjxinput : public CRunExtension, public IAlertViewDelegate {
public:
    static constexpr int32_t MAX_LIMIT = 1024;
    enum : int32_t { STATE_NONE = 0, STATE_OK = 1, STATE_CANCEL = 2 };
    enum : int32_t { CND_OK = 0, CND_CANCEL = 1 };
    enum : int32_t {
        ACT_ASKTEXT = 0,
        ACT_ASKNUMBER,
        ACT_ASKPASSWORD,
        ACT_ASKMULTILINE,
        ACT_ASKMULTILINE2,
        ACT_SETTEXT,
        ACT_SETNUMBER,
        ACT_SETPASSWORD,
        ACT_SETLIMIT,
        ACT_SETPASSWORDLIMIT,
    };
    enum : int32_t { EXP_TEXT = 0, EXP_NUMBER, EXP_PASSWORD };

    CRunjxinput();
    ~CRunjxinput() override;

    int32_t getNumberOfConditions() override { return 2; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    // The password is not part of it.
    void dumpFields(DumpSink& sink) override;

    void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) override;

    // The integer a text begins with: spaces, a sign and decimal digits, saturated to 32 bits; 0
    // when no digit follows.
    static int32_t numberOf(std::u16string_view text);

    int32_t state = STATE_NONE;
    std::u16string string;   // the next dialog's default text, then the text of the last OK
    std::u16string string2;  // the password
    int32_t limit = MAX_LIMIT, limit2 = MAX_LIMIT;  // stored only: no dialog applies them
    ModalInput* modalInput = nullptr;  // the last dialog shown while it is open (plain reference)
    // The dialogs shown and not yet answered, in the order they were asked.
    std::vector<std::unique_ptr<ModalInput>> dialogs;

private:
    void ask(int32_t kind, CActExtension* act);
};
