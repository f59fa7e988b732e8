#pragma once
// Engine-internal access to Object's protected teardown (Lifecycle, asset unloading).
#include "engine/core/Object.h"

namespace engine {

class ObjectAccess {
public:
    static void MarkDestroyed(Object& obj) { obj.MarkDestroyed(); }
};

}  // namespace engine
