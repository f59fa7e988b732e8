#pragma once
// engine::Component: behaviour attached to a scene object. The object owns its components; the
// frame loop calls the lifecycle hooks:
//   Awake, OnEnable   when added to an active object (or when the object becomes active)
//   Start             once, at the start phase of the frame after it was added, if enabled
//   FixedUpdate / Update / LateUpdate   every fixed step / frame, while enabled and active
//   OnDisable         when disabled or its object is deactivated or destroyed
//   OnDestroy         when destroyed (if it was awake)
//   OnApplicationQuit / OnApplicationPause / OnApplicationFocus   application notifications
// A component can run step routines (StartCoroutine); they stop when the component is
// destroyed or its object deactivated. Fields travel through Serialize/Deserialize as a Value
// map, which is how scenes, templates and Instantiate copy them. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"
#include "engine/runtime/Routine.h"

namespace engine {

class GameObject;
class Transform;
namespace detail {
struct RoutineTask;
class Lifecycle;
}  // namespace detail

class Component : public Object {
    ENGINE_TYPE(Component, Object)
public:
    Component();
    ~Component() override;

    GameObject* gameObject() const;
    Transform* transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and past Awake.
    bool isActiveAndEnabled() const { return onEnabled_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    // A named message (GameObject::SendMessage); returns true when handled.
    virtual bool OnMessage(std::string_view method, const Value& argument) { return false; }

    // Fields as a map; the base writes and reads nothing (the object tree adds "type" and
    // "enabled" around them). Unknown or mistyped fields are ignored.
    virtual void Serialize(Value& fields) const {}
    virtual void Deserialize(const Value& fields) {}

    // Starts a step routine owned by this component. On an inactive object nothing starts (an
    // error is logged) and the handle reads as done.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();
    std::size_t RunningCoroutineCount() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* AddComponent();

    // Called by the scheduler when one of this component's routines has ended.
    void ForgetRoutine(const detail::RoutineTask* task);

private:
    friend class GameObject;
    friend class detail::Lifecycle;

    std::weak_ptr<GameObject> gameObject_;
    bool enabled_ = true;
    bool awake_ = false;      // Awake has run
    bool onEnabled_ = false;  // OnEnable ran without a matching OnDisable
    bool started_ = false;
    std::vector<std::shared_ptr<detail::RoutineTask>> routines_;
};

}  // namespace engine

// GameObject must be complete for the templates below.
#include "engine/core/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    GameObject* go = gameObject();
    return go ? go->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::AddComponent() {
    GameObject* go = gameObject();
    return go ? go->AddComponent<T>() : nullptr;
}
}  // namespace engine
