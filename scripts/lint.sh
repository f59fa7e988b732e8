#!/usr/bin/env bash
# clang-format and clang-tidy over the C++ files changed since BASE (default: the merge base with
# main, or the last commit). Prints what they find; exits 1 when a file is not formatted or tidy
# reports a warning.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
base="${1:-$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD~1)}"
mapfile -t files < <( { git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h'; git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "lint: no changed C++ files since $base"
  exit 0
fi
status=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "lint: $f is not formatted (clang-format -i $f)"
    status=1
  fi
done
if [ -f build/dev/compile_commands.json ]; then
  mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep '\.cpp$')
  if [ ${#sources[@]} -gt 0 ]; then
    clang-tidy -p build/dev --quiet "${sources[@]}" 2>/dev/null | grep -E "warning:|error:" && status=1
  fi
else
  echo "lint: no build/dev/compile_commands.json; run cmake --preset dev first for clang-tidy"
fi
exit $status
