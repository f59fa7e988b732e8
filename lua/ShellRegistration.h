/*
 * Declares the functions that add the shell's classes to a Lua environment, and defines one that
 * runs them all in a fixed order on the environment it is given. The environment is passed through
 * by reference from call to call.
 */
#pragma once
// The shell's classes as Lua sees them: one registration per subsystem, all run for every new
// Lua environment by the Lua host.
namespace binding {
// A forward declaration is enough, as the environment is only passed by reference here.
class LuaEnv;
}

// The value types (vectors, quaternions, colours, ...) and the mathematics helpers.
void RegisterValueClasses(binding::LuaEnv& env);
void RegisterLaunchClasses(binding::LuaEnv& env);
void RegisterUpdateClasses(binding::LuaEnv& env);
void RegisterBundleClasses(binding::LuaEnv& env);
void RegisterLuaHostClasses(binding::LuaEnv& env);
void RegisterEngineClasses(binding::LuaEnv& env);
void RegisterNetClasses(binding::LuaEnv& env);
void RegisterChannelClasses(binding::LuaEnv& env);
void RegisterUiClasses(binding::LuaEnv& env);
void RegisterAudioClasses(binding::LuaEnv& env);
void RegisterUiComponentClasses(binding::LuaEnv& env);
void RegisterUiLayoutClasses(binding::LuaEnv& env);
void RegisterUiEventClasses(binding::LuaEnv& env);
void RegisterSceneClasses(binding::LuaEnv& env);
void RegisterResourcesClasses(binding::LuaEnv& env);
void RegisterInputClasses(binding::LuaEnv& env);
void RegisterRuntimeClasses(binding::LuaEnv& env);
void RegisterTweenClasses(binding::LuaEnv& env);
void RegisterAnimClasses(binding::LuaEnv& env);
void RegisterTimelineClasses(binding::LuaEnv& env);
void RegisterEffectsClasses(binding::LuaEnv& env);

// A new subsystem needs both a declaration above and a call here. Run this once per environment:
// RegisterSceneClasses also subscribes to scene events, and a second run would add a second set of
// subscriptions.
inline void RegisterShellClasses(binding::LuaEnv& env) {
    RegisterValueClasses(env);
    RegisterLaunchClasses(env);
    RegisterUpdateClasses(env);
    RegisterBundleClasses(env);
    RegisterLuaHostClasses(env);
    RegisterEngineClasses(env);
    RegisterNetClasses(env);
    RegisterChannelClasses(env);
    RegisterUiClasses(env);
    RegisterAudioClasses(env);
    RegisterUiComponentClasses(env);
    RegisterUiLayoutClasses(env);
    RegisterUiEventClasses(env);
    RegisterSceneClasses(env);
    RegisterResourcesClasses(env);
    RegisterInputClasses(env);
    RegisterRuntimeClasses(env);
    RegisterTweenClasses(env);
    RegisterAnimClasses(env);
    RegisterTimelineClasses(env);
    RegisterEffectsClasses(env);
}
