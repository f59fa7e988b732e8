#pragma once
// SharedUtilities: the start-up of the shared utilities (object pools and their cleaner). The
// update driver calls Startup when it starts the game; calling it again changes nothing.
// Main thread only.
namespace util {

class PoolCleaner;

class SharedUtilities {
public:
    // Creates the persistent PoolCleaner unless it already exists; returns it.
    static PoolCleaner* Startup();
    static bool IsStarted();
};

}  // namespace util
