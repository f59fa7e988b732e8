#pragma once
// engine::ObjectPath: references between scene objects in templates. A path is relative to the
// object holding the reference: "Fill Area/Fill" names a child, ".." the parent, "../Other" a
// sibling, "" the object itself; a path starting with '/' is looked up from the scene roots
// (GameObject::Find). Paths never reach outside the loaded scenes.
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

class ObjectPath {
public:
    // Null when the path names nothing.
    static GameObject* Resolve(const GameObject* from, std::string_view path);
    // The relative path from `from` to `to` (through their common ancestor), or the absolute
    // path when they share none; empty when `to` is null.
    static std::string Relative(const GameObject* from, const GameObject* to);

    // A component a template names by path, looked up the first time it is needed and again
    // whenever `ref` reads as null (its object went, or it was never found).
    template <class T>
    static T* Component(Ref<T>& ref, const GameObject* from, const std::string& path) {
        if (ref.IsNull() && !path.empty())
            if (GameObject* go = Resolve(from, path)) ref = Ref<T>(go->GetComponent<T>());
        return ref.Get();
    }
};

}  // namespace engine
