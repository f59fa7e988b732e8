#pragma once
// MessageReceivers: which component types answer a message sent by method name, as the phone's
// native side addresses the game ("call LoginCallback on the object AndroidSDKListener with this
// string"). A component type registers a handler per method name once; delivery looks the
// handler up by the component's runtime type name. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class MessageReceivers {
public:
    using Handler = std::function<void(Object& receiver, const std::string& message)>;

    // Registers (or replaces) the handler of method for objects whose TypeName() is typeName.
    static void Register(std::string typeName, std::string method, Handler handler);
    // The same for a member function of T taking the message.
    template <class T>
    static void Register(std::string typeName, std::string method, void (T::*member)(const std::string&)) {
        Register(std::move(typeName), std::move(method), [member](Object& receiver, const std::string& message) {
            if (auto* typed = dynamic_cast<T*>(&receiver)) (typed->*member)(message);
        });
    }
    // The same for a type declared with ENGINE_TYPE, under its registry name.
    template <class T>
    static void Register(std::string method, void (T::*member)(const std::string&)) {
        Register<T>(T::StaticTypeName(), std::move(method), member);
    }
    static void Unregister(std::string_view typeName, std::string_view method);
    static bool Has(std::string_view typeName, std::string_view method);

    // Calls method on every live object of receivers whose type has it; returns how many got it.
    static int Deliver(const std::vector<std::shared_ptr<Object>>& receivers, std::string_view method,
                       const std::string& message);
};

}  // namespace engine
