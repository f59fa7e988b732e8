#pragma once
// MonoSingleton<T>: the base of services that live as a component on a scene object and survive
// scene changes. Instance finds or creates the service (under the persistent "Boot" object);
// the wake step records the first instance, keeps its object across scene loads and runs Init.
// The record is a weak handle, so a destroyed service reads as absent and is created afresh.
// Main thread only.
//
// A service declares itself with ENGINE_TYPE(T, engine::Component) (its registry base is the
// engine's component; this template adds no registry entry of its own).
#include "binding/Hookable.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

template <class T>
class MonoSingleton : public engine::Component, public binding::Hookable {
public:
    static T* Instance() {
        if (T* recorded = mInstance.Get()) return recorded;
        mInstance = engine::Ref<T>(engine::Object::FindObjectOfType<T>());
        if (mInstance.IsNull()) {
            engine::GameObject* go = engine::GameObject::Create(T::StaticTypeName());
            mInstance = engine::Ref<T>(go->AddComponent<T>());
            engine::GameObject* boot = engine::GameObject::Find("Boot");
            if (!boot) {
                boot = engine::GameObject::Create("Boot");
                engine::Object::DontDestroyOnLoad(boot);
            }
            go->SetParent(boot);
        }
        return mInstance.Get();
    }

    // Called right after Instance purely to force creation.
    void Startup() {}

    void DestroySelf() {
        Dispose();
        mInstance = nullptr;
        engine::Object::Destroy(gameObject());
    }

    virtual void Dispose() {}

    // True when a live instance is recorded (does not create one).
    static bool HasInstance() { return !mInstance.IsNull(); }

protected:
    virtual void Init() {}

    void Awake() override {
        if (mInstance.IsNull()) mInstance = engine::Ref<T>(static_cast<T*>(this));
        engine::Object::DontDestroyOnLoad(gameObject());
        Init();
    }

    static inline engine::Ref<T> mInstance;
};
