// Pointer events from injected input: which object gets which event, in which order.
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEventData.h"
#include "tests/engine_ui/UiFixture.h"

namespace {

using engine::PointerEventData;
using engine::PointerPhase;
using engine::Vector2;

// Probes are created from JSON by type name, so a test cannot hand them a log. They all write to
// this one, which outlives a test and is therefore cleared in SetUp.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Records every pointer event its object receives as "<object>.<event>".
class PointerProbe : public engine::Component,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
    // Gives the class the type information that RegisterType needs, so that a template can name
    // "PointerProbe" as a component.
    ENGINE_TYPE(PointerProbe, engine::Component)
public:
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("beginDrag"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData& e) override {
        Note("endDrag");
        // On the end of a drag the current object is the one under the pointer, not the one being
        // dragged, and it is null over empty space.
        lastDropTarget = e.currentObject() ? e.currentObject()->GetName() : "none";
    }
    // Shared by all probes and not cleared by SetUp, so it means something only after a drag in
    // the same test.
    static inline std::string lastDropTarget;

private:
    void Note(const char* what) { Log().push_back(gameObject()->GetName() + "." + what); }
};

class EventDispatchTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // This has to come before a template that names the probe is built.
        engine::RegisterType<PointerProbe>();
        Log().clear();
        system_ = Build(R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})")
                      ->GetComponent<engine::EventSystem>();
    }
    // Press, Move and Release use the same pointer id, so together they form one gesture.
    void Press(Vector2 p) { system_->InjectPointer(0, PointerPhase::Down, p); }
    void Move(Vector2 p) { system_->InjectPointer(0, PointerPhase::Move, p); }
    void Release(Vector2 p) { system_->InjectPointer(0, PointerPhase::Up, p); }

    engine::EventSystem* system_ = nullptr;
};

// The image makes the object something a pointer can hit, and the probe records what arrives. It
// is a bare list of components without brackets, ready to be put into an element.
constexpr const char* PROBE_IMAGE = R"({"type": "Image"}, {"type": "PointerProbe"})";

TEST_F(EventDispatchTest, DialogFromTemplateAnswersAClickOnItsButton) {
    using uitest::ElementJson;
    const std::string button = ElementJson("Button", 20, 10, 60, 20, R"({"type": "Image"}, {"type": "Button"})",
                                           ElementJson("Text", 0, 0, 60, 20, R"({"type": "Text", "text": "OK"})"));
    engine::GameObject* dialog =
        Build(uitest::CanvasJson(ElementJson("Title", 0, 70, 200, 30, R"({"type": "Text", "text": "Notice"})") + "," +
                                 ElementJson("ButtonOne", 0, 0, 100, 40, "", button) + "," +
                                 ElementJson("ButtonTwo", 100, 0, 100, 40, "", button)));
    auto* one = At(dialog, "ButtonOne/Button")->GetComponent<engine::Button>();
    auto* two = At(dialog, "ButtonTwo/Button")->GetComponent<engine::Button>();
    ASSERT_TRUE(one && two);
    int clicksOne = 0, clicksTwo = 0;
    one->onClick().AddListener([&] { ++clicksOne; });
    two->onClick().AddListener([&] { ++clicksTwo; });

    // Button two spans x from 100 + 20 = 120 to 180 and y from 10 to 30, so this point is inside
    // it and on its text.
    system_->Click({150, 20});  // on the text inside button two: the click bubbles up to it
    EXPECT_EQ(clicksOne, 0);
    EXPECT_EQ(clicksTwo, 1);
    system_->Click({10, 90});  // the title
    system_->Click({10, 5});   // below button one
    EXPECT_EQ(clicksOne + clicksTwo, 1);

    // Through the engine's mouse input, read by the event system in its frame.
    engine::Input::InjectMousePosition({50, 20});
    // Press and release both arrive before the next frame, and the event system must still make
    // one full click of them.
    engine::Input::InjectMouseButton(0, true);
    engine::Input::InjectMouseButton(0, false);
    Frames(1);
    EXPECT_EQ(clicksOne, 1);
}

TEST_F(EventDispatchTest, TouchesAcrossFramesPressAndClick) {
    Build(uitest::CanvasJson(uitest::ElementJson("A", 0, 0, 100, 100, PROBE_IMAGE)));
    engine::Input::InjectTouch({3, engine::TouchPhase::Began, {10, 10}});
    Frames(1);
    // The finger moves 2 pixels, which is too little for a drag, so the release counts as a click.
    // Being lifted, the finger then leaves the object, hence the exit at the end.
    engine::Input::InjectTouch({3, engine::TouchPhase::Ended, {12, 10}});
    Frames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A.enter", "A.down", "A.up", "A.click", "A.exit"}));
}

// Which object the press at (50, 50) reaches, for stacks of two full-size graphics.
struct HitCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* bottom;  // components of the lower (earlier) sibling
    const char* top;     // components of the upper (later) sibling
    // Must be "Bottom" or "Top", the object names the test builds, because the expected log line
    // is made from it.
    const char* hit;
};

// The fixture already brings in the test base class, so the parameter is added through the
// interface alone.
class HitTest : public EventDispatchTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, PressGoesToTheFrontmostTarget) {
    const HitCase& c = GetParam();
    Build(uitest::CanvasJson(uitest::ElementJson("Bottom", 0, 0, 100, 100, c.bottom) + "," +
                             uitest::ElementJson("Top", 0, 0, 100, 100, c.top)));
    Press({50, 50});
    // Entering an object is logged as well, so just the presses are picked out. Comparing the
    // whole list also shows that the other object got no press.
    std::vector<std::string> downs;
    for (const auto& line : Log())
        if (line.ends_with(".down")) downs.push_back(line);
    EXPECT_EQ(downs, std::vector<std::string>{std::string(c.hit) + ".down"});
}

// The upper object loses the press when its graphic is no raycast target or is disabled, or when
// its group does not block raycasts; its probe alone does not catch the pointer. An alpha of 0
// does not let the press through.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    ::testing::Values(
        HitCase{"Overlapping", PROBE_IMAGE, PROBE_IMAGE, "Top"},
        HitCase{"RaycastTargetOff", PROBE_IMAGE,
                R"({"type": "Image", "raycastTarget": false}, {"type": "PointerProbe"})", "Bottom"},
        HitCase{"GroupNotBlocking", PROBE_IMAGE,
                R"({"type": "CanvasGroup", "blocksRaycasts": false}, {"type": "Image"}, {"type": "PointerProbe"})",
                "Bottom"},
        HitCase{"GroupBlockingWhileInvisible", PROBE_IMAGE,
                R"({"type": "CanvasGroup", "alpha": 0}, {"type": "Image"}, {"type": "PointerProbe"})", "Top"},
        HitCase{"DisabledGraphic", PROBE_IMAGE, R"({"type": "Image", "enabled": false}, {"type": "PointerProbe"})",
                "Bottom"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EventDispatchTest, PressOnOneObjectAndReleaseOnAnotherClicksNeither) {
    Build(uitest::CanvasJson(uitest::ElementJson("A", 0, 0, 50, 100, PROBE_IMAGE) + "," +
                             uitest::ElementJson("B", 100, 0, 50, 100, PROBE_IMAGE)));
    system_->pixelDragThreshold = 1000;  // keep the move from starting a drag
    Press({10, 10});
    Move({110, 10});
    Release({110, 10});
    // The release goes to A, which took the press, even though the pointer is over B. Since the
    // two differ there is no click, and B sees just enter and exit.
    EXPECT_EQ(Log(), (std::vector<std::string>{"A.enter", "A.down", "A.exit", "B.enter", "A.up", "B.exit"}));
}

TEST_F(EventDispatchTest, DragStartsPastTheThreshold) {
    Build(uitest::CanvasJson(uitest::ElementJson("A", 0, 0, 200, 100, PROBE_IMAGE)));
    // The distance is measured from the press at x 10 and reaching the threshold is enough: x 19
    // is 9 away and stays a press, x 20 is 10 away and begins the drag.
    system_->pixelDragThreshold = 10;
    Press({10, 10});
    Move({19, 10});  // 9 pixels: still a press
    EXPECT_EQ(Log(), (std::vector<std::string>{"A.enter", "A.down"}));
    Move({20, 10});  // 10 pixels: the drag begins and moves
    Move({40, 10});
    Release({40, 10});
    // The dragged object took the press itself, so the release over it still clicks.
    EXPECT_EQ(Log(), (std::vector<std::string>{"A.enter", "A.down", "A.beginDrag", "A.drag", "A.drag", "A.up",
                                               "A.click", "A.endDrag", "A.exit"}));
}

TEST_F(EventDispatchTest, EndDragReportsTheObjectUnderThePointer) {
    Build(uitest::CanvasJson(uitest::ElementJson("A", 0, 0, 50, 50, PROBE_IMAGE) + "," +
                             uitest::ElementJson("B", 100, 0, 50, 50, R"({"type": "Image"})")));
    Press({10, 10});
    Move({120, 10});
    Release({120, 10});
    // B has no probe and handles no events, yet it is reported, because what counts is the object
    // under the pointer.
    EXPECT_EQ(PointerProbe::lastDropTarget, "B");
    Press({10, 10});
    // The point (80, 80) lies above both 50-pixel-high images, so nothing is under the pointer at
    // the release.
    Move({80, 80});
    Release({80, 80});
    EXPECT_EQ(PointerProbe::lastDropTarget, "none");
}

TEST_F(EventDispatchTest, EventsBubbleToTheFirstParentThatHandlesThem) {
    Build(
        uitest::CanvasJson(uitest::ElementJson("Parent", 0, 0, 100, 100, R"({"type": "PointerProbe"})",
                                               uitest::ElementJson("Child", 0, 0, 100, 100, R"({"type": "Image"})"))));
    system_->Click({50, 50});
    // The child's image takes the hit but has no handlers, so the events go up to the parent,
    // which has no graphic of its own. Click ends with the pointer still over it, so no exit is
    // logged.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Parent.enter", "Parent.down", "Parent.up", "Parent.click"}));
}

TEST_F(EventDispatchTest, MovingBetweenChildrenKeepsTheParentEntered) {
    const std::string kids = uitest::ElementJson("L", 0, 0, 50, 100, PROBE_IMAGE) + "," +
                             uitest::ElementJson("R", 50, 0, 50, 100, PROBE_IMAGE);
    Build(uitest::CanvasJson(uitest::ElementJson("P", 0, 0, 100, 100, R"({"type": "PointerProbe"})", kids)));
    system_->pixelDragThreshold = 1000;
    Press({10, 10});
    Move({60, 10});
    // Entering goes from the outside in, P before L. Moving on to R leaves L alone, since P is a
    // parent of both and so gets neither an exit nor a second enter.
    EXPECT_EQ(Log(), (std::vector<std::string>{"P.enter", "L.enter", "L.down", "L.exit", "R.enter"}));
}

TEST_F(EventDispatchTest, ButtonIgnoresClicksWhileNotInteractable) {
    engine::GameObject* root = Build(uitest::CanvasJson(
        uitest::ElementJson("B", 0, 0, 100, 100, R"({"type": "Image"}, {"type": "Button", "interactable": false})") +
        "," +
        uitest::ElementJson("G", 100, 0, 100, 100, R"({"type": "CanvasGroup", "interactable": false})",
                            uitest::ElementJson("C", 0, 0, 100, 100, R"({"type": "Image"}, {"type": "Button"})"))));
    // One counter serves both buttons. B is blocked by its own flag and C by the group above it,
    // although C itself is interactable.
    int clicks = 0;
    At(root, "B")->GetComponent<engine::Button>()->onClick().AddListener([&] { ++clicks; });
    At(root, "G/C")->GetComponent<engine::Button>()->onClick().AddListener([&] { ++clicks; });
    system_->Click({50, 50});
    system_->Click({150, 50});
    EXPECT_EQ(clicks, 0);
    // Lifting B's own flag is enough for it to answer again, and its listener added earlier is
    // still attached.
    At(root, "B")->GetComponent<engine::Button>()->SetInteractable(true);
    system_->Click({50, 50});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
