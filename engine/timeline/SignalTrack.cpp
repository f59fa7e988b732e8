/*
 * Emits a track's signals as playing time sweeps over its markers. Each frame tests the markers
 * against the span between the previous and current time, and passed ones go out through the
 * director.
 */
#include "engine/timeline/SignalTrack.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/timeline/PlayableDirector.h"

namespace engine {

namespace {

class SignalMixer : public TrackMixer {
public:
    explicit SignalMixer(std::vector<SignalMarker> markers) : markers_(std::move(markers)), fired_(markers_.size()) {}

    void ProcessFrame(PlayableDirector& director, Object* binding, const FrameInfo& frame) override {
        if (!frame.playing) return;
        for (std::size_t i = 0; i < markers_.size(); ++i) {
            const SignalMarker& m = markers_[i];
            if (m.emitOnce && fired_[i]) continue;
            bool passed;
            // The first frame includes its start, so a marker exactly there fires. Later frames
            // exclude it: after a frame ending at 0.5, a marker at 0.5 does not fire again.
            if (frame.firstFrame)
                passed = m.retroactive ? m.time <= frame.time : (m.time >= frame.previousTime && m.time <= frame.time);
            else if (frame.wrapped) passed = m.time > frame.previousTime || m.time <= frame.time;
            else passed = m.time > frame.previousTime && m.time <= frame.time;
            if (!passed) continue;
            // A listener that stopped or destroyed the director ends the frame's signals.
            if (!director.IsGraphValid() || director.IsDestroyed()) return;
            fired_[i] = true;
            director.EmitSignal(m.signal, binding);
        }
    }

private:
    // Must stay declared before fired_, whose size is taken from it.
    std::vector<SignalMarker> markers_;
    std::vector<bool> fired_;
};

}  // namespace

double SignalTrack::End() const {
    double end = TrackAsset::End();
    // Without this, a track of markers alone would add no length to its timeline.
    for (const SignalMarker& m : markers) end = std::max(end, m.time);
    return end;
}

std::unique_ptr<TrackMixer> SignalTrack::CreateMixer() const { return std::make_unique<SignalMixer>(markers); }

}  // namespace engine
