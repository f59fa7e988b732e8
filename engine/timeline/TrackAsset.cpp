/*
 * Keeps a track's clips sorted by start and works out their blend weights, which rely on
 * neighbours in that order.
 */
#include "engine/timeline/TrackAsset.h"

#include <algorithm>

namespace engine {

namespace {
// The in-out curve of a blend (3s^2 - 2s^3): a fade in and the matching fade out add up to 1.
float Smooth(double s) {
    s = std::clamp(s, 0.0, 1.0);
    return static_cast<float>(s * s * (3 - 2 * s));
}
}  // namespace

double TrackAsset::End() const {
    double end = 0;
    for (const TimelineClip& c : clips_) end = std::max(end, c.end());
    return end;
}

TimelineClip& TrackAsset::AddClip(TimelineClip clip) {
    // Clips with equal starts keep the order they were added. The returned reference lasts only
    // until the next insertion.
    auto at = std::upper_bound(clips_.begin(), clips_.end(), clip.start,
                               [](double t, const TimelineClip& c) { return t < c.start; });
    return *clips_.insert(at, std::move(clip));
}

std::vector<ClipInput> TrackAsset::Inputs(double time, double timelineEnd) const {
    std::vector<ClipInput> inputs;
    inputs.reserve(clips_.size());
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        const TimelineClip& c = clips_[i];
        ClipInput in{&c, 0, c.LocalTime(time)};
        const bool atTimelineEnd = time == c.end() && c.end() == timelineEnd;
        if (time >= c.start && (time < c.end() || atTimelineEnd) && c.duration > 0) {
            double easeIn = c.easeInDuration, easeOut = c.easeOutDuration;
            // A gap gives a negative overlap, which max discards. With clips at 0-4 and 3-6 both
            // fades last 1 second, so at 3.5 each weighs 0.5.
            if (i > 0) easeIn = std::max(easeIn, clips_[i - 1].end() - c.start);
            if (i + 1 < clips_.size()) easeOut = std::max(easeOut, c.end() - clips_[i + 1].start);
            float w = 1;
            if (easeIn > 0 && time - c.start < easeIn) w = Smooth((time - c.start) / easeIn);
            if (easeOut > 0 && c.end() - time < easeOut && !atTimelineEnd)
                w = std::min(w, Smooth((c.end() - time) / easeOut));
            in.weight = w;
        }
        // Clips of weight 0 are added too, so indices match clips_.
        inputs.push_back(in);
    }
    return inputs;
}

}  // namespace engine
