/*
 * Keeps a playback position and state per source and adds the clip's samples to the mixer's block.
 * OnEnable registers the source, after which the mixer calls MixInto for each block it mixes,
 * until OnDisable, OnDestroy or the destructor unregisters it. Play, Pause and Stop only change
 * flags and position_; sound is produced, and position_ advanced, in MixInto alone.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

void WarnUnmixed(const char* what) {
    Debug::LogWarning(std::string("AudioSource: only the default ") + what + " is mixed; the value is stored only");
}

// Adds `count` frames of a clip from `first` on into stereo `out`.
// The block and the clip never overlap; saying so lets the compiler vectorise the sums.
void AddFrames(const AudioClip& clip, std::int64_t first, std::int64_t count, float gain, float* __restrict out) {
    const float* __restrict in = clip.data().data();
    if (clip.channels() == 2) {
        in += first * 2;
        for (std::int64_t i = 0; i < count * 2; ++i) out[i] += in[i] * gain;
    } else {
        in += first;
        // A mono sample goes at equal strength to both stereo sides.
        for (std::int64_t i = 0; i < count; ++i) {
            const float v = in[i] * gain;
            out[2 * i] += v;
            out[2 * i + 1] += v;
        }
    }
}

}  // namespace

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() { Unregister(); }

AudioClip* AudioSource::clip() const { return clip_ && !clip_->IsDestroyed() ? clip_.get() : nullptr; }

void AudioSource::SetClip(AudioClip* clip) {
    // Setting the same clip again leaves its playback running.
    if (clip == clip_.get()) return;
    // A new clip starts from its beginning and does not continue the old one's playback.
    Stop();
    // Clips are shared assets; one not owned by a shared_ptr cannot be kept and plays as none.
    clip_ = clip ? std::static_pointer_cast<AudioClip>(clip->weak_from_this().lock()) : nullptr;
}

// NaN is caught first because clamp would let it through, and it would then spoil each sample it
// is mixed into.
void AudioSource::SetVolume(float volume) { volume_ = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f); }

void AudioSource::SetPitch(float pitch) {
    if (pitch != 1) WarnUnmixed("pitch of 1");
    pitch_ = pitch;
}

void AudioSource::SetSpatialBlend(float blend) {
    if (blend != 0) WarnUnmixed("spatial blend of 0");
    spatialBlend_ = blend;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource.Play on a disabled source or an inactive object: nothing plays");
        return;
    }
    // Play also restarts a playing or paused source from 0, so a seek has to come after it to
    // count.
    position_ = 0;
    playing_ = clip() != nullptr;
    paused_ = false;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
}

double AudioSource::time() const { return static_cast<double>(position_) / AudioMixer::SAMPLE_RATE; }

void AudioSource::SetTime(double seconds) {
    SetTimeSamples(static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0) * AudioMixer::SAMPLE_RATE)));
}

void AudioSource::SetTimeSamples(std::int64_t frames) {
    const std::int64_t length = clip() ? clip()->samples() : 0;
    // The last frame is the furthest position, which keeps position_ below the clip's length as
    // MixInto expects. With no clip or an empty one it is 0.
    position_ = std::clamp<std::int64_t>(frames, 0, std::max<std::int64_t>(length - 1, 0));
}

void AudioSource::OnEnable() {
    // The flag prevents a second registration, which would mix the source twice per block.
    if (!registered_) AudioMixer::Register(this);
    registered_ = true;
    if (playOnAwake_ && clip()) Play();
}

void AudioSource::OnDisable() {
    Stop();
    Unregister();
}

void AudioSource::OnDestroy() { Unregister(); }

// The mixer holds plain pointers, so a source has to leave its list before it dies. The flag makes
// repeated calls harmless.
void AudioSource::Unregister() {
    if (registered_) AudioMixer::Unregister(this);
    registered_ = false;
}

void AudioSource::MixInto(float* out, std::int64_t frames, float listenerVolume) {
    if (!isPlaying()) return;
    const AudioClip* c = clip();
    const std::int64_t length = c ? c->samples() : 0;
    // Without this exit a looping empty clip would never end the loop below, as each pass would
    // add 0 frames.
    if (length == 0) {
        Stop();
        return;
    }
    // A silent source still runs through the loop and advances, so it is in the right place when
    // it becomes audible again.
    const float gain = mute_ ? 0.0f : volume_ * listenerVolume;
    std::int64_t done = 0;
    while (done < frames) {
        // Each pass stops at the block's or the clip's end. With 1000 frames, position 900 and a
        // block of 800, a looping source adds 100, wraps to 0 and adds 700; one without loop adds
        // 100 and stops, leaving the rest of the block to the other sources.
        const std::int64_t count = std::min(frames - done, length - position_);
        if (gain != 0) AddFrames(*c, position_, count, gain, out + done * 2);
        position_ += count;
        done += count;
        if (position_ < length) break;
        position_ = 0;
        if (!loop_) {
            Stop();
            break;
        }
    }
}

void AudioSource::Serialize(Value& fields) const {
    fields.Set("volume", Value(static_cast<double>(volume_)));
    fields.Set("loop", Value(loop_));
    fields.Set("mute", Value(mute_));
    fields.Set("playOnAwake", Value(playOnAwake_));
    fields.Set("pitch", Value(static_cast<double>(pitch_)));
    fields.Set("spatialBlend", Value(static_cast<double>(spatialBlend_)));
}

// Current values serve as fallbacks for absent fields. Volume, pitch and blend go through their
// setters, so clamping and warnings apply here too.
void AudioSource::Deserialize(const Value& fields) {
    SetVolume(static_cast<float>(fields.GetFloat("volume", volume_)));
    loop_ = fields.GetBool("loop", loop_);
    mute_ = fields.GetBool("mute", mute_);
    playOnAwake_ = fields.GetBool("playOnAwake", playOnAwake_);
    SetPitch(static_cast<float>(fields.GetFloat("pitch", pitch_)));
    SetSpatialBlend(static_cast<float>(fields.GetFloat("spatialBlend", spatialBlend_)));
}

}  // namespace engine
