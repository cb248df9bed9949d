// The modal text-entry dialog the input-dialog extension object and the high-score table show:
// a title, a message, a cancel button and an OK button, and one field (a text or a number) or two
// (a name and a password). The caller is the delegate: button 0 cancel, 1 OK; it then reads text
// and password.
#pragma once

#include "CAlertView.h"

class ModalInput : public CAlertView {
public:
    static std::unique_ptr<ModalInput> initStringWithTitle(std::u16string title, std::u16string message,
                                                           IAlertViewDelegate* delegate, std::u16string cancel,
                                                           std::u16string ok);
    static std::unique_ptr<ModalInput> initNumberWithTitle(std::u16string title, std::u16string message,
                                                           IAlertViewDelegate* delegate, std::u16string cancel,
                                                           std::u16string ok);
    static std::unique_ptr<ModalInput> initNamePasswordWithTitle(std::u16string title, std::u16string message,
                                                                 IAlertViewDelegate* delegate, std::u16string cancel,
                                                                 std::u16string ok);

    // The first field's text.
    std::u16string text() const;
    // The password field's text in the name-and-password kind, else the first field's.
    std::u16string password() const;
    void resignTextField() {}

    CTextField* textField = nullptr;      // plain references to fields the alert owns
    CTextField* passwordField = nullptr;

private:
    ModalInput(std::u16string title, std::u16string message, IAlertViewDelegate* delegate, std::u16string cancel,
               std::u16string ok);
};
