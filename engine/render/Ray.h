#pragma once
// Rays live with the other value types.
#include "engine/math/Ray.h"
