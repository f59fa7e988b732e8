#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"

namespace engine {

namespace {

struct MixerState {
    double clock = 0;
    std::int64_t mixed = 0;
    std::vector<AudioSource*> sources;
    std::vector<std::shared_ptr<AudioOutput>> outputs;
    std::vector<float> block;
};

MixerState& M() {
    static MixerState m;
    return m;
}

}  // namespace

void AudioMixer::MixFrame(double seconds) {
    MixerState& m = M();
    m.clock += std::max(seconds, 0.0);
    const auto target = static_cast<std::int64_t>(std::llround(m.clock * SAMPLE_RATE));
    const std::int64_t frames = target - m.mixed;
    if (frames <= 0) return;
    m.block.resize(static_cast<std::size_t>(frames) * CHANNELS);
    Mix(m.block, frames);
    m.mixed = target;
    // Outputs may be attached or dropped by a write; walk a copy of the handles.
    auto outputs = m.outputs;
    for (auto& out : outputs) out->Write(m.block);
}

void AudioMixer::Mix(std::span<float> out, std::int64_t frames) {
    std::fill(out.begin(), out.end(), 0.0f);
    // The listener is found by walking the scene: not worth it for a frame with nothing to hear.
    if (M().sources.empty() || AudioListener::pause()) return;
    const float listenerVolume = AudioListener::Active() ? AudioListener::volume() : 0.0f;
    // Mixing runs no component code, so the list cannot change under the walk.
    for (AudioSource* s : M().sources) s->MixInto(out.data(), frames, listenerVolume);
}

void AudioMixer::AddOutput(std::shared_ptr<AudioOutput> output) {
    if (output) M().outputs.push_back(std::move(output));
}

void AudioMixer::RemoveOutput(const std::shared_ptr<AudioOutput>& output) { std::erase(M().outputs, output); }

void AudioMixer::CloseOutputs() {
    auto outputs = std::move(M().outputs);
    M().outputs.clear();
    for (auto& out : outputs) out->Close();
}

std::int64_t AudioMixer::mixedFrames() { return M().mixed; }

void AudioMixer::Reset() {
    M().clock = 0;
    M().mixed = 0;
}

void AudioMixer::Register(AudioSource* source) { M().sources.push_back(source); }
void AudioMixer::Unregister(AudioSource* source) { std::erase(M().sources, source); }

}  // namespace engine
