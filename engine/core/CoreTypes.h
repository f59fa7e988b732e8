#pragma once
// Registers the engine core's types (Object, GameObject, Component, MonoBehaviour, Transform,
// RectTransform, Scene, ObjectTemplate) by name. Safe to call more than once; Engine calls it.
// Other libraries follow the same pattern: one Register...Types() function calling
// RegisterType<T>() for each of their types, called at start-up (and by their tests).

namespace engine {

void RegisterCoreTypes();

}  // namespace engine
