/*
 * Keeps one audio source in step with the timeline. Graph start picks the source, each playing
 * frame sets its volume and starts a clip when needed, and a frame that is not playing or has no
 * audio clip silences it. The mixer remembers which timeline clip it started, which tells a
 * running clip from a new one.
 */
#include "engine/timeline/AudioTrack.h"

#include <cmath>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/timeline/PlayableDirector.h"

namespace engine {

namespace {

class AudioMixerOfTrack : public TrackMixer {
public:
    explicit AudioMixerOfTrack(float volume) : volume_(volume) {}

    void OnGraphStart(PlayableDirector& director, Object* binding) override {
        source_ = Ref<AudioSource>(dynamic_cast<AudioSource*>(binding));
        // The fallback needs an empty binding; a bound object of another type leaves the track
        // without a source. The director's existing source is reused before one is added.
        if (!source_ && !binding && director.gameObject()) {
            AudioSource* own = director.GetComponent<AudioSource>();
            if (!own) {
                own = director.gameObject()->AddComponent<AudioSource>();
                own->SetPlayOnAwake(false);
            }
            source_ = Ref<AudioSource>(own);
        }
    }

    void ProcessFrame(PlayableDirector&, Object*, const FrameInfo& frame) override {
        AudioSource* source = source_.Get();
        if (!source) return;
        const ClipInput* current = nullptr;
        // One source plays one clip, so where audio clips overlap the first with weight wins.
        for (const ClipInput& in : frame.inputs)
            if (in.weight > 0 && dynamic_cast<AudioClip*>(in.clip->asset.get())) {
                current = &in;
                break;
            }
        if (!frame.playing || !current) {
            Silence(source);
            return;
        }
        auto* clip = static_cast<AudioClip*>(current->clip->asset.get());
        source->SetVolume(current->clip->volume * current->weight * volume_);
        // Start (or restart after a jump) the clip where the timeline is in it.
        const bool jumped = frame.wrapped || frame.firstFrame;
        // Compares timeline clips, not sounds, so two clips in a row that share a sound each start
        // it anew.
        if (playing_ != current->clip || !source->isPlaying() || jumped) {
            source->SetClip(clip);
            source->SetLoop(false);
            source->SetTime(std::max(0.0, current->localTime));
            source->Play();
            playing_ = current->clip;
        }
    }

    void OnGraphStop(PlayableDirector&, Object*) override {
        if (AudioSource* source = source_.Get()) Silence(source);
    }

private:
    void Silence(AudioSource* source) {
        // With playing_ null this mixer has started nothing, and the source is left alone.
        if (playing_ && source->isPlaying()) source->Stop();
        playing_ = nullptr;
    }

    float volume_;
    Ref<AudioSource> source_;
    const TimelineClip* playing_ = nullptr;
};

}  // namespace

std::unique_ptr<TrackMixer> AudioTrack::CreateMixer() const { return std::make_unique<AudioMixerOfTrack>(volume); }

}  // namespace engine
