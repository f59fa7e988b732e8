#pragma once
// IMessageQueue: a locked list of byte arrays handed from one thread to another.
#include <vector>

#include "net/ByteArray.h"

namespace Networks {

class IMessageQueue {
public:
    virtual ~IMessageQueue() = default;
    virtual void Add(CustomDataStruct::ByteArray bytes) = 0;
    // Appends every queued array to `list` and empties the queue.
    virtual void MoveTo(std::vector<CustomDataStruct::ByteArray>& list) = 0;
    virtual bool Empty() = 0;
};

}  // namespace Networks
