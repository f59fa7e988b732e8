// Audio for Lua: the audio manager (native.GameAudio.AudioManager) and the engine's audio clips,
// sources and listener. Clips come from the bundle manager like any asset (an asset loader's
// `asset`); the players are reached only through the manager.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "binding/Class.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioDecodeLimits.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "lua/OwnedByLua.h"
#include "lua/ShellRegistration.h"

namespace {

void RegisterAudioManager(binding::LuaEnv& env) {
    using M = GameAudio::AudioManager;
    binding::Class<M>(env, "GameAudio.AudioManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("InitAudio", &M::InitAudio)
        .Method("PlayBGM", &M::PlayBGM)
        .Method("PlaySFX", &M::PlaySFX)
        .Method("SetBGMVolume", &M::SetBGMVolume)
        .Method("SetSFXVolume", &M::SetSFXVolume)
        .Method("StopBGM", &M::StopBGM)
        .Method("StopSFX", &M::StopSFX)
        // A nil name (a null string) matches no clip: nothing stops.
        .Method("StopSFXbyName",
                [](M& m, const std::optional<std::string>& clip) {
                    if (clip) m.StopSFXbyName(*clip);
                })
        .Method("StopAll", &M::StopAll)
        .WriteProperty("MuteBGM", [](M& m, bool mute) { m.MuteBGM(mute); })
        .WriteProperty("MuteSFX", [](M& m, bool mute) { m.MuteSFX(mute); })
        .Field("FadeInTime", &M::FadeInTime)
        .Field("FadeOutTime", &M::FadeOutTime)
        .Field("OverlayAudioLimit", &M::OverlayAudioLimit);
}

void RegisterEngineAudio(binding::LuaEnv& env) {
    using C = engine::AudioClip;
    binding::Class<C>(env, "Engine.AudioClip")
        // For scripts outside a launch chain (gameshell exec), which have no bundles to load
        // clips from: the bytes of a WAV, FLAC or Ogg file, decoded under the same limits as a
        // bundle's clips (a clip that does not decode is silent, the reason logged).
        .StaticMethod(
            "FromBytes",
            [](const std::string& name, const std::vector<std::uint8_t>& bytes) {
                return OwnedByLua<C>{engine::AudioDecoder::MakeClip(name, bytes, engine::AudioDecodeLimits::Current())};
            })
        .Property("name", [](C& c) { return c.GetName(); })
        .Property("length", [](C& c) { return c.length(); })
        .Property("samples", [](C& c) { return c.samples(); })
        .Property("channels", [](C& c) { return c.channels(); })
        .Property("frequency", [](C& c) { return c.frequency(); });
    using S = engine::AudioSource;
    binding::Class<S>(env, "Engine.AudioSource")
        .Base<engine::Component>()
        .Property(
            "clip", [](S& s) { return s.clip(); }, [](S& s, C* clip) { s.SetClip(clip); })
        .Property("volume", &S::volume, &S::SetVolume)
        .Property("loop", &S::loop, &S::SetLoop)
        .Property("mute", &S::mute, &S::SetMute)
        .Property("playOnAwake", &S::playOnAwake, &S::SetPlayOnAwake)
        .Property("pitch", &S::pitch, &S::SetPitch)
        .Property("spatialBlend", &S::spatialBlend, &S::SetSpatialBlend)
        .Property("time", &S::time, &S::SetTime)
        .Property("timeSamples", &S::timeSamples, &S::SetTimeSamples)
        .Property("isPlaying", &S::isPlaying)
        .Method("Play", &S::Play)
        .Method("Pause", &S::Pause)
        .Method("UnPause", &S::UnPause)
        .Method("Stop", &S::Stop);
    using L = engine::AudioListener;
    binding::Class<L>(env, "Engine.AudioListener")
        .Base<engine::Component>()
        .StaticProperty(
            "volume", [] { return L::volume(); }, [](float v) { L::SetVolume(v); })
        .StaticProperty(
            "pause", [] { return L::pause(); }, [](bool p) { L::SetPause(p); });
}

}  // namespace

void RegisterAudioClasses(binding::LuaEnv& env) {
    RegisterAudioManager(env);
    RegisterEngineAudio(env);
}
