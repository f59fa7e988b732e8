#!/usr/bin/env bash
# The demo: packs the example project into the application's packaged data and a resource
# server folder, shows what was produced, and runs the player on the application folder.
set -euo pipefail
gameshell="${1:?usage: run.sh path/to/gameshell}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/gameshell-demo.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cp -r "$here/app" "$work/app"
echo "== packing the example project (version 1.0.0)"
"$gameshell" pack "$here/project" --packaged "$work/app/packaged" --server "$work/server" --version 1.0.0 --channel Android_Corvane
echo "== packaged data"
(cd "$work/app/packaged" && find . -type f | sort)
echo "== resource server folder"
(cd "$work/server" && find . -type f | sort)

echo "== running the player for 120 frames"
"$gameshell" run "$work/app" --persistent "$work/persistent" --cache "$work/cache" --frames 120 \
  --record-audio "$work/cache/demo-audio.wav"
echo "== mixed audio of the run (next to the screenshots in the cache folder):"
ls -l "$work/cache/demo-audio.wav" || true
echo "== log written to the persistent folder:"
tail -n 5 "$work/persistent/gameshell.log" || true
