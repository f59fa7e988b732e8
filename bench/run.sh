#!/usr/bin/env bash
# Runs every benchmark executable in the given build folder (default build/release/bench), each in
# several fresh processes, one after another, and reports for every ratio line the median of the
# processes' medians: one process's figure depends on where it landed (its core, the addresses its
# code and data got), the median over processes does not.
#
#   BENCH_PROCESSES       processes per benchmark (default 5)
#   BENCH_LONG_PROCESSES  processes for the benchmarks of whole transfers, tcp_client and update,
#                         each of which runs for minutes (default 3)
#   BENCH_ONLY            names of the benchmarks to run, separated by spaces (default all)
#   BENCH_PIN             1 or 0: pin every benchmark process to the core it starts on, or never
#                         (default: as each benchmark chooses, bench/PairedRatio.h)
#
# The first process's whole output is shown; then one summary line per ratio:
#   "NAME: WHAT ratio = M vs REFERENCE (median of P processes: v1 v2 v3; goal G)".
set -euo pipefail
dir="${1:-build/release/bench}"
processes="${BENCH_PROCESSES:-5}"
long_processes="${BENCH_LONG_PROCESSES:-3}"
only="${BENCH_ONLY:-}"
status=0
found=0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Reads the outputs of one benchmark's processes; prints one summary line per ratio key.
summarise() {
  awk '
    / ratio = / {
      i = index($0, " ratio = ")
      key = substr($0, 1, i - 1)
      rest = substr($0, i + 9)
      split(rest, parts, " ")
      value = parts[1]
      if (!(key in count)) {
        order[++keys] = key
        tail = substr(rest, length(value) + 1)
        j = index(tail, " (")
        ref[key] = j ? substr(tail, 1, j - 1) : ""
        goal[key] = ""
        if (match(tail, /goal [^)]*/)) goal[key] = substr(tail, RSTART, RLENGTH)
      }
      values[key, ++count[key]] = value
    }
    END {
      for (k = 1; k <= keys; ++k) {
        key = order[k]
        n = count[key]
        for (a = 1; a <= n; ++a) sorted[a] = values[key, a] + 0
        for (a = 2; a <= n; ++a) {
          v = sorted[a]
          for (b = a - 1; b >= 1 && sorted[b] > v; --b) sorted[b + 1] = sorted[b]
          sorted[b + 1] = v
        }
        median = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
        list = ""
        for (a = 1; a <= n; ++a) list = list (a > 1 ? " " : "") values[key, a]
        printf "%s ratio = %.3f%s (median of %d processes: %s%s)\n", key, median, ref[key], n, list,
               goal[key] != "" ? "; " goal[key] : ""
      }
    }' "$@"
}

for exe in "$dir"/*; do
  [[ -f "$exe" && -x "$exe" ]] || continue
  name="$(basename "$exe")"
  if [[ -n "$only" && " $only " != *" $name "* ]]; then continue; fi
  found=1
  count="$processes"
  [[ "$name" == tcp_client || "$name" == update ]] && count="$long_processes"
  echo "== $name ($count processes)"
  outputs=()
  for ((p = 1; p <= count; ++p)); do
    out="$work/$name.$p"
    if ! "$exe" >"$out" 2>&1; then status=1; fi
    if [[ $p -eq 1 ]]; then cat "$out"; fi
    outputs+=("$out")
  done
  echo "-- $name: median over processes"
  summarise "${outputs[@]}"
done
if [[ $found -eq 0 ]]; then
  echo "no benchmark executables in $dir" >&2
  exit 1
fi
exit $status
