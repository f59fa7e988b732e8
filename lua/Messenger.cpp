/*
 * Keeps a table from event name to an ordered handler list with one listener type. Adding goes
 * through DropInert, then OnListenerAdding, which checks the type, and only then stores the
 * handler; every removal ends in OnListenerRemoved, which erases an event left without handlers.
 * The static table, permanent list and helper reference are shared by all callers.
 */
#include "lua/Messenger.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/runtime/Debug.h"
#include "launch/Logger.h"
#include "lua/MessengerHelper.h"

std::map<std::string, Messenger::Listener> Messenger::eventTable;
std::vector<std::string> Messenger::permanentMessages;
engine::Ref<MessengerHelper> Messenger::messengerHelper;

std::string Messenger::Listener::ToString() const {
    if (!type) return "null";
    return type->Name();
}

void Messenger::EnsureHelper() {
    if (!messengerHelper.IsNull()) return;
    engine::GameObject* go = engine::GameObject::Create("MessengerHelper");
    messengerHelper = engine::Ref<MessengerHelper>(go->AddComponent<MessengerHelper>());
}

void Messenger::AddListener(const std::string& eventType, const std::shared_ptr<lua_host::Delegate>& handler) {
    if (!handler) return;
    // Disposed handlers go first, so that their type cannot make the check below reject a new
    // listener of another type.
    DropInert(eventType);
    OnListenerAdding(eventType, handler->type());
    Listener& entry = eventTable[eventType];
    entry.type = handler->type();
    entry.handlers.push_back(handler);
}

void Messenger::RemoveListener(const std::string& eventType, const std::shared_ptr<lua_host::Delegate>& handler) {
    auto it = eventTable.find(eventType);
    if (it == eventTable.end() || !handler) return;
    auto& handlers = it->second.handlers;
    // A removal takes the last matching handler off, as removing from a combined delegate does.
    for (auto h = handlers.rbegin(); h != handlers.rend(); ++h) {
        // The search uses SameAs, so an equal delegate matches even when it is a different object.
        if ((*h)->SameAs(*handler)) {
            // The base of a reverse iterator lies one past its element, hence the extra step. With
            // handlers A, B, A, removing A erases index 2 and leaves A, B.
            handlers.erase(std::next(h).base());
            break;
        }
    }
    OnListenerRemoved(eventType);
}

void Messenger::DropInert(const std::string& eventType) {
    auto it = eventTable.find(eventType);
    if (it == eventTable.end()) return;
    const auto dropped = std::erase_if(it->second.handlers, [](const auto& h) { return h->IsInert(); });
    if (dropped == 0) return;
    engine::Debug::LogWarning(
        Logger::Format("Messenger: {0} listener(s) of \"{1}\" dropped: their Lua environment was disposed",
                       std::to_string(dropped), eventType));
    // This may erase the whole entry, so iterators to it must be looked up again afterwards, as
    // Broadcast does.
    OnListenerRemoved(eventType);
}

void Messenger::MarkAsPermanent(const std::string& eventType) {
    EnsureHelper();
    if (std::find(permanentMessages.begin(), permanentMessages.end(), eventType) == permanentMessages.end()) {
        permanentMessages.push_back(eventType);
    }
}

void Messenger::Cleanup() {
    // Permanence is matched by name alone, so an event marked before it has any listener is kept
    // too.
    std::erase_if(eventTable, [](const auto& entry) {
        return std::find(permanentMessages.begin(), permanentMessages.end(), entry.first) == permanentMessages.end();
    });
}

// Erases the event with all its handlers, even when it is marked permanent.
void Messenger::RemovedUIMgrOnBroad(const std::string& eventType) { eventTable.erase(eventType); }

void Messenger::PrintEventTable() {
    engine::Debug::Log("\t\t\t=== MESSENGER PrintEventTable ===");
    for (const auto& [name, listener] : eventTable) {
        engine::Debug::Log("\t\t\t" + name + "\t\t" + listener.ToString());
    }
    engine::Debug::Log("\n");
}

void Messenger::OnListenerAdding(const std::string& eventType, const lua_host::ListenerType& listenerType) {
    EnsureHelper();
    Listener& entry = eventTable[eventType];
    // The type binds only while handlers exist; an entry just created by the lookup above accepts
    // any type. A mismatch throws before the caller stores anything, so the existing handlers stay
    // as they were.
    if (entry.type && !entry.handlers.empty() && !(*entry.type == listenerType)) {
        throw ListenerException(
            Logger::Format("Attempting to add listener with inconsistent signature for event type {0}. Current "
                           "listeners have type {1} "
                           "and listener being added has type {2}",
                           eventType, entry.type->Name(), listenerType.Name()));
    }
}

void Messenger::OnListenerRemoved(const std::string& eventType) {
    auto it = eventTable.find(eventType);
    if (it != eventTable.end() && it->second.handlers.empty()) eventTable.erase(it);
}

std::string Messenger::SignatureText(const std::string& eventType) {
    return Logger::Format("Broadcasting message \"{0}\" but listeners have a different signature than the broadcaster.",
                          eventType);
}

// The helper reference is emptied too, so the next AddListener or MarkAsPermanent creates a new
// helper.
void Messenger::Reset() {
    eventTable.clear();
    permanentMessages.clear();
    messengerHelper = nullptr;
}
