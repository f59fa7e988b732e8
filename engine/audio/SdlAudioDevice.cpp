/*
 * Connects the mixer's blocks to SDL's audio thread through queue_, the one object both threads
 * use while the device runs. Open starts the audio subsystem, opens the device and sets it
 * running; Write pushes and Callback pops. Close undoes both steps of Open and runs from the
 * destructor too.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Debug.h"

namespace engine {

SdlAudioDevice::SdlAudioDevice() : queue_(QUEUE_SAMPLES) {}

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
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
    // No changes allowed: SDL converts whatever the hardware wants from the mixer's format.
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->device_ == 0) {
        Debug::LogError(std::string("audio device: cannot open: ") + SDL_GetError());
        // device_ is 0 here, so Close would do nothing and the subsystem has to be released by
        // hand.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; callbacks begin with this call.
    SDL_PauseAudioDevice(device->device_, 0);
    Debug::Log(std::string("audio device: ") + SDL_GetCurrentAudioDriver() + ", 48000 Hz stereo");
    return device;
}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

void SdlAudioDevice::Write(std::span<const float> frames) {
    if (device_ != 0) queue_.Push(frames);
}

void SdlAudioDevice::Close() {
    if (device_ == 0) return;
    // Returns once the callback has finished for good, so the queue outlives every pop.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* user, std::uint8_t* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    const std::span<float> out{reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float)};
    // The cushion is 4096 floats and a usual request 2048; taking the larger covers a request
    // above the cushion.
    if (!self->primedOnAudioThread_ && self->queue_.size() < std::max(CUSHION_SAMPLES, out.size())) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    // A short pop, say 1500 of 2048, plays those samples and then zeroes, and clears the flag so
    // the cushion must build up again.
    self->primedOnAudioThread_ = self->queue_.Pop(out) == out.size();
}

}  // namespace engine
