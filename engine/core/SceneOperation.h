#pragma once
// engine::SceneOperation: an asynchronous scene load or unload (SceneManager::LoadSceneAsync,
// UnloadSceneAsync). A load reads its document in its first step (progress 0.9) and activates
// the scene, through SceneManager::LoadScene, in the first step where allowSceneActivation is
// true and every load asked for before it has activated; the scene-loaded event is raised then,
// and the operation is done. An unload unloads in its first step (the scene-unloaded event) and
// is done. Main thread only.
#include <string>

#include "engine/core/LoadSceneMode.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/runtime/LoadOperation.h"

namespace engine {

class Scene;

class SceneOperation : public LoadOperation {
public:
    static std::shared_ptr<SceneOperation> Load(std::string name, Value document, LoadSceneMode mode);
    static std::shared_ptr<SceneOperation> Unload(Scene* scene);

    bool isUnload() const { return unload_; }
    const std::string& sceneName() const { return name_; }
    // The scene loaded (once activated) or being unloaded; null once it is gone.
    Scene* scene() const { return scene_.Get(); }

    // Drops the load order (engine reset).
    static void ResetOrder();

protected:
    void Advance() override;

private:
    bool MayActivate() const;
    void Activate();

    bool unload_ = false;
    bool read_ = false;
    std::string name_;
    Value document_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    Ref<Scene> scene_;
};

}  // namespace engine
