// Mixing playing sources against a plain loop that sums the same samples.
//
// Twelve looping stereo clips play on twelve sources with volumes from 0.3 to 0.85, heard through
// one listener, as in a game: a music track of 60 s and eleven effects of 0.2 s to 1.2 s (tones,
// so loops wrap at different places). Each run:
//   mixer:      60 s of audio mixed as the frame loop does it, AudioMixer::MixFrame(1/60) 3600
//               times (blocks of 800 frames, loops, gains, listener);
//   plain loop: the same clips' samples times the same volumes summed block by block (800 frames,
//               every source into one buffer that stays in cache), each with a wrapping index.
// Samples of a few runs each alternate in pairs (bench/PairedRatio.h), so a busy machine slows
// both sides alike; prints the median of the pair ratios and their interquartile range.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/Median.h"
#include "bench/PairedRatio.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SOURCES = 12;
constexpr int SECONDS = 60;
constexpr int FPS = 60;
constexpr int RUNS_PER_SAMPLE = 4;  // a run takes about 10 ms: too short a sample on a busy machine
constexpr int RATE = engine::AudioMixer::SAMPLE_RATE;

struct Voice {
    std::shared_ptr<engine::AudioClip> clip;
    float volume;
};

std::vector<Voice> MakeVoices() {
    std::vector<Voice> voices;
    for (int v = 0; v < SOURCES; ++v) {
        // Voice 0 is a music track as long as the run; the others are effects of 0.2 s to 1.2 s.
        const double seconds = v == 0 ? SECONDS : 0.1 + 0.1 * v;
        const auto frames = static_cast<std::size_t>(seconds * RATE);
        std::vector<float> samples(frames * 2);
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / RATE;
            samples[2 * i] = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * (220 + 55 * v) * t));
            samples[2 * i + 1] = static_cast<float>(0.1 * std::cos(2 * std::numbers::pi * (220 + 55 * v) * t));
        }
        voices.push_back({std::make_shared<engine::AudioClip>("voice", std::move(samples), 2, RATE),
                          0.3f + 0.05f * static_cast<float>(v)});
    }
    return voices;
}

void StartSources(const std::vector<Voice>& voices) {
    engine::GameObject::Create("ears")->AddComponent<engine::AudioListener>();
    for (const Voice& v : voices) {
        auto* s = engine::GameObject::Create("voice")->AddComponent<engine::AudioSource>();
        s->SetClip(v.clip.get());
        s->SetVolume(v.volume);
        s->SetLoop(true);
        s->Play();
    }
}

double MixerRun(const std::vector<Voice>& voices) {
    engine::Engine::Reset();
    StartSources(voices);
    const auto start = Clock::now();
    for (int f = 0; f < SECONDS * FPS; ++f) engine::AudioMixer::MixFrame(1.0 / FPS);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (engine::AudioMixer::mixedFrames() != static_cast<std::int64_t>(SECONDS) * RATE) return -1;
    return seconds;
}

// Block by block as the mixer goes (one frame's 800 frames in a buffer that stays in cache), each
// voice's samples added with its own wrapping position: the same memory traffic as the mixer (each
// clip read once, the block never leaving the cache), so the ratio shows the mixer's own cost and
// not how busy the machine's memory is.
double PlainRun(const std::vector<Voice>& voices, std::vector<float>& block) {
    const auto start = Clock::now();
    constexpr std::size_t BLOCK = static_cast<std::size_t>(RATE / FPS) * 2;
    std::vector<std::size_t> positions(voices.size(), 0);
    float checksum = 0;
    for (int f = 0; f < SECONDS * FPS; ++f) {
        std::fill(block.begin(), block.begin() + BLOCK, 0.0f);
        for (std::size_t v = 0; v < voices.size(); ++v) {
            const auto data = voices[v].clip->data();
            const float volume = voices[v].volume;
            std::size_t& at = positions[v];
            for (std::size_t i = 0; i < BLOCK;) {
                const std::size_t n = std::min(data.size() - at, BLOCK - i);
                for (std::size_t k = 0; k < n; ++k) block[i + k] += data[at + k] * volume;
                i += n;
                at += n;
                if (at == data.size()) at = 0;
            }
        }
        checksum += block[f % BLOCK];
    }
    block[BLOCK] = checksum;  // the sums are used, so the loop is not optimised away
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const auto voices = MakeVoices();
    std::vector<float> out(static_cast<std::size_t>(RATE / FPS) * 2 + 1);
    std::vector<double> mixer, plain;
    bool mixed = true;
    auto sample = [](std::vector<double>& runs, auto run) {
        double total = 0;
        for (int i = 0; i < RUNS_PER_SAMPLE; ++i) {
            runs.push_back(run());
            total += runs.back();
        }
        return total;
    };
    bench::RatioOptions o;
    o.minPairs = 30;
    o.maxPairs = 200;
    o.budgetSeconds = 10;
    const bench::Ratio r =
        bench::MeasureRatioOfRuns([&] { return sample(plain, [&] { return PlainRun(voices, out); }); },
                                  [&] {
                                      return sample(mixer, [&] {
                                          const double m = MixerRun(voices);
                                          mixed = mixed && m > 0;
                                          return m;
                                      });
                                  },
                                  o);
    engine::Engine::Reset();
    if (!mixed) {
        std::printf("audio_mix: FAILED (the mixer did not mix the run's frames)\n");
        return 1;
    }
    std::printf("audio_mix: %d stereo sources, %d s of audio; plain loop median %.2f ms, mixer median %.2f ms\n",
                SOURCES, SECONDS, Median(plain) * 1e3, Median(mixer) * 1e3);
    bench::PrintRatio("audio_mix", "mixer/plain-loop time", "a plain loop summing the same samples", r, "within 1.3");
    return 0;
}
