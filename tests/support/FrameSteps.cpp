/*
 * Keeps the engine's frames under the test's control: ConfigureApp resets the engine onto the
 * test's own folder, and StepUntil then runs frames one by one from the calling thread.
 */
#include "tests/support/FrameSteps.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "tests/support/TempDir.h"

namespace testsupport {

bool StepUntil(const std::function<bool()>& done, double dt) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is checked before the first frame, so one that already holds returns true
    // without a Step.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        engine::Engine::Step(dt);
    }
    return true;
}

void ConfigureApp(const TempDir& dir, const std::string& appJson) {
    engine::Engine::Reset();
    if (!appJson.empty()) std::ofstream(dir / "app.json") << appJson;
    engine::AppOptions options;
    options.appDir = dir.path();
    options.persistentDir = dir.path() / "persistent";
    options.cacheDir = dir.path() / "cache";
    engine::Application::Configure(options);
}

}  // namespace testsupport
