// Input fields driven by keys and text injected into the engine's input over stepped frames:
// typing, deleting, moving and selecting, the content types' rules, submit, cancel and the end
// of an edit by a press elsewhere.
#include <string>
#include <vector>

#include "engine/runtime/Clipboard.h"
#include "engine/runtime/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Input;
using engine::InputField;
using engine::KeyCode;

// Drives one field through a fixed order of calls: MakeField, then Focus, then Type or Press. The
// three lists collect the field's events over a whole test and are not emptied in between, so the
// expected values are the full history.
class InputFieldTest : public uitest::UiTest {
protected:
    // The argument is raw JSON members, such as "readOnly": true, put inside the InputField
    // component after a comma; an empty string adds nothing.
    InputField* MakeField(const std::string& fields = "") {
        Build(R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})");
        // The field covers x 10 to 160 and y 40 to 70, the button x 10 to 60 and y 0 to 20. They
        // don't overlap, so a press at a given point reaches one or the other. The text is inset
        // by 2 and starts at x 12.
        root = Build(uitest::CanvasJson(
            uitest::ElementJson("Field", 10, 40, 150, 30,
                                R"({"type": "Image"}, {"type": "InputField", "textComponent": "Text",
                                    "placeholder": "Placeholder", "caretBlinkRate": 0)" +
                                    (fields.empty() ? "" : ", " + fields) + "}",
                                uitest::ElementJson("Text", 2, 2, 146, 26, R"({"type": "Text", "fontSize": 14})") + "," +
                                    uitest::ElementJson("Placeholder", 2, 2, 146, 26,
                                                        R"({"type": "Text", "text": "Enter text..."})")) +
            "," + uitest::ElementJson("Elsewhere", 10, 0, 50, 20, R"({"type": "Image"}, {"type": "Button"})")));
        Frames(1);
        field = At(root, "Field")->GetComponent<InputField>();
        field->onValueChanged().AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit().AddListener([this](const std::string& s) { ended.push_back(s); });
        field->onSubmit().AddListener([this](const std::string& s) { submitted.push_back(s); });
        return field;
    }
    // Presses inside the field but to the right of the short texts used here, which leaves the
    // caret at their end. A failed ASSERT returns from this helper alone; the calling test goes
    // on.
    void Focus() {
        engine::EventSystem::current()->Click({80, 55});
        ASSERT_TRUE(field->isFocused());
    }
    // The whole string arrives within one frame, control characters included: "\b" deletes
    // backwards and "\n" acts as Enter or a line feed, depending on the line type.
    void Type(const std::string& text) {
        Input::InjectText(text);
        Frames(1);
    }
    // A key pressed in one frame and released in the next, with modifiers held around it.
    void Press(KeyCode key, std::vector<KeyCode> held = {}) {
        // The modifiers go down before the key and come up after it, so the frame that sees the
        // key press also sees them held.
        for (KeyCode h : held) Input::InjectKey(h, true);
        Input::InjectKey(key, true);
        Frames(1);
        Input::InjectKey(key, false);
        for (KeyCode h : held) Input::InjectKey(h, false);
        Frames(1);
    }
    // What the player sees, which can differ from the field's text: a password appears as stars
    // and a running composition is mixed in.
    std::string Shown() const { return At(root, "Field/Text")->GetComponent<engine::Text>()->text(); }

    engine::GameObject* root = nullptr;
    InputField* field = nullptr;
    std::vector<std::string> changes, ended, submitted;
};

TEST_F(InputFieldTest, TypesDeletesAndShowsThePlaceholderOnlyWhenEmpty) {
    MakeField();
    auto* placeholder = At(root, "Field/Placeholder")->GetComponent<engine::Text>();
    EXPECT_TRUE(placeholder->enabled());
    Type("hello");  // not focused yet: nothing arrives
    EXPECT_EQ(field->text(), "");
    Focus();
    // The accented letter takes two bytes in UTF-8 but is one character to the field, so a
    // backspace or an arrow key must step over it whole.
    Type("héllo");
    EXPECT_EQ(field->text(), "héllo");
    EXPECT_EQ(Shown(), "héllo");
    EXPECT_FALSE(placeholder->enabled());
    Type("\b\b");
    EXPECT_EQ(field->text(), "hél");
    // The caret stands at 3, after "hél". Two steps left bring it to 1, and Delete then removes
    // the "é" behind it without moving the caret.
    Press(KeyCode::LeftArrow);
    Press(KeyCode::LeftArrow);
    Press(KeyCode::Delete);
    EXPECT_EQ(field->text(), "hl");
    EXPECT_EQ(field->caretPosition(), 1);
    // One change per edit: the text typed in a frame, each backspace, the delete.
    EXPECT_EQ(changes, (std::vector<std::string>{"héllo", "héll", "hél", "hl"}));
}

TEST_F(InputFieldTest, SelectionWithShiftHomeEndAndTheClipboard) {
    MakeField();
    Focus();
    Type("one two three");
    Press(KeyCode::LeftArrow, {KeyCode::LeftShift, KeyCode::LeftControl});  // select "three"
    // The anchor stays where the selection began, at the end of the 13 characters, while the focus
    // moves with the caret to 8, the start of "three".
    EXPECT_EQ(field->selectionAnchorPosition(), 13);
    EXPECT_EQ(field->selectionFocusPosition(), 8);
    Press(KeyCode::C, {KeyCode::LeftControl});
    EXPECT_EQ(engine::Clipboard::GetText(), "three");
    // Typing over a selection replaces it, so the copied word disappears from the field but stays
    // in the clipboard.
    Type("3");
    EXPECT_EQ(field->text(), "one two 3");
    // From position 0, three steps with Shift select "one". Cutting leaves the space in front of
    // "two", and the paste at the end brings the word back.
    Press(KeyCode::Home);
    Press(KeyCode::RightArrow, {KeyCode::LeftShift});
    Press(KeyCode::RightArrow, {KeyCode::LeftShift});
    Press(KeyCode::RightArrow, {KeyCode::LeftShift});
    Press(KeyCode::X, {KeyCode::LeftControl});
    EXPECT_EQ(field->text(), " two 3");
    Press(KeyCode::End);
    Press(KeyCode::V, {KeyCode::LeftControl});
    EXPECT_EQ(field->text(), " two 3one");
    Press(KeyCode::A, {KeyCode::LeftControl});
    Type("\b");
    EXPECT_EQ(field->text(), "");
}

// One row of the table: the field's extra JSON, what is typed, the text the field should hold and
// the text it should display. The last two differ for the masked types.
struct ContentCase {
    const char* fields;
    const char* typed;
    const char* text;
    const char* shown;
};

class InputContentTest : public InputFieldTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(InputContentTest, TypedTextFollowsTheContentTypesRules) {
    const ContentCase& c = GetParam();
    MakeField(c.fields);
    Focus();
    Type(c.typed);
    EXPECT_EQ(field->text(), c.text) << c.fields;
    EXPECT_EQ(Shown(), c.shown) << c.fields;
}

// Characters are judged by what came before them. In "-12a3-" the leading minus is taken, the
// letter and the late minus are dropped. "1.2.3,4" keeps its first point and loses the second and
// the comma. The name loses its doubled space and gets a capital at the start of each word, lower
// case elsewhere. The address loses the repeated point, the second @ and the space.
INSTANTIATE_TEST_SUITE_P(
    Types, InputContentTest,
    ::testing::Values(ContentCase{R"("contentType": "IntegerNumber")", "-12a3-", "-123", "-123"},
                      ContentCase{R"("contentType": "DecimalNumber")", "1.2.3,4", "1.234", "1.234"},
                      ContentCase{R"("contentType": "Alphanumeric")", "ab_c!1 ", "abc1", "abc1"},
                      ContentCase{R"("contentType": "Name")", "john  sMITH", "John Smith", "John Smith"},
                      ContentCase{R"("contentType": "EmailAddress")", "a..b@@c d", "a.b@cd", "a.b@cd"},
                      ContentCase{R"("contentType": "Password")", "secret", "secret", "******"},
                      ContentCase{R"("contentType": "Pin")", "12ab3", "123", "***"},
                      ContentCase{R"("characterLimit": 3)", "abcdef", "abc", "abc"},
                      ContentCase{R"("readOnly": true)", "abc", "", ""},
                      // A single line takes no line feed; a pasted-in one is dropped.
                      ContentCase{R"("lineType": "MultiLineNewline")", "a\nb", "a\nb", "a\nb"}));

TEST_F(InputFieldTest, EnterSubmitsEscapeRestoresAndAPressElsewhereEnds) {
    MakeField();
    field->SetText("start");
    Focus();
    // In a single-line field the line feed submits instead of being inserted, and it also ends the
    // edit. Both events carry the finished text, "start" plus "ed".
    Type("ed\n");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(submitted, (std::vector<std::string>{"started"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"started"}));
    Focus();
    Type("XYZ");
    // Escape goes back to the text the field had when this edit began, which is "started" and not
    // the "start" set at first.
    Press(KeyCode::Escape);
    EXPECT_EQ(field->text(), "started");
    EXPECT_FALSE(field->isFocused());
    Focus();
    Type("!");
    engine::EventSystem::current()->Click({20, 10});  // the button below
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.back(), "started!");
    // Leaving the field by a press elsewhere ends the edit but doesn't submit, so the count is
    // still the one from Enter.
    EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(InputFieldTest, MultiLineNewlineKeepsEditingAndMovesByLines) {
    MakeField(R"("lineType": "MultiLineNewline")");
    Focus();
    Type("ab\ncd");
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "ab\ncd");
    // The line feed takes a position of its own, so the caret starts at 5, after "d".
    Press(KeyCode::UpArrow);
    EXPECT_EQ(field->caretPosition(), 2);  // above the end of "cd": the end of "ab"
    Type("!");
    EXPECT_EQ(field->text(), "ab!\ncd");
}

TEST_F(InputFieldTest, CaretAndSelectionAreDrawnOverTheText) {
    MakeField();
    Focus();
    Type("abc");
    Frames(1);
    std::vector<engine::Rect> rects;
    engine::Color color;
    // Without a selection the one rectangle is the caret itself. Its x is kept to check the
    // selection's right edge later.
    field->CaretRects(rects, color);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_GT(rects[0].height, 10);
    const float caretX = rects[0].x;
    // Selects back to the start of the line. The same call now gives the selection's rectangle,
    // one because the text has a single line, and its colour.
    Press(KeyCode::Home, {KeyCode::LeftShift});
    field->CaretRects(rects, color);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].x + rects[0].width, caretX, 1e-3);  // from the start to where the caret was
    EXPECT_EQ(color, field->selectionColor);
    // A press on the text puts the caret at the nearest character boundary.
    engine::EventSystem::current()->Click({12.5f, 55});
    // The press was half a unit right of the text's left edge at x 12, nearer to the boundary
    // before "a" than to the one after it.
    EXPECT_EQ(field->caretPosition(), 0);
}

TEST_F(InputFieldTest, AHugeTypedTextIsCutAndLogged) {
    testsupport::LogCapture log;
    MakeField();
    Focus();
    // About a million one-byte characters in one frame. The field must keep the first MAX_LENGTH
    // of them rather than refuse the lot, and size() counts characters here because "x" is a
    // single byte.
    Type(std::string(1 << 20, 'x'));
    EXPECT_EQ(field->text().size(), InputField::MAX_LENGTH);
    EXPECT_TRUE(log.Contains("characters is cut"));
}

TEST_F(InputFieldTest, AnInputMethodsCompositionShowsAtTheCaretUntilTyped) {
    MakeField();
    Focus();
    Type("ab");
    Press(KeyCode::LeftArrow);
    Input::InjectComposition("ni");
    Frames(1);
    // The composition is shown at the caret, between "a" and "b", but is not part of the text
    // until it is committed.
    EXPECT_EQ(Shown(), "anib");
    EXPECT_EQ(field->text(), "ab");
    // Committing clears the composition and types the result within the same frame, so the
    // provisional letters and the final character are not shown together.
    Input::InjectComposition("");
    Input::InjectText("你");
    Frames(1);
    EXPECT_EQ(field->text(), "a你b");
    EXPECT_EQ(Shown(), "a你b");
}

}  // namespace
