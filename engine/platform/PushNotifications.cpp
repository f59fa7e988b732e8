/*
 * Holds the push service's switches in one static state shared by all the methods. The setters
 * change the state first and trace afterwards, and a trace line reaches the log only while debug
 * is on, whereas warnings are logged regardless.
 */
#include "engine/platform/PushNotifications.h"

#include "engine/platform/ServiceLog.h"

namespace engine {

namespace {
struct PushState {
    bool initialised = false;
    bool debug = false;
    bool stopped = false;
    std::string receiver;
};

PushState& State() {
    static PushState state;
    return state;
}

void Trace(const std::string& line) {
    if (State().debug) detail::ServiceLog("[push] " + line);
}
}  // namespace

void PushNotifications::Init(const std::string& receiverObjectName) {
    PushState& state = State();
    state.initialised = true;
    state.receiver = receiverObjectName;
    Trace("initialised, callbacks to \"" + receiverObjectName + "\"");
}

void PushNotifications::SetDebugMode(bool enabled) {
    State().debug = enabled;
    // Trace tests the flag just stored, so this line appears when debug is switched on and stays
    // silent when it is switched off.
    Trace("debug logging on");
}

void PushNotifications::StopPush() {
    PushState& state = State();
    // This only warns: the stop still takes effect, and a later Init does not lift it.
    if (!state.initialised) detail::ServiceLogWarning("[push] stop before initialisation");
    state.stopped = true;
    Trace("stopped");
}

void PushNotifications::ResumePush() {
    PushState& state = State();
    if (!state.initialised) detail::ServiceLogWarning("[push] resume before initialisation");
    state.stopped = false;
    Trace("resumed");
}

bool PushNotifications::IsPushStopped() { return State().stopped; }
bool PushNotifications::isInitialised() { return State().initialised; }
bool PushNotifications::isDebugMode() { return State().debug; }
const std::string& PushNotifications::receiverObjectName() { return State().receiver; }

// Assigns in place, so a reference obtained from receiverObjectName() stays valid and then reads
// as empty.
void PushNotifications::Reset() { State() = PushState{}; }

}  // namespace engine
