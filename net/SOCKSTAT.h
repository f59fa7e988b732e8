#pragma once
// The connection state of a client.

namespace Networks {

enum class SOCKSTAT : int { CLOSED = 0, CONNECTING = 1, CONNECTED = 2 };

}  // namespace Networks
