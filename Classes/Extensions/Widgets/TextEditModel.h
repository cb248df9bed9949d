// The editing of a text field or a text view: the text, the cursor and the selection (the text
// between the anchor and the cursor), the text being composed, and what typed text and the edit
// keys do to them. A field keeps to one line; a view takes line breaks and moves between its lines.
// A digits-only field drops every other character; a secure field hands out no selection, so
// nothing of it can be copied. Positions count 16-bit units and never split a surrogate pair.
//
// The model keeps a history of its own edits (typing, deleting, pasting, the composition committed)
// that Undo and Redo walk; a run of typed characters is one step. A text the game sets begins a new
// history. With Ctrl, Left and Right move by word (Right to the end of the word), Backspace and
// Delete delete to there; a secure field's text is one word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "WindowEvents.h"

class TextEditModel {
public:
    // What a key asks of the control beyond the edit.
    enum class KeyResult { None, Return, Escape };

    bool multiline = false;
    bool digitsOnly = false;
    bool secure = false;

    const std::u16string& text() const { return text_; }
    // Counts the changes of the text, the cursor, the selection and the composition: the same
    // count, the same of all four.
    uint64_t revision() const { return revision_; }
    size_t cursor() const { return cursor_; }
    size_t anchor() const { return anchor_; }
    // Replaces the text with exactly the one given (tabs, line breaks and all, even in a field);
    // the cursor goes to its end, nothing selected, no composition.
    void setText(std::u16string_view text);
    // Typed or pasted text in place of the selection, the characters the control does not take
    // left out. A CR LF pair, a CR or an LF is one line break; a view keeps line breaks and tabs, a
    // field takes a space for each.
    void insert(std::u16string_view text);
    KeyResult key(platform::EditKey key, uint32_t modifiers);
    // The selected text; empty when nothing is selected or the field is secure.
    std::u16string selection() const;
    void deleteSelection();
    // The text being composed at the cursor, not yet committed; empty ends it.
    void compose(std::u16string_view text) {
        composition_ = text;
        revision_++;
    }
    const std::u16string& composition() const { return composition_; }
    // The text being composed becomes the box's own, at the cursor; false when there was none.
    bool commitComposition();
    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < history_.size(); }
    // The text as the control shows it: the composition at the cursor, a secure field's
    // characters as dots.
    std::u16string shown() const;
    // Where the caret stands in the shown text (after the composition), in characters.
    size_t shownCaret() const;
    // The position in the text of the character `at` of the shown text (one inside the composition
    // is the cursor's).
    size_t fromShown(size_t at) const;
    // The cursor goes to the position (to the start of a surrogate pair it would split), nothing
    // selected.
    void placeCursor(size_t at);

private:
    bool takes(char32_t c) const;
    size_t previous(size_t at) const;  // the position one character before
    size_t next(size_t at) const;      // one character after
    size_t lineStart(size_t at) const;
    size_t lineEnd(size_t at) const;
    size_t wordStart(size_t at) const;  // the start of the word before the position
    size_t wordEnd(size_t at) const;    // the end of the word after it
    void moveTo(size_t at, bool extend);
    void erase(size_t from, size_t to);
    // Puts the text in place of the units from..to, recording the edit; a typed character may join
    // the step before it.
    void replace(size_t from, size_t to, std::u16string_view with, bool typed);
    void undo();
    void redo();

    // One edit: at `at`, `removed` gave way to `inserted`; the cursor and anchor before it.
    struct Edit {
        size_t at;
        std::u16string removed, inserted;
        size_t cursorBefore, anchorBefore;
        bool typed;
    };
    std::vector<Edit> history_;
    size_t done_ = 0;  // the edits of the history in the text; those after it are undone

    std::u16string text_, composition_;
    size_t cursor_ = 0, anchor_ = 0;
    uint64_t revision_ = 0;
};
