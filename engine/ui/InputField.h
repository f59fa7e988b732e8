#pragma once
// engine::InputField: an editable text. Selecting it (a press on it; ActivateInputField) starts
// an edit: the keys the frame loop read (Input) go to it every frame while it is selected:
// typed text is inserted at the caret (replacing the selection), checked against the content
// type's rules and the character limit; backspace and delete remove; the arrows, home and end
// move the caret (with shift: extend the selection; with control: by words); control with A, C,
// X and V select all, copy, cut and paste (through the clipboard; a password field copies
// nothing). Enter submits a single-line or multi-line-submit field (onSubmit, then onEndEdit,
// and the edit ends) and starts a new line in a multi-line-newline field; escape ends the edit
// restoring the text it began with; a press elsewhere ends it (onEndEdit). What an input method
// is composing (Input::compositionString) shows at the caret until it is typed. onValueChanged is
// raised on every change of the text (the text typed in one frame is one change). The field shows its text in textComponent (masked with
// asteriskChar for passwords and pins) and, while the text is empty, the placeholder; a caret or
// the selection is drawn by a child it makes ("InputField Input Caret") over the text's
// rectangle. Texts are kept within MAX_LENGTH characters (logged).
// Template fields: "textComponent", "placeholder" (paths), "text", "characterLimit" (0: none),
// "contentType" ("Standard", "Autocorrected", "IntegerNumber", "DecimalNumber", "Alphanumeric",
// "Name", "EmailAddress", "Password", "Pin", "Custom"), "lineType" ("SingleLine",
// "MultiLineSubmit", "MultiLineNewline"), "inputType" ("Standard", "AutoCorrect", "Password"),
// "characterValidation" ("None", "Integer", "Decimal", "Alphanumeric", "Name", "EmailAddress"),
// "readOnly", "asteriskChar", "caretBlinkRate", "caretWidth", "caretColor", "selectionColor",
// plus Selectable's.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;
class InputFieldCaret;
class Text;
using InputFieldEvent = UIEvent<std::string>;

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ISubmitHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    ENGINE_TYPE(InputField, Selectable)
public:
    enum class ContentType {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
    enum class InputType { Standard = 0, AutoCorrect = 1, Password = 2 };
    enum class CharacterValidation { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3, Name = 4, EmailAddress = 5 };

    static constexpr std::size_t MAX_LENGTH = 16384;

    const std::string& text() const { return text_; }
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    Text* textComponent() const;
    void SetTextComponent(Text* t);
    Graphic* placeholder() const;
    void SetPlaceholder(Graphic* g);
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int n);
    ContentType contentType() const { return contentType_; }
    // Sets the line type, input type and validation the content type implies.
    void SetContentType(ContentType t);
    LineType lineType() const { return lineType_; }
    void SetLineType(LineType t);
    InputType inputType() const { return inputType_; }
    void SetInputType(InputType t);
    CharacterValidation characterValidation() const { return validation_; }
    void SetCharacterValidation(CharacterValidation v);
    bool readOnly = false;
    char32_t asteriskChar = U'*';
    float caretBlinkRate = 0.85f;
    int caretWidth = 1;
    Color caretColor{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
    Color selectionColor{168 / 255.0f, 206 / 255.0f, 255 / 255.0f, 192 / 255.0f};
    bool multiLine() const { return lineType_ != LineType::SingleLine; }

    bool isFocused() const { return focused_; }
    // Positions are characters (code points) from the start.
    int caretPosition() const { return focus_; }
    void SetCaretPosition(int p);
    int selectionAnchorPosition() const { return anchor_; }
    void SetSelectionAnchorPosition(int p);
    int selectionFocusPosition() const { return focus_; }
    void SetSelectionFocusPosition(int p);
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void SelectAll();

    InputFieldEvent& onValueChanged() { return onValueChanged_; }
    InputFieldEvent& onEndEdit() { return onEndEdit_; }
    InputFieldEvent& onSubmit() { return onSubmit_; }

    void ActivateInputField();
    void DeactivateInputField();
    void ForceLabelUpdate() { UpdateLabel(); }

    // What the caret child draws: the caret (none while blinking off) or the selection, as
    // rectangles in the text's local units.
    void CaretRects(std::vector<Rect>& out, Color& color) const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnSelect(PointerEventData& eventData) override;
    void OnDeselect(PointerEventData& eventData) override;
    void OnUpdateSelected(PointerEventData& eventData) override;
    void OnSubmit(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void Set(std::u32string value, bool notify);
    void ProcessKeys();
    void Insert(const std::u32string& typed);
    void DeleteSelection();
    void Backspace();
    void ForwardDelete();
    void MoveCaret(int to, bool shift);
    int WordLeft(int from) const;
    int WordRight(int from) const;
    int LineMove(int from, int lines) const;
    bool Validate(const std::u32string& current, int pos, char32_t ch) const;
    void UpdateLabel();
    void EnsureCaret();
    int PositionAt(Vector2 screenPoint) const;
    void ResetBlink();
    std::u32string Shown() const;

    std::string text_;
    std::u32string chars_;  // text_ as code points
    std::u32string original_;
    std::u32string composition_;  // an input method's text in progress, shown at the caret
    mutable Ref<Text> textComponent_;
    mutable Ref<Graphic> placeholder_;
    std::string textPath_, placeholderPath_;
    Ref<InputFieldCaret> caret_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    InputType inputType_ = InputType::Standard;
    CharacterValidation validation_ = CharacterValidation::None;
    bool focused_ = false;
    bool dragging_ = false;
    bool warnedLength_ = false;
    int anchor_ = 0, focus_ = 0;
    double blinkStart_ = 0;
    InputFieldEvent onValueChanged_, onEndEdit_, onSubmit_;
};

}  // namespace engine
