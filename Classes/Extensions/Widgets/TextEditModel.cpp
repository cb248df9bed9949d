/*
 * Holds the text of an edit box and turns keys, typed text and compositions into edits that can be
 * undone. Positions are 16-bit units of text_; cursor_ and anchor_ bound the selection and are
 * equal when there is none. Insertions and deletions go through replace, which records them in
 * history_, while setText bypasses it and empties the history. done_ counts the steps now applied,
 * and undo and redo move it back and forth. shown, shownCaret and fromShown convert to the
 * characters on display, where a composition stands at the cursor.
 */
#include "Widgets/TextEditModel.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace texteditmodel {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters of the text: a surrogate pair is one, as the text drawing reads it.
size_t characters(std::u16string_view s) {
    // A lone half counts as a character too: a letter, a pair and a lone half are four units but
    // three characters.
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (isHighSurrogate(s[i]) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) i++;
        n++;
    }
    return n;
}

}  // namespace texteditmodel


void TextEditModel::setText(std::u16string_view text) {
    // A text the game sets is kept whole, whatever the keyboard and the line rule: only what is
    // typed is filtered.
    text_.assign(text);
    composition_.clear();
    anchor_ = cursor_ = text_.size();
    // The game's text is not an edit of the box: the history starts again from it.
    history_.clear();
    done_ = 0;
    revision_++;
}

// insert asks this after turning breaks and tabs into spaces for a one-line field, so a
// digits-only field drops those spaces here. Only ASCII digits count as digits.
bool TextEditModel::takes(char32_t c) const {
    if (c == U'\n' || c == U'\t') return multiline && !digitsOnly;
    if (c < 0x20 || c == 0x7F) return false;
    return !digitsOnly || (c >= U'0' && c <= U'9');
}

// Filters the text first, then puts what is left in place of the selection. "a\r\nb" becomes
// "a\nb" in a multiline box and "a b" in a one-line field.
void TextEditModel::insert(std::u16string_view text) {
    std::u16string kept;
    for (size_t i = 0; i < text.size(); i++) {
        char16_t c = text[i];
        if (c == u'\r') {
            // A CR LF pair, or a CR alone, is one line break.
            if (i + 1 < text.size() && text[i + 1] == u'\n') continue;
            c = u'\n';
        }
        // A field keeps to one line: a space for each line break and tab.
        if ((c == u'\n' || c == u'\t') && !multiline) c = u' ';
        if (texteditmodel::isHighSurrogate(c) && i + 1 < text.size() && texteditmodel::isLowSurrogate(text[i + 1])) {
            // takes is not asked about a pair: it can be neither a control character nor one of
            // '0' to '9', so digitsOnly alone decides.
            if (!digitsOnly) kept.append(text.substr(i, 2));
            i++;
            continue;
        }
        if (texteditmodel::isHighSurrogate(c) || texteditmodel::isLowSurrogate(c)) continue;  // half a pair
        if (takes(c)) kept.push_back(c);
    }
    const size_t from = std::min(cursor_, anchor_), to = std::max(cursor_, anchor_);
    // One typed character without a selection may join the typing before it in one step.
    replace(from, to, kept, from == to && texteditmodel::characters(kept) == 1);
}

void TextEditModel::erase(size_t from, size_t to) { replace(from, to, u"", false); }

// from must not be greater than to, nor to greater than the text's length; callers order the two
// ends first.
void TextEditModel::replace(size_t from, size_t to, std::u16string_view with, bool typed) {
    // An edit that leaves the text as it was (a selection typed over with itself) is no step.
    if (std::u16string_view(text_).substr(from, to - from) != with) {
        // A new edit discards the undone steps: with three steps and two undone, only the first
        // stays. It also makes done_ equal to the history's size, so the joining branch below need
        // not change it.
        history_.resize(done_);
        Edit* last = history_.empty() ? nullptr : &history_.back();
        // Typing "a" at 0 and then "b" at 1 extends the first step to "ab", because 0 + 1 is where
        // the second starts; one undo then removes both.
        if (typed && last != nullptr && last->typed && last->removed.empty() &&
            last->at + last->inserted.size() == from && cursor_ == anchor_ && cursor_ == from) {
            last->inserted.append(with);
        } else {
            // The cursor and anchor are stored as they were before the edit, so undo brings the
            // selection back as well.
            history_.push_back({from, text_.substr(from, to - from), std::u16string(with), cursor_, anchor_, typed});
            done_ = history_.size();
        }
        text_.replace(from, to - from, with);
    }
    // Runs even when the text did not change, so typing over a selection with the same text still
    // collapses it.
    cursor_ = anchor_ = from + with.size();
    revision_++;
}

void TextEditModel::undo() {
    if (done_ == 0) return;
    // Steps are undone newest first, so the text is just as this step left it and its position and
    // lengths fit.
    const Edit& e = history_[--done_];
    text_.replace(e.at, e.inserted.size(), e.removed);
    cursor_ = e.cursorBefore;
    anchor_ = e.anchorBefore;
    revision_++;
}

void TextEditModel::redo() {
    if (done_ >= history_.size()) return;
    const Edit& e = history_[done_++];
    text_.replace(e.at, e.removed.size(), e.inserted);
    cursor_ = anchor_ = e.at + e.inserted.size();
    revision_++;
}

bool TextEditModel::commitComposition() {
    if (composition_.empty()) return false;
    const std::u16string composed = std::move(composition_);
    // A moved-from string has no specified content; this clear is what ends the composition.
    composition_.clear();
    insert(composed);
    return true;
}

// Moves by whole characters. With a pair in units 1 and 2, previous(3) is 1 and next(1) is 3.
size_t TextEditModel::previous(size_t at) const {
    if (at == 0) return 0;
    at--;
    if (at > 0 && texteditmodel::isLowSurrogate(text_[at]) && texteditmodel::isHighSurrogate(text_[at - 1])) at--;
    return at;
}

size_t TextEditModel::next(size_t at) const {
    if (at >= text_.size()) return text_.size();
    at++;
    if (at < text_.size() && texteditmodel::isLowSurrogate(text_[at]) && texteditmodel::isHighSurrogate(text_[at - 1])) at++;
    return at;
}

// The search begins before `at`, so a cursor standing on a break belongs to the line that break
// ends. In "ab\ncd", 2 gives 0 and 3 gives 3. At 0 there is nothing before, and at - 1 would wrap.
size_t TextEditModel::lineStart(size_t at) const {
    if (!multiline) return 0;
    size_t nl = at == 0 ? std::u16string::npos : text_.rfind(u'\n', at - 1);
    return nl == std::u16string::npos ? 0 : nl + 1;
}

// Gives the position of the break itself, not the one after it: in "ab\ncd", 0 gives 2 and 3 gives
// 5.
size_t TextEditModel::lineEnd(size_t at) const {
    if (!multiline) return text_.size();
    size_t nl = text_.find(u'\n', at);
    return nl == std::u16string::npos ? text_.size() : nl;
}

namespace texteditmodel {

// Whether the character at the unit is part of a word: a letter, a digit or a mark.
bool wordCharacter(std::u16string_view s, size_t at) {
    char32_t c = s[at];
    // Joins the two halves into one code point before asking ICU: D83D and DE00 give 0x10000 +
    // 0xF400 + 0x200 = 0x1F600.
    if (isHighSurrogate(s[at]) && at + 1 < s.size() && isLowSurrogate(s[at + 1]))
        c = 0x10000 + ((c - 0xD800) << 10) + (s[at + 1] - 0xDC00u);
    return u_isalnum(static_cast<UChar32>(c)) || (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0 ||
           c == U'_';
}

}  // namespace texteditmodel

// In "foo, bar", 5 goes back over the space and comma and then over "foo", to 0. wordEnd mirrors
// this: 3 goes to 8.
size_t TextEditModel::wordStart(size_t at) const {
    // A secure field's text is one word: its hidden spaces and punctuation stay hidden.
    if (secure) return 0;
    // Back over what is not a word, then over the word.
    while (at > 0 && !texteditmodel::wordCharacter(text_, previous(at))) at = previous(at);
    while (at > 0 && texteditmodel::wordCharacter(text_, previous(at))) at = previous(at);
    return at;
}

size_t TextEditModel::wordEnd(size_t at) const {
    if (secure) return text_.size();
    while (at < text_.size() && !texteditmodel::wordCharacter(text_, at)) at = next(at);
    while (at < text_.size() && texteditmodel::wordCharacter(text_, at)) at = next(at);
    return at;
}

// With extend the anchor stays put, so the selection runs from it to the new cursor.
void TextEditModel::moveTo(size_t at, bool extend) {
    cursor_ = std::min(at, text_.size());
    if (!extend) anchor_ = cursor_;
    // Typing after a move is a step of its own.
    if (done_ > 0) history_[done_ - 1].typed = false;
    revision_++;
}

TextEditModel::KeyResult TextEditModel::key(platform::EditKey key, uint32_t modifiers) {
    using platform::EditKey;
    const bool shift = (modifiers & platform::kShiftHeld) != 0, ctrl = (modifiers & platform::kCtrlHeld) != 0;
    const bool selected = cursor_ != anchor_;
    switch (key) {
        // At the start of the text the range is empty, and replace records no step for it.
        case EditKey::Backspace:
            if (selected)
                deleteSelection();
            else
                erase(ctrl ? wordStart(cursor_) : previous(cursor_), cursor_);
            break;
        case EditKey::Delete:
            if (selected)
                deleteSelection();
            else
                erase(cursor_, ctrl ? wordEnd(cursor_) : next(cursor_));
            break;
        // Without Shift or Ctrl, a selection collapses to its left edge instead of moving one
        // character from the cursor; Right does the same with the right edge.
        case EditKey::Left:
            if (ctrl)
                moveTo(wordStart(cursor_), shift);
            else if (selected && !shift)
                moveTo(std::min(cursor_, anchor_), false);
            else
                moveTo(previous(cursor_), shift);
            break;
        case EditKey::Right:
            if (ctrl)
                moveTo(wordEnd(cursor_), shift);
            else if (selected && !shift)
                moveTo(std::max(cursor_, anchor_), false);
            else
                moveTo(next(cursor_), shift);
            break;
        case EditKey::SelectAll:
            anchor_ = 0;
            cursor_ = text_.size();
            revision_++;
            break;
        case EditKey::Undo: undo(); break;
        case EditKey::Redo: redo(); break;
        case EditKey::Home: moveTo(ctrl ? 0 : lineStart(cursor_), shift); break;
        case EditKey::End: moveTo(ctrl ? text_.size() : lineEnd(cursor_), shift); break;
        case EditKey::Up:
        case EditKey::Down: {
            const size_t start = lineStart(cursor_);
            if (!multiline) {
                moveTo(key == EditKey::Up ? 0 : text_.size(), shift);
                break;
            }
            // The column is counted in units from the last line break, not from a wrap, and is not
            // remembered between presses. In "abcd\nef\nghij", Down from 3 stops at 7, the end of
            // "ef", and Down again goes to 10, column 2.
            const size_t column = cursor_ - start;
            size_t target;
            if (key == EditKey::Up) {
                if (start == 0) {
                    target = 0;
                } else {
                    // start - 1 is the break that ends the line above, so it serves both to find
                    // that line's start and to limit the column.
                    const size_t above = lineStart(start - 1);
                    target = std::min(above + column, start - 1);
                }
            } else {
                const size_t end = lineEnd(cursor_);
                if (end >= text_.size()) {
                    target = text_.size();
                } else {
                    target = std::min(end + 1 + column, lineEnd(end + 1));
                }
            }
            // A column inside a surrogate pair moves to the pair's start.
            if (target > 0 && target < text_.size() && texteditmodel::isLowSurrogate(text_[target]) && texteditmodel::isHighSurrogate(text_[target - 1]))
                target--;
            moveTo(target, shift);
            break;
        }
        case EditKey::Enter:
            // A one-line field leaves its text alone and hands Enter back to the caller through
            // the result.
            if (!multiline) return KeyResult::Return;
            insert(u"\n");
            break;
        case EditKey::Escape: return KeyResult::Escape;
        default: break;
    }
    return KeyResult::None;
}

std::u16string TextEditModel::selection() const {
    // The text of a secure field is not given out, even when part of it is selected.
    if (secure || cursor_ == anchor_) return std::u16string();
    const size_t from = std::min(cursor_, anchor_);
    return text_.substr(from, std::max(cursor_, anchor_) - from);
}

void TextEditModel::deleteSelection() { erase(std::min(cursor_, anchor_), std::max(cursor_, anchor_)); }

std::u16string TextEditModel::shown() const {
    if (!secure) return text_.substr(0, cursor_) + composition_ + text_.substr(cursor_);
    // One bullet per character, not per unit, so shownCaret and fromShown count the same way for
    // hidden and plain text.
    return std::u16string(texteditmodel::characters(text_) + texteditmodel::characters(composition_), u'\u2022');
}

size_t TextEditModel::shownCaret() const {
    return texteditmodel::characters(std::u16string_view(text_).substr(0, cursor_)) + texteditmodel::characters(composition_);
}

size_t TextEditModel::fromShown(size_t at) const {
    const size_t before = texteditmodel::characters(std::u16string_view(text_).substr(0, cursor_));
    const size_t composed = texteditmodel::characters(composition_);
    // A place inside the composition maps to the cursor, and one after it loses the composition's
    // length. With the cursor after 2 characters and 3 composed, 4 gives 2 and 6 gives 3.
    if (at > before) at = at < before + composed ? before : at - composed;
    // The unit where character `at` begins.
    size_t unit = 0;
    for (size_t seen = 0; unit < text_.size() && seen < at; seen++) unit = next(unit);
    return unit;
}

// Takes units of text_, as fromShown returns them; a place between the halves of a pair goes to
// the pair's start.
void TextEditModel::placeCursor(size_t at) {
    at = std::min(at, text_.size());
    if (at > 0 && at < text_.size() && texteditmodel::isLowSurrogate(text_[at]) && texteditmodel::isHighSurrogate(text_[at - 1])) at--;
    moveTo(at, false);
}
