#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan + UBSan) and runs each for a bounded time.
# Usage: fuzz/run.sh [seconds per target]   (default 60)
# Every fuzz/fuzz_NAME.cpp is target fuzz_NAME with its corpus in $build/corpus/NAME;
# fuzz_seeds (when present) is not a fuzzer but writes the starting corpora first.
# FUZZ_TARGETS="fuzz_a fuzz_b" limits the run; FUZZ_BUILD_DIR moves the build folder.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build/fuzz}"
if [[ -z "${FUZZ_TARGETS:-}" ]]; then
  FUZZ_TARGETS=""
  for src in "$root"/fuzz/fuzz_*.cpp; do
    name="$(basename "$src" .cpp)"
    [[ "$name" == fuzz_seeds ]] || FUZZ_TARGETS="$FUZZ_TARGETS $name"
  done
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-O1 -DGAMESHELL_FUZZ=ON -DGAMESHELL_TESTS=OFF >/dev/null || exit 1
status=0
mkdir -p "$build/corpus" "$build/artifacts"
if [[ -f "$root/fuzz/fuzz_seeds.cpp" ]]; then
  if cmake --build "$build" --target fuzz_seeds; then
    "$build/fuzz/fuzz_seeds" "$build/corpus" || status=1
  else
    echo "fuzz_seeds does not build"
    status=1
  fi
fi
# pb seeds: the schema itself and a few encoded messages
mkdir -p "$build/corpus/pb_decode" "$build/corpus/pb_load"
for dir in pb_decode pb_load; do cp "$root/tests/data/pb/cases.pb" "$build/corpus/$dir/seed-schema"; done
printf '\x03\x00\x0a\x0c\x08\x96\x01\x12\x07testing' > "$build/corpus/pb_decode/seed-nested"
printf '\x00\x00\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01\x72\x03abc' > "$build/corpus/pb_decode/seed-scalars"
for target in $FUZZ_TARGETS; do
  if ! cmake --build "$build" --target "$target"; then
    echo "$target does not build"
    status=1
    continue
  fi
  name="${target#fuzz_}"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 "$corpus"; then
    echo "$target FAILED (artifacts in $build/artifacts)"
    status=1
  fi
done
exit $status
