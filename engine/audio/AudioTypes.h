#pragma once
// Registers the engine's audio types by name (AudioClip, AudioSource, AudioListener). Safe to
// call more than once; Engine calls it with the core types.
namespace engine {

void RegisterAudioTypes();

}  // namespace engine
