/*
 * Switches one scene object on or off according to whether a clip covers the current time. At
 * graph start the mixer notes the object's own active flag, each frame it compares coverage with
 * that flag, and at graph stop it leaves the object as postPlaybackState says. Each call finds the
 * object again from the binding, which may be the object itself or one of its components.
 */
#include "engine/timeline/ActivationTrack.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {

GameObject* AsGameObject(Object* binding) {
    if (auto* go = dynamic_cast<GameObject*>(binding)) return go;
    if (auto* c = dynamic_cast<Component*>(binding)) return c->gameObject();
    return nullptr;
}

class ActivationMixer : public TrackMixer {
public:
    explicit ActivationMixer(ActivationTrack::PostPlaybackState post) : post_(post) {}

    void OnGraphStart(PlayableDirector&, Object* binding) override {
        if (GameObject* go = AsGameObject(binding)) wasActive_ = go->activeSelf();
    }
    void ProcessFrame(PlayableDirector&, Object* binding, const FrameInfo& frame) override {
        GameObject* go = AsGameObject(binding);
        if (!go) return;
        bool covered = false;
        for (const ClipInput& in : frame.inputs) covered = covered || in.weight > 0;
        // A clip at weight 0 does not count as covering. SetActive is called on a change only, not
        // once per frame.
        if (go->activeSelf() != covered) go->SetActive(covered);
    }
    void OnGraphStop(PlayableDirector&, Object* binding) override {
        GameObject* go = AsGameObject(binding);
        if (!go) return;
        switch (post_) {
            case ActivationTrack::PostPlaybackState::Active: go->SetActive(true); break;
            case ActivationTrack::PostPlaybackState::Inactive: go->SetActive(false); break;
            // Without an object at graph start wasActive_ keeps its initial true.
            case ActivationTrack::PostPlaybackState::Revert: go->SetActive(wasActive_); break;
            case ActivationTrack::PostPlaybackState::LeaveAsIs: break;
        }
    }

private:
    ActivationTrack::PostPlaybackState post_;
    bool wasActive_ = true;
};

}  // namespace

std::unique_ptr<TrackMixer> ActivationTrack::CreateMixer() const {
    return std::make_unique<ActivationMixer>(postPlaybackState);
}

}  // namespace engine
