#!/usr/bin/env bash
# Rewrites the expected images of the interface painter's tests (tests/data/ui/*.png) from what
# the painter paints now. Look at every changed image before checking it in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build --preset dev --target tests_engine_ui -j 4 >/dev/null
GAMESHELL_UPDATE_IMAGES=1 "$root/build/dev/tests/engine_ui/tests_engine_ui" --gtest_filter='PainterPixelsTest.*'
git -C "$root" status --short tests/data/ui
