#pragma once
// The hook prologue of the bundle classes' operations with out-parameters (HOTFIX_INTO, for
// operations returning a reference, is the binding layer's).
#include <optional>
#include <string>
#include <vector>

#include "binding/HookCall.h"

// The hook prologue of a path mapping (assetPath -> bundle name and asset name through two
// out-parameters): the hook answers {bundleName, assetName}, or nil for "not mapped".
#define HOTFIX_MAP_ASSET_PATH(Table, Op, self, assetPath, assetbundleName, assetName)              \
    if (Table::slots[Table::Op].IsFilled()) [[unlikely]]                                           \
        if (auto hotfix_result_ = ::binding::TryCallHook<std::optional<std::vector<std::string>>>( \
                Table::slots[Table::Op], self, assetPath)) {                                       \
            const auto hotfix_pair_ = hotfix_result_.Take();                                       \
            const bool hotfix_mapped_ = hotfix_pair_ && hotfix_pair_->size() >= 2;                 \
            assetbundleName = hotfix_mapped_ ? (*hotfix_pair_)[0] : std::string();                 \
            assetName = hotfix_mapped_ ? (*hotfix_pair_)[1] : std::string();                       \
            return hotfix_mapped_;                                                                 \
        }
