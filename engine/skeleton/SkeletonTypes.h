#pragma once
// The skeletal-animation runtime's enumerations, shared by its data, runtime and renderers.
// The runtime lives in engine::spine: a skeleton's data (bones, slots, skins, attachments,
// animations, events) loaded from JSON (docs/formats.md, "Skeletons"), skeleton instances posed
// by animation states, and the renderers that draw them. Main thread only.
#include <cstdint>

namespace engine::spine {

// How a bone takes its parent's transform. Normal: all of it. OnlyTranslation: only the position.
// NoRotationOrReflection: position and the lengths of the parent's axes, no rotation, no mirror.
// NoScale: position, rotation and mirror, axes of unit length. NoScaleOrReflection: position and
// rotation only. Flips of the skeleton apply after all of these (they mirror the whole pose).
enum class Inherit {
    Normal = 0,
    OnlyTranslation = 1,
    NoRotationOrReflection = 2,
    NoScale = 3,
    NoScaleOrReflection = 4
};

enum class BlendMode { Normal = 0, Additive = 1, Multiply = 2, Screen = 3 };

// How a timeline's value meets the pose. Setup: the setup value moved towards the key by alpha
// (the lowest track). First: the same, kept for scripts that name it. Replace: the current
// value moved towards the key by alpha. Add: the key's difference from the setup pose added by
// alpha.
enum class MixBlend { Setup = 0, First = 1, Replace = 2, Add = 3 };

// In: an entry mixing in (or playing alone). Out: an entry mixing out; discrete timelines
// (attachments, draw order) of an entry mixing out leave the pose to the entry above it.
enum class MixDirection { In = 0, Out = 1 };

enum class AttachmentType { Region = 0, BoundingBox = 1, Mesh = 2, Point = 3, Clipping = 4 };

enum class CurveType : std::uint8_t { Linear = 0, Stepped = 1, Bezier = 2 };

}  // namespace engine::spine
