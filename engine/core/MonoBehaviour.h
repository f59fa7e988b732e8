#pragma once
// engine::MonoBehaviour: the usual base of the shell's services and behaviours (a Component
// with nothing added; routines, lifecycle hooks and fields come from Component).
#include "engine/core/Component.h"

namespace engine {

class MonoBehaviour : public Component {
    ENGINE_TYPE(MonoBehaviour, Component)
};

}  // namespace engine
