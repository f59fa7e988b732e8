#pragma once
// Steps the engine's frame loop until a condition holds, for tests whose work finishes on another
// thread (the web worker, a server): a short pause between frames gives that thread the processor.
// False when the condition did not hold within `limitMs` of real time.
#include <functional>

namespace testsupport {

bool StepUntil(const std::function<bool()>& done, double dt = 0.001, int limitMs = 10000);

}  // namespace testsupport
