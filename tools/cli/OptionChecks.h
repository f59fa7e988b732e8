#pragma once
// OptionChecks: the checks of the command line's values, as CLI11 validators. Each message
// names the value, what is wrong with it and what is expected; CLI11 puts the option's name in
// front ("--frames: abc is not a number; expected a whole number, 0 or more (0: no limit)").
// NaN and infinity are refused everywhere.
#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

namespace tools {

// A whole number in [min, max]; `expected` says what it counts ("frames, 0 or more (0: no limit)").
CLI::Validator WholeNumber(std::int64_t min, std::int64_t max, const std::string& expected);
// A finite number >= min.
CLI::Validator RealNumber(double min, const std::string& expected);
// X.Y.Z: at least three dot-separated decimal fields.
CLI::Validator VersionText();

}  // namespace tools
