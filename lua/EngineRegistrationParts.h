#pragma once
// The parts of RegisterEngineClasses kept in files of their own: transforms and scene-object
// queries (lua/TransformRegistration.cpp), cameras (lua/CameraRegistration.cpp).
namespace binding {
class LuaEnv;
}

void RegisterTransformClasses(binding::LuaEnv& env);
// Runs after Engine.GameObject and Engine.Component have their basic members.
void RegisterSceneObjectQueries(binding::LuaEnv& env);
void RegisterCameraClasses(binding::LuaEnv& env);
