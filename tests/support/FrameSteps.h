#pragma once
// Stepping the frame loop while another thread (the web worker, a server) does its part, and a
// fresh application folder for a test's run.
#include <functional>
#include <string>

namespace testsupport {

class TempDir;

// Frames of `dt` seconds until `done` holds: true then, false once ten seconds of real time have
// passed. Between frames it gives the other threads a moment; only the frames count as game time,
// so with dt 0 no time-out of the game runs out while it waits.
bool StepUntil(const std::function<bool()>& done, double dt = 0);

// A fresh engine on an application folder in `dir` (persistent and cache folders inside it)
// whose app.json holds `appJson` (no file when empty).
void ConfigureApp(const TempDir& dir, const std::string& appJson = "");

}  // namespace testsupport
