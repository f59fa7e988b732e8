/*
 * Mixes the curves of the clips at the current time into properties of the bound object and the
 * objects below it. Each frame first gathers a weighted sum per property, then writes the results,
 * then restores the properties that no clip drove. The remembered values link these steps: they
 * fill up missing weight, serve as the value to restore, and are written back when the graph
 * stops.
 */
#include "engine/timeline/AnimationTrack.h"

#include <algorithm>

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {

GameObject* AsGameObject(Object* binding) {
    if (auto* go = dynamic_cast<GameObject*>(binding)) return go;
    if (auto* c = dynamic_cast<Component*>(binding)) return c->gameObject();
    return nullptr;
}

class AnimationMixer : public TrackMixer {
public:
    void ProcessFrame(PlayableDirector&, Object* binding, const FrameInfo& frame) override {
        GameObject* root = AsGameObject(binding);
        if (!root) return;
        struct Mix {
            AnimatedProperty property;
            float sum = 0, weight = 0;
        };
        std::vector<Mix> mixes;
        // Merges by resolved property, not by binding text, so clips that reach the same property
        // add into one sum and it is written once per frame.
        auto add = [&](AnimatedProperty p, float value, float weight) {
            for (Mix& m : mixes)
                if (m.property.SameAs(p)) {
                    m.sum += value * weight;
                    m.weight += weight;
                    return;
                }
            mixes.push_back(Mix{std::move(p), value * weight, weight});
        };
        for (const ClipInput& in : frame.inputs) {
            auto* clip = dynamic_cast<AnimationClip*>(in.clip->asset.get());
            if (!clip) continue;
            const float t = static_cast<float>(WrapTime(in.localTime, clip->length(), clip->wrapMode));
            for (const CurveBinding& b : clip->curves()) {
                AnimatedProperty p = AnimatedProperty::Resolve(root, b.path, b.type, b.propertyName);
                if (!p.IsValid()) continue;
                // Comes before the weight test and before this frame's writes, so a property first
                // met here is stored with the value it had before the mix.
                Remember(b, p);
                if (in.weight > 0) add(std::move(p), b.curve.Evaluate(t), in.weight);
            }
        }
        for (const Mix& m : mixes) {
            // With values 8 and 4 at weights 0.25 and 0.5 and a default of 2, the sum is 4 and the
            // weight 0.75, giving 4 + 0.25 * 2 = 4.5. Weights of 1 or more are normalised instead:
            // 3 at 1 and 6 at 0.5 give 6 / 1.5 = 4.
            const float value = m.weight >= 1 ? m.sum / m.weight : m.sum + (1 - m.weight) * DefaultOf(root, m.property);
            m.property.Write(value);
        }
        // Properties no clip drives now go back to their values from before.
        for (const Default& d : defaults_) {
            const AnimatedProperty p = AnimatedProperty::Resolve(root, d.path, d.type, d.property);
            if (!p.IsValid()) continue;
            const bool driven =
                std::any_of(mixes.begin(), mixes.end(), [&](const Mix& m) { return m.property.SameAs(p); });
            if (!driven && p.Read() != d.value) p.Write(d.value);
        }
    }

    void OnGraphStop(PlayableDirector&, Object* binding) override {
        GameObject* root = AsGameObject(binding);
        if (root)
            for (const Default& d : defaults_) {
                const AnimatedProperty p = AnimatedProperty::Resolve(root, d.path, d.type, d.property);
                if (p.IsValid()) p.Write(d.value);
            }
        // The values belong to this run alone, so they are dropped even when the bound object is
        // gone.
        defaults_.clear();
    }

private:
    // A property by its binding (resolved again each frame: objects may come and go) and the
    // value it had before the track first drove it.
    struct Default {
        std::string path, type, property;
        float value;
    };

    void Remember(const CurveBinding& b, const AnimatedProperty& p) {
        // The first value stays: a later read would return what the track itself has written.
        for (const Default& d : defaults_)
            if (d.path == b.path && d.type == b.type && d.property == b.propertyName) return;
        defaults_.push_back(Default{b.path, b.type, b.propertyName, p.Read()});
    }
    float DefaultOf(GameObject* root, const AnimatedProperty& p) const {
        for (const Default& d : defaults_)
            if (AnimatedProperty::Resolve(root, d.path, d.type, d.property).SameAs(p)) return d.value;
        return p.Read();
    }

    std::vector<Default> defaults_;
};

}  // namespace

std::unique_ptr<TrackMixer> AnimationTrack::CreateMixer() const { return std::make_unique<AnimationMixer>(); }

}  // namespace engine
