#pragma once
// The hook prologue for an operation that returns a reference to something it keeps: a filled
// slot's result is stored in `storage` (a member of the receiver) and that is returned, so the
// reference outlives the call like the operation's own result does.
#include "binding/HookCall.h"

#define HOTFIX_INTO(Table, Op, R, storage, ...)                                                   \
    if (Table::slots[Table::Op].IsFilled()) [[unlikely]]                                          \
        if (auto hotfix_result_ = ::binding::TryCallHook<R>(Table::slots[Table::Op] __VA_OPT__(, ) __VA_ARGS__)) { \
            storage = hotfix_result_.Take();                                                      \
            return storage;                                                                       \
        }
