#pragma once
// engine::RectOffset for the layout code: the value type of engine/math (distances from the four
// edges of a rectangle, layout padding).
#include "engine/math/RectOffset.h"
