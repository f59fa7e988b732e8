#include "engine/core/SceneOperation.h"

#include <algorithm>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

// Loads waiting to activate, in the order they were asked for. Weak, so that no operation's
// destruction (a reset, the end of the process) has to reach this list.
std::vector<std::weak_ptr<const SceneOperation>>& Order() {
    static std::vector<std::weak_ptr<const SceneOperation>> order;
    return order;
}

}  // namespace

std::shared_ptr<SceneOperation> SceneOperation::Load(std::string name, Value document, LoadSceneMode mode) {
    auto op = std::make_shared<SceneOperation>();
    op->name_ = std::move(name);
    op->document_ = std::move(document);
    op->mode_ = mode;
    Order().push_back(op);
    LoadOperation::Start(op);
    return op;
}

std::shared_ptr<SceneOperation> SceneOperation::Unload(Scene* scene) {
    auto op = std::make_shared<SceneOperation>();
    op->unload_ = true;
    op->name_ = scene->name();
    op->scene_ = Ref<Scene>(scene);
    LoadOperation::Start(op);
    return op;
}

void SceneOperation::ResetOrder() { Order().clear(); }

bool SceneOperation::MayActivate() const {
    auto& order = Order();
    // A load that ended without activating (it failed) holds nobody back.
    std::erase_if(order, [](const auto& op) {
        auto live = op.lock();
        return !live || live->isDone();
    });
    return allowSceneActivation() && !order.empty() && order.front().lock().get() == this;
}

void SceneOperation::Activate() {
    std::erase_if(Order(), [this](const auto& op) { return op.lock().get() == this; });
    Scene* loaded = SceneManager::LoadScene(document_, mode_);
    document_ = Value();
    scene_ = Ref<Scene>(loaded);
    Finish();
}

void SceneOperation::Advance() {
    if (unload_) {
        Scene* scene = scene_.Get();
        if (scene && !SceneManager::UnloadScene(scene))
            Debug::LogError("UnloadSceneAsync: scene " + name_ + " cannot be unloaded");
        Finish();
        return;
    }
    // 1. The document is read in the first step; the scene waits there for activation.
    if (!read_) {
        read_ = true;
        SetProgress(0.9f);
    }
    // 2. Activation, in the order of the requests.
    if (MayActivate()) Activate();
}

}  // namespace engine
