#!/usr/bin/env bash
# CPU time per frame of the demo's game screen: the demo is packed and served as examples/demo/run.sh
# does, one run takes the hot update, then runs of the updated game stay on the game screen for a
# short and a long time (--game-seconds); the difference in CPU time (getrusage of the child)
# over the difference in frames is the cost of one game-screen frame, without the start-up.
#
#   player_idle.sh path/to/gameshell [RUNS [OTHER_GAMESHELL]]
#       (release builds; RUNS measurements, default 5; with a second player, for instance an
#       older build, the two alternate run by run so that the machine's load falls on both alike)
set -euo pipefail
gameshell="$(realpath "${1:?usage: player_idle.sh path/to/gameshell [RUNS [OTHER_GAMESHELL]]}")"
runs="${2:-5}"
players=("$gameshell")
[ -n "${3:-}" ] && players+=("$(realpath "$3")")
here="$(cd "$(dirname "$0")/../examples/demo" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/gameshell-idle.XXXXXX")"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cp -r "$here/app" "$work/app"
"$gameshell" pack "$here/project" --packaged "$work/app/packaged" --version 1.0.0 --channel Android_Velmora > /dev/null
cp -r "$here/project" "$work/project-v2"
cp -r "$here/v2/." "$work/project-v2/"
"$gameshell" pack "$work/project-v2" --server "$work/server/res" --version 1.0.1 --app-version 1.0.0 > /dev/null
"$gameshell" serve "$work/server" --port 0 > "$work/serve.out" &
server_pid=$!
for _ in $(seq 100); do grep -q "^serve: http" "$work/serve.out" 2>/dev/null && break; sleep 0.05; done
base="$(sed -n 's/^serve: \(http:[^ ]*\) .*/\1/p' "$work/serve.out")"
host="${base#http://}"; host="${host%/}"
mkdir -p "$work/server/apk"
echo '{ "1.0.0": 0 }' > "$work/server/apk/velmora_android_verify"
cat > "$work/server/apk/velmora_android" <<JSON
{ "res_url": "${base}res/", "res_ver": "1.0.1", "ver": "1.0.0", "login": "${base}login",
  "url": { "com.example.gameshell.demo": "${base}apk/demo.apk" } }
JSON
sed -i "s/\"velmoraConfig\": \"[^\"]*\"/\"velmoraConfig\": \"$host\"/" "$work/app/app.json"
"$gameshell" run "$work/app" --persistent "$work/persistent" --cache "$work/cache" --auto-confirm \
    --game-seconds 1 --seconds 60 > /dev/null

# One run of player $1 for $2 game seconds: prints "cpu_seconds frames".
measure() {
    python3 - "$1" "$work" "$2" <<'PY'
import re, resource, subprocess, sys
gameshell, work, seconds = sys.argv[1:]
out = subprocess.run([gameshell, "run", work + "/app", "--persistent", work + "/persistent", "--cache",
                      work + "/cache", "--auto-confirm", "--game-seconds", seconds, "--seconds", "60"],
                     capture_output=True, text=True).stdout
r = resource.getrusage(resource.RUSAGE_CHILDREN)
frames = re.search(r"run: (\d+) frames", out)
print(r.ru_utime + r.ru_stime, frames.group(1) if frames else 0)
PY
}
declare -A results
for i in $(seq "$runs"); do
    for p in "${!players[@]}"; do
        read -r cs fs <<< "$(measure "${players[$p]}" 2)"
        read -r cl fl <<< "$(measure "${players[$p]}" 10)"
        per=$(awk "BEGIN { printf \"%.3f\", ($cl - $cs) * 1000 / ($fl - $fs) }")
        echo "player_idle: ${players[$p]} run $i: $((fl - fs)) game-screen frames, $per ms CPU per frame"
        results[$p]+="$per "
    done
done
for p in "${!players[@]}"; do
    printf '%s\n' ${results[$p]} | sort -n | awk -v who="${players[$p]}" '{ v[NR] = $1 } END {
        printf "player_idle: %s: CPU per game-screen frame median %.3f ms (%.3f..%.3f over %d runs)\n", who, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
done
