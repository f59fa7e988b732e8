#pragma once
// Compares the screen framebuffer with an expected PNG kept in tests/data/ui. With the
// environment variable GAMESHELL_UPDATE_IMAGES=1 the current pixels are written as the expected
// image instead (scripts/update-ui-images.sh); look at them before checking them in.
#include <gtest/gtest.h>

#include <string>

namespace uitest {

::testing::AssertionResult MatchesExpectedImage(const std::string& name);

}  // namespace uitest
