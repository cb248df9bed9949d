/*
 * Asks the player for input in modal dialogs and keeps the last accepted answer for events to
 * read. An ask action pauses the run, builds a dialog with this object as its delegate and stores
 * it in a list before showing it. The button press comes back through
 * alertViewClickedButtonAtIndex, which takes the dialog off the list, records the answer and
 * state, and resumes the run. Pauses and resumes have to stay paired, one of each per dialog.
 */
#include "Widgets/CRunjxinput.h"

#include <algorithm>
#include <string>

#include "CActExtension.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DumpSink.h"
#include "IRunAppHost.h"
#include "ModalInput.h"
#include "StringUtilities.h"
#include "Utility/UtilityText.h"

namespace {

// Who shows dialogs: the root application's view, for a sub-application's objects too.
IAlertHost* alertHostOf(CRun* rh) {
    CRunApp* root = rh != nullptr ? rh->rhApp : nullptr;
    while (root != nullptr && root->parentApp != nullptr) root = root->parentApp;
    // Null when there is no application or the root has no host.
    return root != nullptr && root->host != nullptr ? root->host->alertHost() : nullptr;
}

}  // namespace

CRunjxinput::CRunjxinput() = default;
CRunjxinput::~CRunjxinput() = default;

bool CRunjxinput::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    limit = limit2 = MAX_LIMIT;
    string.clear();
    string2.clear();
    state = STATE_NONE;
    modalInput = nullptr;
    return true;
}

// The number of open dialogs is taken before the list is cleared, since each holds one pause: with
// two open and fast false, the run is resumed twice.
void CRunjxinput::destroyRunObject(bool fast) {
    // Closed unanswered: no answer reaches the dead object.
    const size_t open = dialogs.size();
    for (auto& dialog : dialogs) {
        // Cleared before the dismissal, which could otherwise report a button press and erase from
        // the list while this loop walks it.
        dialog->delegate = nullptr;
        dialog->dismiss();
    }
    dialogs.clear();
    modalInput = nullptr;
    // Destroyed while its frame goes on, the pauses of the dialogs go with them; at the frame's end
    // the run goes too.
    if (!fast && rh != nullptr)
        for (size_t i = 0; i < open; i++) rh->resume();
}

void CRunjxinput::ask(int32_t kind, CActExtension* act) {
    std::u16string title = act->getParamExpString(rh, 0);
    std::u16string message = act->getParamExpString(rh, 1);
    rh->pause();
    // The previous dialog, if still open, stays up and is answered in its turn.
    std::unique_ptr<ModalInput> input;
    // The plain text kind and both multi-line kinds share the last branch.
    if (kind == ACT_ASKNUMBER)
        input = ModalInput::initNumberWithTitle(std::move(title), std::move(message), this, u"Cancel", u"OK");
    else if (kind == ACT_ASKPASSWORD)
        input = ModalInput::initNamePasswordWithTitle(std::move(title), std::move(message), this, u"Cancel", u"OK");
    else
        input = ModalInput::initStringWithTitle(std::move(title), std::move(message), this, u"Cancel", u"OK");
    if (input->textField != nullptr) input->textField->text = string;
    // Stays valid after the move below, which hands over ownership without moving the dialog
    // itself.
    modalInput = input.get();
    dialogs.push_back(std::move(input));
    modalInput->show(alertHostOf(rh));
}

void CRunjxinput::alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) {
    auto it = std::find_if(dialogs.begin(), dialogs.end(), [&](const auto& d) { return d.get() == alert; });
    // A dialog not on the list has no pause to give back, so the run is not resumed.
    if (it == dialogs.end()) return;
    // Closed by now: it goes once read.
    std::unique_ptr<ModalInput> answered = std::move(*it);
    dialogs.erase(it);
    // With A and then B open, answering A leaves this pointing at B.
    if (modalInput == answered.get()) modalInput = nullptr;
    // The buttons count from 0 in the order Cancel, OK. Any index but 1 keeps the earlier string
    // and string2.
    if (index == 1) {
        string = answered->text();
        string2 = answered->password();
        state = STATE_OK;
    } else {
        state = STATE_CANCEL;
    }
    answered->resignTextField();
    answered.reset();
    // Comes last, so that the answer and state are in place when the run goes on.
    if (rh != nullptr) rh->resume();
}

// A match uses the answer up: after OK, the first CND_OK test is true and the next is false.
// Testing for the other outcome leaves the state as it is.
bool CRunjxinput::condition(int32_t num, CCndExtension*) {
    const int32_t wanted = num == CND_OK ? STATE_OK : num == CND_CANCEL ? STATE_CANCEL : -1;
    if (wanted < 0 || state != wanted) return false;
    state = STATE_NONE;
    return true;
}

void CRunjxinput::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case ACT_ASKTEXT:
        case ACT_ASKNUMBER:
        case ACT_ASKPASSWORD:
        case ACT_ASKMULTILINE:
        case ACT_ASKMULTILINE2: ask(num, act); return;
        case ACT_SETTEXT: string = act->getParamExpString(rh, 0); return;
        case ACT_SETNUMBER: string = asciiToText(std::to_string(act->getParamExpression(rh, 0))); return;
        case ACT_SETPASSWORD: string2 = act->getParamExpString(rh, 0); return;
        case ACT_SETLIMIT:
        case ACT_SETPASSWORDLIMIT: {
            // Capped from above only: 5000 is stored as 1024, while a negative number is stored
            // unchanged.
            const int32_t v = act->getParamExpression(rh, 0);
            (num == ACT_SETLIMIT ? limit : limit2) = v <= MAX_LIMIT ? v : MAX_LIMIT;
            return;
        }
        default: return;
    }
}

int32_t CRunjxinput::numberOf(std::u16string_view text) { return utilitytext::decimalInteger(text); }

CValue* CRunjxinput::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        case EXP_TEXT: return rh->getTempString(string);
        // Parsed from the text at each read, so it also follows ACT_SETTEXT and ACT_SETNUMBER.
        case EXP_NUMBER: return rh->getTempValue(numberOf(string));
        case EXP_PASSWORD: return rh->getTempString(string2);
        default: return nullptr;
    }
}

void CRunjxinput::dumpFields(DumpSink& sink) {
    sink.integer("state", state);
    sink.text("answer", string);
    sink.integer("limit", limit);
    sink.integer("passwordLimit", limit2);
    // Also the number of pauses this object currently holds on the run.
    sink.integer("openDialogs", static_cast<int64_t>(dialogs.size()));
}
