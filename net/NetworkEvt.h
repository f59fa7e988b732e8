#pragma once
// NetworkEvt: one connection event waiting for the main thread, with the handler to call.
#include <cstdint>
#include <functional>
#include <string>

namespace Networks {

class NetworkBase;

// (sender, result code, message)
using NetworkEvtHandle = std::function<void(NetworkBase*, int, const std::string&)>;

struct NetworkEvt {
    NetworkBase* sender = nullptr;
    std::int32_t result = 0;
    std::string msg;
    NetworkEvtHandle evtHandle;
};

}  // namespace Networks
