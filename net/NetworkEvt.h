#pragma once
// NetworkEvt: one connection event waiting for the main thread, with the kind of handler to call
// (read on the main thread when the event is delivered).
#include <cstdint>
#include <functional>
#include <string>

namespace Networks {

class NetworkBase;

// (sender, result code, message)
using NetworkEvtHandle = std::function<void(NetworkBase*, int, const std::string&)>;

struct NetworkEvt {
    enum class Kind { Connect, Closed };
    NetworkBase* sender = nullptr;
    std::int32_t result = 0;
    std::string msg;
    NetworkEvtHandle evtHandle;
    Kind kind = Kind::Closed;
};

}  // namespace Networks
