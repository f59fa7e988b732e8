#!/usr/bin/env bash
# The demo: a hot update from content version 1 to 2 and the game starting on it.
#
# Version 1 is the example project as it stands, packed into the application's packaged data;
# version 2 is the same project with examples/demo/v2 laid over it (new Lua, a new image), packed
# into a resource-server folder that `gameshell serve` publishes together with the URL list and
# the status map of the demo's channel. The player runs headless with --auto-confirm: it finds
# version 2, shows the download on the terminal, restarts Lua on the new content, starts the game,
# saves screenshots and stops a few seconds later. A summary closes the run.
#
#   run.sh [--signed] path/to/gameshell [OUT_DIR]
#                                          (OUT_DIR keeps screenshots and the log; default
#                                           build/demo under the current folder)
#
# --signed: the same update with signed metadata. A key pair is made with `gameshell keygen`, the
# application trusts its public key (app.json "update"."publicKeys"), version 2 is packed with
# --sign and the URL list signed with `gameshell sign`; the run must end on version 2 with every
# signature checked.
set -euo pipefail
signed=""
if [ "${1:-}" = "--signed" ]; then signed=1; shift; fi
gameshell="$(realpath "${1:?usage: run.sh [--signed] path/to/gameshell [OUT_DIR]}")"
here="$(cd "$(dirname "$0")" && pwd)"
out="$(realpath -m "${2:-build/demo}")"
work="$(mktemp -d "${TMPDIR:-/tmp}/gameshell-demo.XXXXXX")"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$out" && mkdir -p "$out"
started=$(date +%s.%N)

echo "== packing content version 1 (1.0.0) into the application"
cp -r "$here/app" "$work/app"
"$gameshell" pack "$here/project" --packaged "$work/app/packaged" --version 1.0.0 --channel Android_Velmora

echo "== packing content version 2 (1.0.1) for the resource server"
cp -r "$here/project" "$work/project-v2"
cp -r "$here/v2/." "$work/project-v2/"
# Version 2 also brings new levels, one bundle each, so that the download takes a moment.
mkdir -p "$work/project-v2/Assets/AssetsPackage/Levels"
for i in $(seq -w 1 16); do
    head -c 98304 /dev/urandom | base64 > "$work/project-v2/Assets/AssetsPackage/Levels/Level$i.bytes"
done
sign=()
if [ -n "$signed" ]; then
    echo "== making a signing key"
    public_key="$("$gameshell" keygen "$work/update-key.pem")"
    sign=(--sign "$work/update-key.pem")
    sed -i "s|\"packaged\": \"packaged\",|\"packaged\": \"packaged\",\n  \"update\": { \"publicKeys\": [\"$public_key\"] },|" \
        "$work/app/app.json"
    grep -q "$public_key" "$work/app/app.json" || { echo "app.json does not hold the key"; exit 1; }
fi
"$gameshell" pack "$work/project-v2" --server "$work/server/res" --version 1.0.1 --app-version 1.0.0 "${sign[@]}"

echo "== serving version 2"
# A small delay per answer, so that the download is long enough to be seen.
"$gameshell" serve "$work/server" --port 0 --delay 150 > "$work/serve.out" &
server_pid=$!
for _ in $(seq 100); do grep -q "^serve: http" "$work/serve.out" 2>/dev/null && break; sleep 0.05; done
base="$(sed -n 's/^serve: \(http:[^ ]*\) .*/\1/p' "$work/serve.out")"
[ -n "$base" ] || { echo "the server did not start"; cat "$work/serve.out"; exit 1; }
host="${base#http://}"; host="${host%/}"
echo "   $base"

# The demo's channel asks <host>/apk/velmora_android_verify for the status map, then
# <host>/apk/velmora_android for the URL list.
mkdir -p "$work/server/apk"
cat > "$work/server/apk/velmora_android_verify" <<JSON
{ "1.0.0": 0 }
JSON
cat > "$work/server/apk/velmora_android" <<JSON
{
  "res_url": "${base}res/",
  "res_ver": "1.0.1",
  "ver": "1.0.0",
  "login": "${base}login",
  "url": { "com.example.gameshell.demo": "${base}apk/demo.apk" }
}
JSON
if [ -n "$signed" ]; then
    "$gameshell" sign "$work/server/apk/velmora_android" --key "$work/update-key.pem" --res-version 1.0.1
fi
sed -i "s/\"velmoraConfig\": \"[^\"]*\"/\"velmoraConfig\": \"$host\"/" "$work/app/app.json"

echo "== running the player (headless, --auto-confirm)"
"$gameshell" run "$work/app" --persistent "$work/persistent" --cache "$work/cache" --auto-confirm \
    --screenshots "$out/screenshots" --game-seconds 3 --seconds 120 \
    --record-audio "$out/demo-audio.wav" | tee "$work/run.out"
cp "$work/persistent/gameshell.log" "$out/gameshell.log"

finished=$(date +%s.%N)
echo "== summary"
echo "content on the device:  $(cat "$work/app/packaged/AssetBundles/res_version.bytes") (packaged)," \
     "now $(cat "$work/persistent/AssetBundles/res_version.bytes" 2>/dev/null || echo "unchanged")"
echo "bundles fetched:        $(grep -c "Finish downloading file" "$out/gameshell.log" || true)"
echo "bytes fetched:          $(sed -n 's/.*, \([0-9.]* [KMGT]*i*B\) fetched.*/\1/p' "$work/run.out" | tail -n 1)"
echo "game:                   $(grep -o "demo game started on content version [0-9]*" "$work/run.out" | tail -n 1 || echo "not started")"
if [ -n "$signed" ]; then
    echo "signatures verified:    $(grep -c "Signature verified" "$out/gameshell.log" || true)"
    echo "signatures refused:     $(grep -c "signature refused\|Refused the url list" "$out/gameshell.log" || true)"
fi
echo "time:                   $(awk "BEGIN { printf \"%.1f s\", $finished - $started }")"
echo "screenshots:"
ls -1 "$out/screenshots"/*.png 2>/dev/null | sed 's/^/  /' || echo "  none"
echo "mixed audio:            $out/demo-audio.wav"
echo "log:                    $out/gameshell.log"
