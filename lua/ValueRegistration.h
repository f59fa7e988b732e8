#pragma once
// The parts of RegisterValueClasses (lua/ValueRegistration.cpp): rectangles, bounds, planes,
// rays, ray-cast hits, rectangle offsets and layer masks; the mathematics helpers.
namespace binding {
class LuaEnv;
}

void RegisterGeometryClasses(binding::LuaEnv& env);
void RegisterMathf(binding::LuaEnv& env);
