#pragma once
// engine::Scene: a loaded scene, owner of its root objects. Scenes are made and unloaded by
// SceneManager; a Ref<Scene> reads as null once the scene is unloaded. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class GameObject;
namespace detail {
class Lifecycle;
}

class Scene : public Object {
    ENGINE_TYPE(Scene, Object)
public:
    explicit Scene(std::string name);
    ~Scene() override;

    const std::string& name() const { return GetName(); }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    std::size_t rootCount() const { return roots_.size(); }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class GameObject;
    friend class SceneManager;
    friend class ObjectTree;
    friend class detail::Lifecycle;

    std::string path_;
    int buildIndex_ = -1;
    bool loaded_ = true;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

}  // namespace engine
