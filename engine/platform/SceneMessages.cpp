/*
 * Queues messages under a mutex and hands them out on a drain counter rather than a clock. Send
 * stamps each message with the number of the drain that should deliver it; Drain advances the
 * counter, takes the due messages out and passes each to the custom dispatcher or to
 * DeliverToScene. Delivery resolves the object name to its components, then tries the registered
 * handlers and after them each component's own hook. The mutex covers only the queue and the
 * counter, so handlers run unlocked.
 */
#include "engine/platform/SceneMessages.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Value.h"
#include "engine/platform/MessageReceivers.h"
#include "engine/platform/ServiceLog.h"

namespace engine {

namespace {

struct Queued {
    SceneMessage message;
    // The value of QueueState::drains at which the message becomes due.
    std::uint64_t dueDrain;
};

struct QueueState {
    std::mutex mutex;  // guards queue and drains
    std::vector<Queued> queue;
    std::uint64_t drains = 0;
    // Main thread only.
    SceneMessages::Dispatcher dispatcher;
    SceneMessages::ObjectResolver resolver;
};

QueueState& State() {
    static QueueState state;
    return state;
}

// The due messages, in the order they were sent; the rest stay queued.
std::vector<SceneMessage> TakeDue(QueueState& state) {
    std::lock_guard lock(state.mutex);
    // Counted before the comparison, so a message stamped drains + 1 is taken by this very drain.
    ++state.drains;
    std::vector<SceneMessage> due;
    // A stable partition keeps the sending order on both sides: among those due now and among
    // those left waiting.
    auto split = std::stable_partition(state.queue.begin(), state.queue.end(),
                                       [&](const Queued& q) { return q.dueDrain <= state.drains; });
    for (auto it = state.queue.begin(); it != split; ++it) due.push_back(std::move(it->message));
    state.queue.erase(state.queue.begin(), split);
    return due;
}

}  // namespace

void SceneMessages::Send(std::string objectName, std::string method, std::string message, int delayFrames) {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    // With 5 drains done, a delay of 1 gives 6, the next drain, and a delay of 3 gives 8, the
    // third from now. Zero and negative delays count as 1.
    std::uint64_t due = state.drains + static_cast<std::uint64_t>(std::max(1, delayFrames));
    state.queue.push_back({{std::move(objectName), std::move(method), std::move(message)}, due});
}

std::size_t SceneMessages::PendingCount() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    return state.queue.size();
}

void SceneMessages::Drain() {
    QueueState& state = State();
    // TakeDue has released the mutex by the time the loop body runs, so a handler may call Send or
    // Clear without deadlock. Clear then no longer affects the messages already taken.
    for (const SceneMessage& message : TakeDue(state)) {
        if (state.dispatcher) {
            // Called through a copy, because the dispatcher may replace itself through
            // SetDispatcher while it runs.
            Dispatcher dispatcher = state.dispatcher;
            dispatcher(message);
        } else {
            DeliverToScene(message);
        }
    }
}

void SceneMessages::Clear() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    state.queue.clear();
}

void SceneMessages::SetDispatcher(Dispatcher dispatcher) { State().dispatcher = std::move(dispatcher); }
void SceneMessages::SetObjectResolver(ObjectResolver resolver) { State().resolver = std::move(resolver); }

namespace {

// The components of the named active scene object, or none.
std::optional<std::vector<std::shared_ptr<Object>>> FindInScene(std::string_view objectName) {
    GameObject* object = GameObject::Find(objectName);
    if (!object) return std::nullopt;
    std::vector<std::shared_ptr<Object>> receivers;
    for (Component* component : object->components()) {
        // Held while delivering: a handler may destroy its own object.
        receivers.push_back(component->shared_from_this());
    }
    return receivers;
}

}  // namespace

bool SceneMessages::DeliverToScene(const SceneMessage& message) {
    QueueState& state = State();
    ObjectResolver resolver = state.resolver ? state.resolver : ObjectResolver(FindInScene);
    std::optional<std::vector<std::shared_ptr<Object>>> receivers = resolver(message.objectName);
    // No value means no such object; an object without components gives an empty list instead and
    // ends in the "no receiver" error below.
    if (!receivers) {
        detail::ServiceLogError("SendMessage: no scene object named \"" + message.objectName + "\"; message " +
                                message.method + " dropped");
        return false;
    }
    int delivered = MessageReceivers::Deliver(*receivers, message.method, message.message);
    // Components may also answer through their own message hook.
    for (const auto& receiver : *receivers) {
        // The handlers above may have destroyed some components, so each is checked again. One
        // that answers both ways gets the message twice and counts twice; only a total of zero
        // matters below.
        auto* component = dynamic_cast<Component*>(receiver.get());
        if (component && !component->IsDestroyed() && component->OnMessage(message.method, Value(message.message))) {
            ++delivered;
        }
    }
    if (delivered == 0) {
        detail::ServiceLogError("SendMessage " + message.method + " has no receiver on \"" + message.objectName + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
