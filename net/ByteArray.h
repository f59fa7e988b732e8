#pragma once
// The byte array every pooled packet, message and copy travels in. Arrays move between their
// owners (the pool, a queue, the caller); moving keeps the storage, so a pooled array keeps its
// identity (its data pointer) across Get and Recycle.
#include <cstdint>
#include <vector>

namespace CustomDataStruct {

using ByteArray = std::vector<std::uint8_t>;

}  // namespace CustomDataStruct
