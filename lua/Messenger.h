#pragma once
// Messenger: the process-wide event hub, keyed by event name. All listeners of one event share
// one listener type; adding one of another type raises ListenerException, broadcasting with the
// wrong signature raises BroadcastException (both reach the caller; Lua sees them as errors).
// Non-permanent events are cleared once, at the first scene load after the hub was created
// (MessengerHelper). Main thread only; no lock.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "lua/Delegate.h"

class MessengerHelper;

class Messenger {
public:
    class ListenerException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class BroadcastException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The combined listener of one event: its type (none while empty) and its handlers in order.
    struct Listener {
        std::optional<lua_host::ListenerType> type;
        std::vector<std::shared_ptr<lua_host::Delegate>> handlers;
        std::string ToString() const;
    };

    static std::map<std::string, Listener> eventTable;
    static std::vector<std::string> permanentMessages;
    static engine::Ref<MessengerHelper> messengerHelper;

    // Typed forms for C++ listeners; the returned delegate removes the listener again.
    template <class... A>
    static std::shared_ptr<lua_host::Delegate> AddListener(const std::string& eventType,
                                                           binding::Callback<A...> handler) {
        auto d = lua_host::Delegate::Of<A...>(std::move(handler));
        AddListener(eventType, d);
        return d;
    }
    static void AddListener(const std::string& eventType, const std::shared_ptr<lua_host::Delegate>& handler);
    static void RemoveListener(const std::string& eventType, const std::shared_ptr<lua_host::Delegate>& handler);

    template <class... A>
    static void Broadcast(const std::string& eventType, A... args) {
        auto it = eventTable.find(eventType);
        if (it == eventTable.end()) return;
        if (!it->second.type || !(*it->second.type == lua_host::ListenerType::OfCallback<A...>())) {
            throw BroadcastException(SignatureText(eventType));
        }
        DropInert(eventType);
        it = eventTable.find(eventType);
        if (it == eventTable.end()) return;
        // A copy: a listener may add or remove listeners while it runs.
        auto handlers = it->second.handlers;
        for (const auto& h : handlers) h->Call(args...);
    }

    // Takes off the event's Lua listeners whose environment is disposed (they could only fail
    // from now on); an event left without listeners is removed.
    static void DropInert(const std::string& eventType);

    static void MarkAsPermanent(const std::string& eventType);
    static void Cleanup();
    static void RemovedUIMgrOnBroad(const std::string& eventType);
    static void PrintEventTable();
    static void OnListenerAdding(const std::string& eventType, const lua_host::ListenerType& listenerType);
    static void OnListenerRemoved(const std::string& eventType);

    static std::string SignatureText(const std::string& eventType);
    // Creates the helper when the hub has none (first use, or after the scene graph was reset).
    static void EnsureHelper();
    // Forgets every event and the permanent list (tests).
    static void Reset();
};
