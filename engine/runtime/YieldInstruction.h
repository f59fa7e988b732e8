#pragma once
// engine::YieldInstruction: a custom wait for step routines. A routine that co_awaits one is
// resumed after Update of the first frame (after the current one) where KeepWaiting() is false.
// The Lua layer adapts script-side waits through this.

namespace engine {

class YieldInstruction {
public:
    virtual ~YieldInstruction() = default;
    virtual bool KeepWaiting() = 0;
    bool IsDone() { return !KeepWaiting(); }
};

}  // namespace engine
