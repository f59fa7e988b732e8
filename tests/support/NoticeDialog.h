#pragma once
// A notice dialog object with every part the notice dialog finds by path (title, text, three
// button slots), on a canvas with a raycaster, and a click on one of its buttons that goes through
// the event system the way a player's touch does. Needs the render and interface types registered
// and an "EventSystem" object with the event system (MakeEventSystem does both).
#include <string>

namespace engine {
class GameObject;
}

namespace testsupport {

// Registers the render and interface types, sets a 200x100 screen and creates the event system.
void MakeEventSystem();
// The dialog on a 200x100 screen: title and text at the top, the three slots below; without the
// third slot or the notice text on request, for the dialogs that lack a part.
engine::GameObject* BuildNoticeDialog(bool withThirdSlot = true, bool withNotice = true);
// Clicks the middle of the button under `slotPath` ("ContentRoot/ButtonTwo"); steps one frame first
// so that what was just shown is laid out.
void ClickNoticeButton(engine::GameObject* dialog, const std::string& slotPath);
// The text of a part ("ContentRoot/NoticeInfo"), "" when it has none.
std::string NoticeText(engine::GameObject* dialog, const std::string& path);

}  // namespace testsupport
