#pragma once
// PushNotifications: the stand-in of the push-notification SDK. It keeps the states the game
// can change and query: initialised (with the scene object that receives its callbacks), debug
// logging, and whether delivery is stopped. It delivers no notifications. Main thread only.
#include <string>

namespace engine {

class PushNotifications {
public:
    static void Init(const std::string& receiverObjectName);
    static void SetDebugMode(bool enabled);
    static void StopPush();
    static void ResumePush();
    static bool IsPushStopped();

    static bool isInitialised();
    static bool isDebugMode();
    static const std::string& receiverObjectName();

    // Back to the state of a fresh start: not initialised, no debug, not stopped.
    static void Reset();
};

}  // namespace engine
