#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/audio/AudioMixer.h"
#include "engine/platform/SdlLog.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/StderrCapture.h"
#include "engine/runtime/Time.h"

namespace engine {

namespace {

// The queue's size: the device's buffer several times over (the cushion, the buffer being
// played, one being filled) and the longest frame's block twice (one arriving while the last
// is still queued behind a late device).
std::size_t QueueSamples(std::size_t bufferSamples) {
    const double longestFrame = std::max(Time::maximumDeltaTime(), 1.0 / 30);
    const auto frameSamples =
        static_cast<std::size_t>(std::ceil(longestFrame * AudioMixer::SAMPLE_RATE)) * AudioMixer::CHANNELS;
    return 6 * bufferSamples + 2 * frameSamples;
}

}  // namespace

SdlAudioDevice::SdlAudioDevice() : queue_(QueueSamples(DEVICE_FRAMES * AudioMixer::CHANNELS)) {}

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
    RouteSdlLog();
    StderrCapture quiet("audio device");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::LogError(std::string("audio device: SDL audio does not start: ") + SDL_GetError());
        return nullptr;
    }
    auto device = std::make_shared<SdlAudioDevice>();
    SDL_AudioSpec want{};
    want.freq = AudioMixer::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::CHANNELS;
    want.samples = DEVICE_FRAMES;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts whatever the hardware wants from the mixer's format. The
    // device opens paused: the callback does not run before it is started below.
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->device_ == 0) {
        Debug::LogError(std::string("audio device: cannot open: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->bufferSamples_ = std::size_t(std::max<int>(have.samples, 1)) * AudioMixer::CHANNELS;
    device->cushionSamples_ = 2 * device->bufferSamples_;
    device->queue_.SetCapacity(QueueSamples(device->bufferSamples_));
    SDL_PauseAudioDevice(device->device_, 0);
    Debug::Log(std::string("audio device: ") + SDL_GetCurrentAudioDriver() + ", 48000 Hz stereo, " +
               std::to_string(have.samples) + " frames a buffer, queue of " +
               std::to_string(device->queue_.capacity() / AudioMixer::CHANNELS) + " frames");
    return device;
}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

void SdlAudioDevice::Write(std::span<const float> frames) {
    if (device_ == 0) return;
    queue_.Push(frames);
    LogUnderruns();
}

void SdlAudioDevice::LogUnderruns() {
    const std::uint64_t count = underruns_.load();
    const auto now = std::chrono::steady_clock::now();
    if (count == underrunsLogged_ || now - lastUnderrunLog_ < std::chrono::seconds(1)) return;
    Debug::Log("audio device: " + std::to_string(count - underrunsLogged_) +
               " underruns (the frame loop was late; silence played), " + std::to_string(count) + " in all");
    underrunsLogged_ = count;
    lastUnderrunLog_ = now;
}

void SdlAudioDevice::Drain() {
    draining_ = true;
    // Long enough for a full queue at the device's pace, with a margin for a slow start; a
    // device that stopped pulling is closed anyway.
    const double seconds = double(queue_.capacity()) / AudioMixer::CHANNELS / AudioMixer::SAMPLE_RATE + 1.0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (queue_.size() > 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The callback that took the last samples hands them to the device when it returns; one more
    // callback means that has happened.
    const std::uint64_t seen = callbacks_.load();
    while (callbacks_.load() == seen && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (queue_.size() > 0) Debug::LogWarning("audio device: closed with samples left unplayed");
}

void SdlAudioDevice::Close() {
    if (device_ == 0) return;
    Drain();
    LogUnderruns();
    // Returns once the callback has finished for good, so the queue outlives every pop.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* user, std::uint8_t* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    const std::span<float> out{reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float)};
    const bool draining = self->draining_.load();
    if (!self->primedOnAudioThread_ && !draining && self->queue_.size() < std::max(self->cushionSamples_, out.size())) {
        std::fill(out.begin(), out.end(), 0.0f);
    } else {
        const bool whole = self->queue_.Pop(out) == out.size();
        if (!whole && self->primedOnAudioThread_ && !draining) self->underruns_.fetch_add(1);
        self->primedOnAudioThread_ = whole;
    }
    self->callbacks_.fetch_add(1);
}

}  // namespace engine
