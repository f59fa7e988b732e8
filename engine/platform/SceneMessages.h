#pragma once
// SceneMessages: messages from the platform side (the Android activity, the push SDK) to a named
// scene object: object name, method name, one string. They are queued from any thread and
// delivered on the main thread, one at a time, when the frame loop drains the queue once per
// frame. A message sent with a delay of n frames is delivered by the n-th drain after it was
// sent (at least the next one); a message sent while a drain runs waits for the next drain.
//
// Delivery goes through the dispatcher. The default one asks the object resolver for the
// components of the scene object of that name and calls their handlers registered in
// MessageReceivers; an unknown object or a method no component has is logged and dropped.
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
    // The components of the first active scene object named objectName; null when none exists.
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
    static void SetObjectResolver(ObjectResolver resolver);
    // The default delivery through the resolver and MessageReceivers.
    static bool DeliverToScene(const SceneMessage& message);
};

}  // namespace engine
