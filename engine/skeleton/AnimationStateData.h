#pragma once
// engine::spine::AnimationStateData: the mix durations an animation state uses when one
// animation replaces another on a track: per (from, to) pair, else the default.
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace engine::spine {

class Animation;
class SkeletonData;

class AnimationStateData : public std::enable_shared_from_this<AnimationStateData> {
public:
    explicit AnimationStateData(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& skeletonData() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& skeletonDataShared() const { return data_; }
    float defaultMix = 0;

    // False (and logged) when either name is not an animation of the data.
    bool SetMix(std::string_view from, std::string_view to, float duration);
    void SetMix(const Animation* from, const Animation* to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

}  // namespace engine::spine
