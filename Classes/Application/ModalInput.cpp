/*
 * Builds the text-entry alerts on top of CAlertView. Each factory starts from the single-field
 * dialog and then adjusts the keyboard or adds a second field, so the two buttons and the first
 * field are set up in one place.
 */
#include "ModalInput.h"

ModalInput::ModalInput(std::u16string t, std::u16string m, IAlertViewDelegate* d, std::u16string cancel,
                       std::u16string ok)
    : CAlertView(std::move(t), std::move(m), d) {
    // Cancel is added before OK because delegates tell the buttons apart by index, 0 and 1.
    cancelButtonIndex = addButtonWithTitle(cancel);
    okButtonIndex = addButtonWithTitle(ok);
}

std::unique_ptr<ModalInput> ModalInput::initStringWithTitle(std::u16string title, std::u16string message,
                                                            IAlertViewDelegate* delegate, std::u16string cancel,
                                                            std::u16string ok) {
    // The constructor is private, so std::make_unique cannot reach it and the object is created
    // with new.
    std::unique_ptr<ModalInput> input(
        new ModalInput(std::move(title), std::move(message), delegate, std::move(cancel), std::move(ok)));
    input->textField = input->addTextField();
    return input;
}

// Only the keyboard differs from the text dialog: text() still returns a string, which the caller
// has to convert.
std::unique_ptr<ModalInput> ModalInput::initNumberWithTitle(std::u16string title, std::u16string message,
                                                            IAlertViewDelegate* delegate, std::u16string cancel,
                                                            std::u16string ok) {
    auto input = initStringWithTitle(std::move(title), std::move(message), delegate, std::move(cancel), std::move(ok));
    input->textField->keyboard = CTextField::Keyboard::NumberPad;
    return input;
}

std::unique_ptr<ModalInput> ModalInput::initNamePasswordWithTitle(std::u16string title, std::u16string message,
                                                                  IAlertViewDelegate* delegate, std::u16string cancel,
                                                                  std::u16string ok) {
    auto input = initStringWithTitle(std::move(title), std::move(message), delegate, std::move(cancel), std::move(ok));
    // Added after the name field, so textField remains the name and text() works the same in each
    // kind of dialog.
    input->passwordField = input->addTextField();
    input->passwordField->secureTextEntry = true;
    return input;
}

std::u16string ModalInput::text() const { return textField != nullptr ? textField->text : std::u16string(); }

std::u16string ModalInput::password() const {
    // A dialog with one field has no passwordField, so this returns the same string as text().
    const CTextField* field = passwordField != nullptr ? passwordField : textField;
    return field != nullptr ? field->text : std::u16string();
}
