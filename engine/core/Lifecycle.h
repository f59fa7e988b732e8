#pragma once
// Engine-internal: the lifecycle of scene objects and components (activation, destruction,
// deferred destruction, the component passes of the frame loop). One place, so that every path
// that adds, moves, activates or destroys objects calls the hooks the same way.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class GameObject;
class Component;
class Scene;

namespace detail {

class Lifecycle {
public:
    // Awake/OnEnable (becameActive) or OnDisable (and routine stop) for the part of the tree
    // under `go` whose activity changed.
    static void ActivationChanged(GameObject* go, bool becameActive);
    static void ActivateComponent(Component* c);
    static void DeactivateComponent(Component* c);

    static void DestroyImmediate(GameObject* go);
    static void DestroyImmediate(Component* c);
    static void DestroyLater(Object* obj, double delay);
    // End of frame: destroys what is due, then frees what was destroyed during the frame.
    static void ProcessDestroys();
    // Destroyed objects stay allocated until the end of the frame, so code that is still running
    // on them (their own Update, a routine) finds memory, not garbage.
    static void Bury(std::shared_ptr<Object> obj);
    static void FreeBuried();

    // The frame loop's component passes, over the loaded scenes in hierarchy order.
    static void RunStarts();
    static void RunFixedUpdate();
    static void RunUpdate();
    static void RunLateUpdate();
    // Calls `call` on every awake component of the loaded scenes, inactive objects included.
    static void Broadcast(const std::function<void(Component&)>& call, std::string_view what);

    // Runs a component hook; an exception is logged and goes no further.
    static void Invoke(Component& c, std::string_view what, const std::function<void()>& call);

    static void Reset();
};

}  // namespace detail
}  // namespace engine
