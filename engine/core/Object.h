#pragma once
// engine::Object: the base of everything the engine hands out by handle (scene objects,
// components, assets). Owners hold it by std::shared_ptr; everyone else holds a Ref<T>, which
// reads as null once the object is destroyed or released. Main thread only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class ObjectTemplate;
template <class T>
class Ref;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::int64_t GetInstanceID() const { return instanceId_; }
    bool IsDestroyed() const { return destroyed_; }

    // Runtime type name, as registered in the type registry ("GameObject", "Transform", ...).
    // Subclasses set it with ENGINE_TYPE (engine/core/TypeRegistry.h).
    virtual const char* TypeName() const { return "Object"; }
    using Self = Object;
    using Base = void;
    static constexpr const char* StaticTypeName() { return "Object"; }

    // Destroys a scene object or component at the end of the current frame (after `delay` seconds
    // of scaled time when given); other objects (assets) at once. Handles stay valid until then.
    static void Destroy(Object* obj, float delay = 0);
    // Destroys at once: a scene object takes its children and components with it, and their
    // step routines stop. Handles read as null afterwards.
    static void DestroyImmediate(Object* obj);
    // Keeps a scene object (its root, with the whole tree) across single-mode scene loads.
    static void DontDestroyOnLoad(Object* obj);
    // Deep copies: the tree of scene objects with their components and fields. The copy goes
    // under `parent`, or at the root of the active scene; its name gets "(Clone)" appended.
    static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    static GameObject* Instantiate(const ObjectTemplate& original, GameObject* parent = nullptr);
    // The first component of type T (a Component subclass) in the loaded scenes, active objects
    // only unless includeInactive; defined in engine/core/GameObject.h.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

protected:
    // Marks the object destroyed; handles read as null from now on. Subclasses tear down in
    // OnObjectDestroyed, which runs once.
    void MarkDestroyed();
    virtual void OnObjectDestroyed() {}

    friend class ObjectAccess;

private:
    std::string name_;
    std::int64_t instanceId_;
    bool destroyed_ = false;
};

}  // namespace engine
