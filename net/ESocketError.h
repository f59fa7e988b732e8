#pragma once
// The result codes handed to the connected and closed handlers.

namespace Networks {

enum class ESocketError : int {
    NORMAL = 0,    // connected ("Connect successfully")
    ERROR_1 = -1,  // the send thread found the socket disposed
    ERROR_2 = -2,  // any other failure of the send thread
    ERROR_3 = -3,  // the receive thread found the socket disposed, or the server closed
    ERROR_4 = -4,  // any other failure of the receive thread
    ERROR_5 = -5,  // Close on a client with a socket ("Disconnected!")
    ERROR_6 = -6,  // the connection attempt failed ("Disconnected!")
};

}  // namespace Networks
