#!/usr/bin/env bash
# Runs every benchmark executable in the given build folder (default build/release/bench).
set -euo pipefail
dir="${1:-build/release/bench}"
status=0
found=0
for exe in "$dir"/*; do
  if [[ -f "$exe" && -x "$exe" ]]; then
    found=1
    echo "== $(basename "$exe")"
    "$exe" || status=1
  fi
done
if [[ $found -eq 0 ]]; then
  echo "no benchmark executables in $dir" >&2
  exit 1
fi
exit $status
