#!/usr/bin/env bash
# Builds the pb fuzz targets (clang, ASan + UBSan) and runs each for a bounded time.
# Usage: fuzz/run.sh [seconds per target]   (default 60)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build/fuzz}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-O1 -DGAMESHELL_FUZZ=ON -DGAMESHELL_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_pb_decode fuzz_pb_load
status=0
for target in pb_decode pb_load; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/artifacts"
  # seeds: the schema itself and a few encoded messages
  cp "$root/tests/data/pb/cases.pb" "$corpus/seed-schema" 2>/dev/null || true
  printf '\x03\x00\x0a\x0c\x08\x96\x01\x12\x07testing' > "$corpus/seed-nested"
  printf '\x00\x00\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01\x72\x03abc' > "$corpus/seed-scalars"
  echo "== fuzz_$target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 "$corpus"; then
    echo "fuzz_$target FAILED (artifacts in $build/artifacts)"
    status=1
  fi
done
exit $status
