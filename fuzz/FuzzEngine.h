#pragma once
// Shared set-up of the engine parser fuzz targets: the engine log kept off stderr (a fuzzer run
// logs an error for nearly every input), and a hard stop for a property that does not hold.
#include <cstdio>
#include <cstdlib>

#include "engine/runtime/Debug.h"

namespace fuzz {

inline void QuietEngineLog() {
    static const bool quiet = [] {
        engine::Debug::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
}

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
