#pragma once
// The hook prologue for an operation that returns a reference to something it keeps: a filled
// slot's result is stored in `storage` (a member of the receiver) and that is returned, so the
// reference outlives the call like the operation's own result does.
#include <optional>
#include <string>
#include <vector>

#include "binding/HookCall.h"

#define HOTFIX_INTO(Table, Op, R, storage, ...)                                                   \
    if (Table::slots[Table::Op].IsFilled()) [[unlikely]]                                          \
        if (auto hotfix_result_ = ::binding::TryCallHook<R>(Table::slots[Table::Op] __VA_OPT__(, ) __VA_ARGS__)) { \
            storage = hotfix_result_.Take();                                                      \
            return storage;                                                                       \
        }

// The hook prologue of a path mapping (assetPath -> bundle name and asset name through two
// out-parameters): the hook answers {bundleName, assetName}, or nil for "not mapped".
#define HOTFIX_MAP_ASSET_PATH(Table, Op, self, assetPath, assetbundleName, assetName)              \
    if (Table::slots[Table::Op].IsFilled()) [[unlikely]]                                          \
        if (auto hotfix_result_ = ::binding::TryCallHook<std::optional<std::vector<std::string>>>( \
                Table::slots[Table::Op], self, assetPath)) {                                      \
            const auto hotfix_pair_ = hotfix_result_.Take();                                      \
            const bool hotfix_mapped_ = hotfix_pair_ && hotfix_pair_->size() >= 2;                 \
            assetbundleName = hotfix_mapped_ ? (*hotfix_pair_)[0] : std::string();                \
            assetName = hotfix_mapped_ ? (*hotfix_pair_)[1] : std::string();                      \
            return hotfix_mapped_;                                                                \
        }
