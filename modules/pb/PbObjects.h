#pragma once
// Layouts of the "pb.Buffer" and "pb.Slice" userdata shared by the pb modules.

#include "modules/pb/PbWire.h"

#include <cstddef>
#include <string_view>
#include <vector>

struct lua_State;

namespace modules::pb {

struct BufferObject {
    ByteSink bytes;
};

// One level of a slice: offsets from the start of the viewed string.
struct SliceLevel {
    std::size_t p = 0, start = 0, end = 0;
};

// A view of a Lua string kept alive as the userdata's user value. `saved[0]` is the view as
// created; `saved[k]` (k > 0) the outer level left by enter(); `curr` the active level.
struct SliceObject {
    const char* base = nullptr;
    std::size_t baseLen = 0;
    SliceLevel curr;
    std::vector<SliceLevel> saved;

    std::string_view view() const {
        return base && curr.p < curr.end ? std::string_view(base + curr.p, curr.end - curr.p) : std::string_view();
    }
};

BufferObject* TestBuffer(lua_State* L, int idx);
SliceObject* TestSlice(lua_State* L, int idx);

}  // namespace modules::pb
