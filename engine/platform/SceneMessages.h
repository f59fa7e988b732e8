#pragma once
// SceneMessages: messages from the platform side (the Android activity, the push SDK) to a named
// scene object: object name, method name, one string. They are queued from any thread and
// delivered on the main thread, one at a time, when the frame loop drains the queue once per
// frame. A message sent with a delay of n frames is delivered by the n-th drain after it was
// sent (at least the next one); a message sent while a drain runs waits for the next drain.
//
// Delivery goes through the dispatcher. The default one finds the active scene object of that
// name (GameObject::Find, or the object resolver when one is set) and gives the message to each
// of its components: through the handlers their types registered in MessageReceivers, and
// through Component::OnMessage with the string as argument. An unknown object, or a method no
// component answers, is logged and the message dropped.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

struct SceneMessage {
    std::string objectName;
    std::string method;
    std::string message;
};

class SceneMessages {
public:
    // True when the message reached a receiver.
    using Dispatcher = std::function<bool(const SceneMessage&)>;
    // The receivers of the scene object named objectName; none when no such object exists.
    using ObjectResolver = std::function<std::optional<std::vector<std::shared_ptr<Object>>>(std::string_view)>;

    // Any thread.
    static void Send(std::string objectName, std::string method, std::string message, int delayFrames = 1);
    static std::size_t PendingCount();

    // Main thread, once per frame: delivers the messages that are due.
    static void Drain();
    // Drops every queued message.
    static void Clear();

    // Empty function: back to the default dispatcher.
    static void SetDispatcher(Dispatcher dispatcher);
    // Empty function: back to the scene lookup.
    static void SetObjectResolver(ObjectResolver resolver);
    // The default delivery through the resolver and MessageReceivers.
    static bool DeliverToScene(const SceneMessage& message);
};

}  // namespace engine
