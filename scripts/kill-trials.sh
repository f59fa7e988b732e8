#!/usr/bin/env bash
# Kills the player with SIGKILL at N points of a hot update and starts it again each time; every
# kill must leave the old content or the new one, and every restart must finish the update.
#   scripts/kill-trials.sh [N] [SEED]      (N defaults to 20; SEED fixes the random kill moments)
# Builds the dev preset's test first when it is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
trials="${1:-20}"
binary="$root/build/dev/tests/kill_restart/tests_kill_restart"
if [ ! -x "$binary" ]; then
    (cd "$root" && cmake --preset dev >/dev/null && cmake --build --preset dev -j 4 --target tests_kill_restart)
fi
export GAMESHELL_KILL_TRIALS="$trials"
[ -n "${2:-}" ] && export GAMESHELL_KILL_SEED="$2"
cd "$root" && "$binary" 2>&1 | grep -v "Update journal:"
