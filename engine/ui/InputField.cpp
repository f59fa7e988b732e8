/*
 * Lets the user edit a string through keys, pointer and clipboard and shows it in a Text
 * component. The text lives in chars_ as code points, with text_ as its UTF-8 copy; anchor_ and
 * focus_ are positions in chars_, and the span between them is the selection. While the field has
 * focus, OnUpdateSelected runs ProcessKeys, whose edits go through Insert, Backspace or
 * ForwardDelete into Set, which stores the text, refreshes the label and tells listeners.
 * ActivateInputField and DeactivateInputField open and close an edit, and the caret object asks
 * CaretRects what to draw. Positions on screen come from the Text's caret stops, so the label has
 * to show one character for each one stored.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/runtime/Clipboard.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/InputFieldCaret.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace engine {

namespace {

// These names and those in the three tables below are what the saved fields hold, so a renamed
// entry no longer matches templates written with the old one.
constexpr std::array<const char*, 10> CONTENT_TYPES{"Standard",     "Autocorrected", "IntegerNumber", "DecimalNumber",
                                                    "Alphanumeric", "Name",          "EmailAddress",  "Password",
                                                    "Pin",          "Custom"};
constexpr std::array<const char*, 3> LINE_TYPES{"SingleLine", "MultiLineSubmit", "MultiLineNewline"};
constexpr std::array<const char*, 3> INPUT_TYPES{"Standard", "AutoCorrect", "Password"};
constexpr std::array<const char*, 6> VALIDATIONS{"None", "Integer", "Decimal", "Alphanumeric", "Name", "EmailAddress"};

// Writes UTF-8: the lead byte carries the length mark and top bits, each following byte six more
// bits. U+00E9 becomes C3 A9, since E9 shifted right by 6 is 3 and its low six bits are 29.
std::string Encode(const std::u32string& s) {
    std::string out;
    // One byte per character is the least that can be needed; longer ones make the string grow.
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsLetter(char32_t c) {
    // No character tables are used: beyond ASCII everything from U+00C0 up counts as a letter
    // except the multiplication and division signs. Callers that want ASCII alone add their own ch
    // < 0x80 test.
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
// Both case tests know ASCII alone, so the capitalising in Insert leaves accented letters as they
// were typed.
bool IsLower(char32_t c) { return c >= U'a' && c <= U'z'; }
bool IsUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool IsWordChar(char32_t c) { return IsLetter(c) || IsDigit(c) || c == U'_'; }
bool Ctrl() { return Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl); }
bool Shift() { return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift); }

}  // namespace

// ---- properties -------------------------------------------------------------------------------

void InputField::SetText(const std::string& value) { Set(TextLayout::Decode(value), true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Set(TextLayout::Decode(value), false); }

// Cuts the text to the limits, drops line breaks from a single-line field, then stores it.
// Validate is not consulted, so text set by the program may hold characters that typing would
// refuse.
void InputField::Set(std::u32string value, bool notify) {
    if (value.size() > MAX_LENGTH) {
        // Warned once per field; Insert shares the flag.
        if (!warnedLength_)
            Debug::LogWarning("InputField: text longer than " + std::to_string(MAX_LENGTH) + " characters is cut");
        warnedLength_ = true;
        value.resize(MAX_LENGTH);
    }
    if (characterLimit_ > 0 && value.size() > static_cast<std::size_t>(characterLimit_))
        value.resize(static_cast<std::size_t>(characterLimit_));
    if (!multiLine()) std::erase_if(value, [](char32_t c) { return c == U'\n' || c == U'\r'; });
    // Compared before the move, because afterwards chars_ is the new text. Callers must therefore
    // leave the old text in chars_ until they get here.
    const bool changed = value != chars_;
    chars_ = std::move(value);
    text_ = Encode(chars_);
    const int n = static_cast<int>(chars_.size());
    // A shorter text may leave both ends past its end; they are pulled back before the label and
    // the caret use them.
    anchor_ = std::clamp(anchor_, 0, n);
    focus_ = std::clamp(focus_, 0, n);
    UpdateLabel();
    // Comes last so that a listener finds text, positions and label already in agreement.
    if (changed && notify) onValueChanged_.Invoke(text_);
}

// The reference and the path both go to the lookup. Deserialize clears the reference and sets just
// the path, so the component is found on a later use and not while loading.
Text* InputField::textComponent() const { return ObjectPath::Component(textComponent_, gameObject(), textPath_); }
void InputField::SetTextComponent(Text* t) {
    textComponent_ = Ref<Text>(t);
    // The path is relative to this object, and it is the form in which Serialize saves the link.
    textPath_ = t ? ObjectPath::Relative(gameObject(), t->gameObject()) : std::string();
    UpdateLabel();
}
Graphic* InputField::placeholder() const { return ObjectPath::Component(placeholder_, gameObject(), placeholderPath_); }
void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = Ref<Graphic>(g);
    placeholderPath_ = g ? ObjectPath::Relative(gameObject(), g->gameObject()) : std::string();
    UpdateLabel();
}

void InputField::SetCharacterLimit(int n) {
    // Zero means no limit but MAX_LENGTH, and negative numbers become zero. Setting the text again
    // cuts what is already there and notifies if that changed it.
    characterLimit_ = std::max(0, n);
    Set(chars_, true);
}

void InputField::SetContentType(ContentType t) {
    contentType_ = t;
    // A content type is a preset for line type, input type and validation. Standard and
    // Autocorrected leave the line type alone, and Custom leaves all three.
    switch (t) {
        case ContentType::Standard:
            lineType_ = lineType_, inputType_ = InputType::Standard, validation_ = CharacterValidation::None;
            break;
        case ContentType::Autocorrected:
            inputType_ = InputType::AutoCorrect, validation_ = CharacterValidation::None;
            break;
        case ContentType::IntegerNumber:
            lineType_ = LineType::SingleLine, inputType_ = InputType::Standard,
            validation_ = CharacterValidation::Integer;
            break;
        case ContentType::DecimalNumber:
            lineType_ = LineType::SingleLine, inputType_ = InputType::Standard,
            validation_ = CharacterValidation::Decimal;
            break;
        case ContentType::Alphanumeric:
            lineType_ = LineType::SingleLine, inputType_ = InputType::Standard,
            validation_ = CharacterValidation::Alphanumeric;
            break;
        case ContentType::Name:
            lineType_ = LineType::SingleLine, inputType_ = InputType::Standard, validation_ = CharacterValidation::Name;
            break;
        case ContentType::EmailAddress:
            lineType_ = LineType::SingleLine, inputType_ = InputType::Standard,
            validation_ = CharacterValidation::EmailAddress;
            break;
        case ContentType::Password:
            lineType_ = LineType::SingleLine, inputType_ = InputType::Password, validation_ = CharacterValidation::None;
            break;
        case ContentType::Pin:
            lineType_ = LineType::SingleLine, inputType_ = InputType::Password,
            validation_ = CharacterValidation::Integer;
            break;
        case ContentType::Custom: break;
    }
    // A preset may have made the field single-line or a password, so the text passes through Set
    // again to lose its line breaks and have its label redrawn. Existing characters are not
    // checked against the new validation.
    Set(chars_, true);
}

void InputField::SetLineType(LineType t) {
    lineType_ = t;
    // The other presets are single-line by definition, so asking one of them for several lines
    // turns it into Custom. Input type and validation stay as that preset left them.
    if (t != LineType::SingleLine && contentType_ != ContentType::Standard &&
        contentType_ != ContentType::Autocorrected)
        contentType_ = ContentType::Custom;
    Set(chars_, true);
}
void InputField::SetInputType(InputType t) {
    inputType_ = t;
    // Once one part is chosen by hand the preset no longer describes the field. Deserialize also
    // reads the input type and validation back for Custom alone.
    contentType_ = ContentType::Custom;
    UpdateLabel();
}
void InputField::SetCharacterValidation(CharacterValidation v) {
    validation_ = v;
    contentType_ = ContentType::Custom;
}

// Moving both ends to one place leaves a caret without a selection.
void InputField::SetCaretPosition(int p) {
    SetSelectionAnchorPosition(p);
    SetSelectionFocusPosition(p);
}
void InputField::SetSelectionAnchorPosition(int p) {
    // Positions lie between characters: 0 is before the first and the text's length is after the
    // last, so the length itself is allowed.
    anchor_ = std::clamp(p, 0, static_cast<int>(chars_.size()));
    ResetBlink();
}
void InputField::SetSelectionFocusPosition(int p) {
    focus_ = std::clamp(p, 0, static_cast<int>(chars_.size()));
    ResetBlink();
}
void InputField::MoveTextStart(bool shift) { MoveCaret(0, shift); }
void InputField::MoveTextEnd(bool shift) { MoveCaret(static_cast<int>(chars_.size()), shift); }
void InputField::SelectAll() {
    anchor_ = 0;
    focus_ = static_cast<int>(chars_.size());
    ResetBlink();
}

// ---- editing ----------------------------------------------------------------------------------

bool InputField::Validate(const std::u32string& cur, int pos, char32_t ch) const {
    // cur is the text without the selection and pos the place where ch would go. Line breaks
    // depend on the line type alone, whatever the validation.
    if (ch == U'\n' || ch == U'\r') return multiLine();
    // Control characters are refused for each validation, which includes the tab.
    if (ch < 0x20 || ch == 0x7F) return false;
    const std::size_t p = static_cast<std::size_t>(pos);
    switch (validation_) {
        case CharacterValidation::None: return true;
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal: {
            const bool hasSign = !cur.empty() && cur[0] == U'-';
            // The sign goes first and once. In "-5" a digit at position 0 is refused too, as it
            // would end up in front of the sign.
            if (ch == U'-') return pos == 0 && !hasSign;
            if (hasSign && pos == 0) return false;  // nothing before the sign
            if (IsDigit(ch)) return true;
            // Either separator is accepted, but one in total: "1.5" takes neither another point
            // nor a comma.
            if (validation_ == CharacterValidation::Decimal && (ch == U'.' || ch == U','))
                return cur.find(U'.') == std::u32string::npos && cur.find(U',') == std::u32string::npos;
            return false;
        }
        case CharacterValidation::Alphanumeric: return IsDigit(ch) || (ch < 0x80 && IsLetter(ch));
        case CharacterValidation::Name: {
            const char32_t before = p > 0 ? cur[p - 1] : U' ';
            if (IsLetter(ch)) return true;
            // A space needs a character before it that is not a space, and none may follow, so
            // names neither start with a space nor get two in a row.
            if (ch == U' ') return p > 0 && before != U' ' && (p >= cur.size() || cur[p] != U' ');
            if (ch == U'\'')
                return p > 0 && before != U' ' && before != U'\'' && cur.find(U'\'') == std::u32string::npos;
            return false;
        }
        case CharacterValidation::EmailAddress: {
            if (IsDigit(ch) || (ch < 0x80 && IsLetter(ch))) return true;
            // A second @ is refused wherever it is typed.
            if (ch == U'@') return cur.find(U'@') == std::u32string::npos;
            static const std::u32string symbols = U"!#$%&'*+-/=?^_`{|}~";
            if (symbols.find(ch) != std::u32string::npos) return true;
            if (ch == U'.') {
                const char32_t after = p < cur.size() ? cur[p] : U' ';
                // A dot may not come first or touch another dot on either side, so both neighbours
                // of the insertion point are examined.
                return p > 0 && cur[p - 1] != U'.' && after != U'.';
            }
            return false;
        }
    }
    return true;
}

void InputField::DeleteSelection() {
    if (anchor_ == focus_) return;
    const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
    // Changes chars_ and the positions alone; text_, the label and the listeners are left to the
    // caller, which has to finish through Set.
    chars_.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    anchor_ = focus_ = a;
}

// Replaces the selection with the characters that pass validation. It works on a copy, so that Set
// can still compare the result with the old text.
void InputField::Insert(const std::u32string& typed) {
    if (readOnly) return;
    std::u32string next = chars_;
    const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
    next.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    int pos = a;
    const std::size_t limit = characterLimit_ > 0 ? static_cast<std::size_t>(characterLimit_) : MAX_LENGTH;
    std::u32string accepted;
    for (char32_t ch : typed) {
        // The selection has already been taken out of next, so replacing text in a full field
        // works: at a limit of 5 with 2 characters selected, 2 new ones fit.
        if (next.size() + accepted.size() >= std::min(limit, MAX_LENGTH)) {
            // The user's own limit cuts silently; the warning is for MAX_LENGTH.
            if (characterLimit_ == 0 && !warnedLength_)
                Debug::LogWarning("InputField: text longer than " + std::to_string(MAX_LENGTH) + " characters is cut");
            warnedLength_ = warnedLength_ || characterLimit_ == 0;
            break;
        }
        if (ch == U'\r') ch = U'\n';
        const int at = pos + static_cast<int>(accepted.size());
        // Without a validation the answer depends on ch alone, so no probe text is built. This
        // spares a copy of the whole text for each character of a long paste.
        if (validation_ == CharacterValidation::None) {
            if (!Validate(next, at, ch)) continue;
            accepted.push_back(ch);
            continue;
        }
        // Validation sees the text with what was accepted so far in place.
        std::u32string probe = next;
        probe.insert(static_cast<std::size_t>(pos), accepted);
        if (!Validate(probe, at, ch)) continue;
        // Capitalises the first letter of each word and lowers the rest: "mARY ann" becomes "Mary
        // Ann". Only a space starts a word, so the letter after an apostrophe is lowered.
        if (validation_ == CharacterValidation::Name && IsLetter(ch)) {
            const bool wordStart = at == 0 || probe[static_cast<std::size_t>(at - 1)] == U' ';
            if (wordStart && IsLower(ch)) ch = ch - U'a' + U'A';
            if (!wordStart && IsUpper(ch)) ch = ch - U'A' + U'a';
        }
        accepted.push_back(ch);
    }
    // With a selection the edit goes on even if no character was accepted, and the selected text
    // is removed.
    if (accepted.empty() && a == b) return;
    next.insert(static_cast<std::size_t>(pos), accepted);
    pos += static_cast<int>(accepted.size());
    // Moved before Set, so that listeners see the caret after the new text; Set clamps it if it
    // cuts the result.
    anchor_ = focus_ = pos;
    Set(std::move(next), true);
    ResetBlink();
}

void InputField::Backspace() {
    if (readOnly) return;
    if (anchor_ != focus_) {
        // DeleteSelection edits chars_ in place, so the old text is put back before Set. Otherwise
        // Set would find no difference and listeners would not be told. With "abcd" and 1 to 3
        // selected the result is "ad" with the caret at 1.
        std::u32string before = chars_;
        DeleteSelection();
        std::u32string after = chars_;
        chars_ = before;
        Set(std::move(after), true);
    } else if (focus_ > 0) {
        std::u32string next = chars_;
        next.erase(static_cast<std::size_t>(focus_ - 1), 1);
        // The caret steps back before the text changes, so a listener called by Set sees it where
        // the character was.
        anchor_ = focus_ = focus_ - 1;
        Set(std::move(next), true);
    }
    ResetBlink();
}

void InputField::ForwardDelete() {
    if (readOnly) return;
    if (anchor_ != focus_) {
        // A selection is removed in the same way whichever key was pressed.
        Backspace();
        return;
    }
    if (focus_ < static_cast<int>(chars_.size())) {
        std::u32string next = chars_;
        // Takes out the character after the caret, so neither position moves.
        next.erase(static_cast<std::size_t>(focus_), 1);
        Set(std::move(next), true);
    }
    ResetBlink();
}

void InputField::MoveCaret(int to, bool shift) {
    // The clamp lets callers ask for one step beyond either end, as the arrow keys do with focus_
    // - 1 and focus_ + 1.
    focus_ = std::clamp(to, 0, static_cast<int>(chars_.size()));
    // With shift the anchor stays behind and the span to it becomes the selection.
    if (!shift) anchor_ = focus_;
    ResetBlink();
}

int InputField::WordLeft(int from) const {
    // Skips what is not part of a word, then the word itself. In "foo, bar" the end leads to 5,
    // before "bar", and from there to 0.
    int i = from;
    while (i > 0 && !IsWordChar(chars_[static_cast<std::size_t>(i - 1)])) --i;
    while (i > 0 && IsWordChar(chars_[static_cast<std::size_t>(i - 1)])) --i;
    return i;
}

int InputField::WordRight(int from) const {
    const int n = static_cast<int>(chars_.size());
    // Skips the rest of the word, then the gap, so it stops where the next word starts: in "foo,
    // bar" from 0 to 5.
    int i = from;
    while (i < n && IsWordChar(chars_[static_cast<std::size_t>(i)])) ++i;
    while (i < n && !IsWordChar(chars_[static_cast<std::size_t>(i)])) ++i;
    return i;
}

int InputField::LineMove(int from, int lines) const {
    Text* t = textComponent();
    // Without a label there are no lines to go by, so up means the start and down the end.
    if (!t) return lines < 0 ? 0 : static_cast<int>(chars_.size());
    // The index of a stop is used as a position in the text, which is why the nearest stop found
    // below can be returned as it is.
    const std::vector<CaretStop> stops = t->CaretStops();
    if (stops.empty() || from >= static_cast<int>(stops.size())) return from;
    const CaretStop here = stops[static_cast<std::size_t>(from)];
    const int target = here.line + lines;
    int best = -1;
    float bestDistance = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i].line != target) continue;
        const float d = std::fabs(stops[i].x - here.x);
        // Picks the stop on the target line nearest in x: from x = 40, stops at 30, 38 and 55 give
        // the one at 38. On a tie the earlier stop wins. No column is remembered, so each move
        // measures from where the caret now is.
        if (best < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
    }
    // No such line: above the first one leads to the start, below the last to the end.
    if (best < 0) return lines < 0 ? 0 : static_cast<int>(chars_.size());
    return best;
}

void InputField::ProcessKeys() {
    // The label is rebuilt for a composition only when its text has changed since the last call.
    if (const std::u32string composing = TextLayout::Decode(Input::compositionString()); composing != composition_) {
        composition_ = composing;
        UpdateLabel();
    }
    const bool shift = Shift(), ctrl = Ctrl();
    if (ctrl && Input::GetKeyDown(KeyCode::A)) SelectAll();
    // A password is never put on the clipboard.
    if (ctrl && Input::GetKeyDown(KeyCode::C) && inputType_ != InputType::Password && anchor_ != focus_) {
        const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
        Clipboard::SetText(Encode(chars_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a))));
    }
    // Cutting from a password field still deletes, without copying. In a read-only field it is the
    // other way round: the text is copied and Backspace then refuses to remove it.
    if (ctrl && Input::GetKeyDown(KeyCode::X) && anchor_ != focus_) {
        if (inputType_ != InputType::Password) {
            const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
            Clipboard::SetText(Encode(chars_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a))));
        }
        Backspace();
    }
    // Pasted text goes through Insert and so meets the validation and the limit. A line break in
    // it is refused by a single-line field and does not submit, unlike a typed one.
    if (ctrl && Input::GetKeyDown(KeyCode::V)) Insert(TextLayout::Decode(Clipboard::GetText()));
    if (Input::GetKeyDown(KeyCode::Delete)) ForwardDelete();
    if (Input::GetKeyDown(KeyCode::LeftArrow)) {
        // Without shift a selection collapses to its left end and the caret takes no step; the
        // right arrow does the same at the other end.
        if (!shift && anchor_ != focus_) MoveCaret(std::min(anchor_, focus_), false);
        else MoveCaret(ctrl ? WordLeft(focus_) : focus_ - 1, shift);
    }
    if (Input::GetKeyDown(KeyCode::RightArrow)) {
        if (!shift && anchor_ != focus_) MoveCaret(std::max(anchor_, focus_), false);
        else MoveCaret(ctrl ? WordRight(focus_) : focus_ + 1, shift);
    }
    if (Input::GetKeyDown(KeyCode::Home)) MoveCaret(ctrl || !multiLine() ? 0 : LineMove(focus_, 0) - 0, shift);
    if (Input::GetKeyDown(KeyCode::End)) MoveCaret(static_cast<int>(chars_.size()), shift);
    // In a single line, up and down go to the start and the end.
    if (Input::GetKeyDown(KeyCode::UpArrow)) MoveCaret(multiLine() ? LineMove(focus_, -1) : 0, shift);
    if (Input::GetKeyDown(KeyCode::DownArrow))
        MoveCaret(multiLine() ? LineMove(focus_, 1) : static_cast<int>(chars_.size()), shift);
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // The old text returns before the edit is closed, so the end-edit listeners receive the
        // restored text.
        Set(original_, true);
        DeactivateInputField();
        return;
    }
    // Typed text: backspaces and returns come through it too, in order with the characters.
    if (ctrl) return;  // shortcuts type nothing
    const std::u32string typed = TextLayout::Decode(Input::inputString());
    std::u32string run;
    // Characters are gathered and inserted as one run, so listeners hear of one change per run. A
    // backspace or return first flushes the run to keep the order: "ab", backspace, "c" ends as
    // "ac".
    auto flush = [&] {
        if (!run.empty()) Insert(run);
        run.clear();
    };
    for (char32_t ch : typed) {
        // Inserting or deleting calls listeners, and one of them may have closed the edit; the
        // remaining characters are then dropped.
        if (!focused_) return;
        if (ch == U'\b') {
            flush();
            Backspace();
        } else if (ch == U'\n' || ch == U'\r') {
            flush();
            if (lineType_ == LineType::MultiLineNewline) {
                Insert(U"\n");
            } else {
                // Submit listeners run before the end-edit ones, which DeactivateInputField calls.
                // MultiLineSubmit takes this path as well, and whatever was typed after the return
                // is discarded.
                onSubmit_.Invoke(text_);
                DeactivateInputField();
                return;
            }
        } else {
            run.push_back(ch);
        }
    }
    flush();
}

// ---- display ----------------------------------------------------------------------------------

std::u32string InputField::Shown() const {
    // One mask character per stored character keeps caret positions valid for the masked label.
    std::u32string shown = inputType_ == InputType::Password ? std::u32string(chars_.size(), asteriskChar) : chars_;
    // What an input method is composing shows at the caret until it is typed.
    if (focused_ && !composition_.empty() && inputType_ != InputType::Password)
        shown.insert(static_cast<std::size_t>(std::clamp(focus_, 0, static_cast<int>(shown.size()))), composition_);
    return shown;
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent()) {
        // With rich text on, typed tags would be read as markup, and the caret stops would no
        // longer match the characters.
        t->SetSupportRichText(false);
        t->SetText(Encode(Shown()));
    }
    // The placeholder shows just while the stored text is empty.
    if (Graphic* p = placeholder()) p->SetEnabled(chars_.empty());
    if (InputFieldCaret* c = caret_.Get()) c->SetVerticesDirty();
}

void InputField::EnsureCaret() {
    Text* t = textComponent();
    // Made once, on the first activation that finds a Text with a rectangle and a parent. If one
    // of these is missing it gives up, and a later activation tries again.
    if (!t || !caret_.IsNull()) return;
    auto* textRect = t->rectTransform();
    GameObject* textObject = t->gameObject();
    GameObject* parent = textObject->parent();
    if (!textRect || !parent) return;
    GameObject* go = GameObject::Create("InputField Input Caret", parent);
    auto* rt = go->AddComponent<RectTransform>();
    // The caret copies the text's rectangle because CaretRects gives its rectangles in the text's
    // local coordinates.
    rt->SetAnchorMin(textRect->anchorMin());
    rt->SetAnchorMax(textRect->anchorMax());
    rt->SetPivot(textRect->pivot());
    rt->SetAnchoredPosition(textRect->anchoredPosition());
    rt->SetSizeDelta(textRect->sizeDelta());
    // Taking the text's index puts the caret object just before it among the siblings, so the
    // selection is drawn behind the letters.
    go->SetSiblingIndex(textObject->GetSiblingIndex());
    auto* caret = go->AddComponent<InputFieldCaret>();
    caret->SetField(this);
    // Otherwise the caret object could catch the pointer in place of the field.
    caret->SetRaycastTarget(false);
    caret_ = Ref<InputFieldCaret>(caret);
}

void InputField::ResetBlink() {
    // Starting the blink anew makes the caret visible right after typing or moving, whatever its
    // phase was.
    blinkStart_ = Time::unscaledTime();
    if (InputFieldCaret* c = caret_.Get()) c->SetVerticesDirty();
}

void InputField::CaretRects(std::vector<Rect>& out, Color& color) const {
    // An empty list means that nothing is drawn: no focus, no label, or the dark half of a blink.
    out.clear();
    Text* t = textComponent();
    if (!focused_ || !t) return;
    const std::vector<CaretStop> stops = t->CaretStops();
    if (stops.empty()) return;
    auto stop = [&](int i) {
        // Positions are clamped to the stops there are, in case the label has fewer than the text
        // has positions.
        return stops[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(stops.size()) - 1))];
    };
    if (anchor_ == focus_) {
        if (caretBlinkRate > 0) {
            // The caret shows during the first half of each period. A rate of 0.8 gives 1.25
            // seconds, 0.625 on and as long off; a rate of 0 skips this, so the caret stays on.
            const double period = 1.0 / caretBlinkRate;
            if (std::fmod(Time::unscaledTime() - blinkStart_, period) > period / 2) return;
        }
        const CaretStop s = stop(focus_);
        out.push_back(Rect(s.x, s.bottom, static_cast<float>(std::max(1, caretWidth)), s.top - s.bottom));
        color = caretColor;
        return;
    }
    color = selectionColor;
    const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
    // One rectangle per line the selection covers.
    int lineStart = a;
    for (int i = a; i <= b; ++i) {
        // A line ends at the last selected position or where the next stop lies on another line.
        // For 2 to 9 with a new line from 6 on, this gives one rectangle from stop 2 to 5 and one
        // from 6 to 9.
        const bool lineEnds = i == b || stop(i + 1).line != stop(lineStart).line;
        if (!lineEnds) continue;
        const CaretStop s0 = stop(lineStart), s1 = stop(i == b ? b : i + 0);
        const float x1 = i == b ? stop(b).x : s1.x;
        // Lines without any selected width, such as an empty one, add no rectangle.
        if (x1 > s0.x) out.push_back(Rect(s0.x, s0.bottom, x1 - s0.x, s0.top - s0.bottom));
        lineStart = i + 1;
    }
}

int InputField::PositionAt(Vector2 screenPoint) const {
    Text* t = textComponent();
    // Without a usable rectangle, or if the point cannot be mapped into it, the caret goes to the
    // end of the text.
    if (!t || !t->rectTransform()) return static_cast<int>(chars_.size());
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*t->rectTransform(), screenPoint, local))
        return static_cast<int>(chars_.size());
    const std::vector<CaretStop> stops = t->CaretStops();
    int best = static_cast<int>(chars_.size());
    float bestScore = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const CaretStop& s = stops[i];
        const float dy = local.y < s.bottom ? s.bottom - local.y : local.y > s.top ? local.y - s.top : 0;
        // The weight makes the line count before the column. A stop 300 units away on the
        // pointer's own line scores 300, while one straight above but 5 units off in height scores
        // 50000. Inside a line dy is 0, so x decides.
        const float score = dy * 10000 + std::fabs(s.x - local.x);
        if (i == 0 || score < bestScore) best = static_cast<int>(i), bestScore = score;
    }
    return best;
}

// ---- events -----------------------------------------------------------------------------------

void InputField::ActivateInputField() {
    // An edit in progress is left alone, so a click inside the field does not replace the text
    // that Escape goes back to.
    if (!IsInteractable() || focused_) return;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != gameObject())
        es->SetSelectedGameObject(gameObject());
    focused_ = true;
    // The copy that Escape restores.
    original_ = chars_;
    EnsureCaret();
    ResetBlink();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first, because giving up the selection below can lead back here through OnDeselect.
    // The second call then returns at once, and the end-edit listeners are called once.
    focused_ = false;
    // An unfinished composition is not part of the text, so it is dropped and the label drawn
    // without it.
    if (!composition_.empty()) composition_.clear(), UpdateLabel();
    dragging_ = false;
    anchor_ = focus_;
    if (InputFieldCaret* c = caret_.Get()) c->SetVerticesDirty();
    onEndEdit_.Invoke(text_);
    // Gives up the selection only while this object still holds it, so another object selected in
    // the meantime keeps it.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        es->SetSelectedGameObject(nullptr);
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable() || e.button != PointerButton::Left) return;
    ActivateInputField();
    // The press that gives focus also places the caret. Since this sets the anchor unless shift is
    // held, a drag that follows selects from here.
    MoveCaret(PositionAt(e.position), Shift());
}

void InputField::OnSelect(PointerEventData&) { ActivateInputField(); }
void InputField::OnDeselect(PointerEventData&) { DeactivateInputField(); }
void InputField::OnSubmit(PointerEventData&) {
    // Starts an edit from the event system's submit. In an open edit the return key is handled by
    // ProcessKeys, so this does nothing then.
    if (!focused_) ActivateInputField();
}

void InputField::OnUpdateSelected(PointerEventData&) {
    if (!focused_) return;
    ProcessKeys();
    // CaretRects looks at the clock only when the caret is rebuilt, so a blinking caret has to be
    // marked dirty on each update. A selection does not blink and needs none of this.
    if (InputFieldCaret* c = caret_.Get(); c && anchor_ == focus_ && caretBlinkRate > 0) c->SetVerticesDirty();
}

void InputField::OnBeginDrag(PointerEventData& e) {
    // A drag counts only if it began with the left button in a focused field; OnDrag relies on
    // this flag.
    if (!focused_ || e.button != PointerButton::Left) return;
    dragging_ = true;
}
void InputField::OnDrag(PointerEventData& e) {
    if (!dragging_) return;
    // Passing true keeps the anchor at the pressed position while the other end follows the
    // pointer.
    MoveCaret(PositionAt(e.position), true);
}
void InputField::OnEndDrag(PointerEventData&) { dragging_ = false; }

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}
void InputField::OnDisable() {
    // The edit is closed before the base class disables itself, so the end-edit listeners are
    // still called.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Serialize(Value& fields) const {
    Selectable::Serialize(fields);
    fields.Set("textComponent", textPath_);
    fields.Set("placeholder", placeholderPath_);
    fields.Set("text", text_);
    fields.Set("characterLimit", characterLimit_);
    fields.Set("contentType", uifields::WriteEnum(contentType_, CONTENT_TYPES));
    fields.Set("lineType", uifields::WriteEnum(lineType_, LINE_TYPES));
    fields.Set("inputType", uifields::WriteEnum(inputType_, INPUT_TYPES));
    fields.Set("characterValidation", uifields::WriteEnum(validation_, VALIDATIONS));
    fields.Set("readOnly", readOnly);
    fields.Set("asteriskChar", Encode(std::u32string(1, asteriskChar)));
    fields.Set("caretBlinkRate", caretBlinkRate);
    fields.Set("caretWidth", caretWidth);
    fields.Set("caretColor", caretColor);
    fields.Set("selectionColor", selectionColor);
}

void InputField::Deserialize(const Value& fields) {
    Selectable::Deserialize(fields);
    // Dropping the old reference makes the next lookup go by the new path.
    if (fields.Has("textComponent")) textPath_ = fields.GetString("textComponent"), textComponent_.Reset();
    if (fields.Has("placeholder")) placeholderPath_ = fields.GetString("placeholder"), placeholder_.Reset();
    // Read before the text, which Set cuts to this limit at the end.
    characterLimit_ =
        static_cast<int>(std::clamp<std::int64_t>(fields.GetInt("characterLimit", characterLimit_), 0, MAX_LENGTH));
    if (fields.Has("contentType"))
        SetContentType(uifields::ReadEnum(fields.Get("contentType"), CONTENT_TYPES, contentType_));
    // These three types leave the line type open, so its field counts for them. The other presets
    // fix it, and a saved lineType is passed over.
    if (contentType_ == ContentType::Custom || contentType_ == ContentType::Standard ||
        contentType_ == ContentType::Autocorrected) {
        lineType_ = uifields::ReadEnum(fields.Get("lineType"), LINE_TYPES, lineType_);
    }
    // Only Custom has an input type and validation of its own; for the rest the preset's values
    // stand.
    if (contentType_ == ContentType::Custom) {
        inputType_ = uifields::ReadEnum(fields.Get("inputType"), INPUT_TYPES, inputType_);
        validation_ = uifields::ReadEnum(fields.Get("characterValidation"), VALIDATIONS, validation_);
    }
    readOnly = fields.GetBool("readOnly", readOnly);
    // Just the first character of the string is used, and an empty or missing one keeps the
    // current mask.
    if (const std::u32string a = TextLayout::Decode(fields.GetString("asteriskChar", "")); !a.empty())
        asteriskChar = a[0];
    caretBlinkRate = std::clamp(static_cast<float>(fields.GetFloat("caretBlinkRate", caretBlinkRate)), 0.0f, 4.0f);
    caretWidth = static_cast<int>(std::clamp<std::int64_t>(fields.GetInt("caretWidth", caretWidth), 1, 5));
    caretColor = fields.Get("caretColor").AsColor(caretColor);
    selectionColor = fields.Get("selectionColor").AsColor(selectionColor);
    // Set last, when limit and line type are known, and without notifying, since loading is not an
    // edit by the user.
    Set(TextLayout::Decode(fields.GetString("text", text_)), false);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
