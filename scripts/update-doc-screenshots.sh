#!/usr/bin/env bash
# Rewrites the screenshots of the example game in docs/screenshots/ from what the player paints
# now: the loading screen while it downloads, and the notice dialog with two buttons. Each is the
# demo's launch scene with the state the running game would give it written into a copy, run
# for three frames. Look at the images before checking them in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build --preset dev --target gameshell -j 4 >/dev/null
gameshell="$root/build/dev/app/gameshell"
work="$(mktemp -d "${TMPDIR:-/tmp}/gameshell-shots.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/docs/screenshots"

# shoot NAME STATE: STATE is a Python function body that edits `scene` (the launch scene) and may
# read `notice` (the notice template).
shoot() {
    local name="$1" state="$2"
    rm -rf "$work/app" "$work/cache"
    cp -r "$root/examples/demo/app" "$work/app"
    python3 - "$work/app/scenes/Launch.json" \
        "$root/examples/demo/project/Assets/AssetsPackage/UI/Prefabs/Common/UINoticeTip.prefab" <<PY
import json, sys
scene = json.load(open(sys.argv[1]))
notice = json.load(open(sys.argv[2]))
def find(obj, path):
    for part in path.split("/"):
        obj = next(c for c in obj.get("children", obj.get("objects", [])) if c["name"] == part)
    return obj
def component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)
$state
json.dump(scene, open(sys.argv[1], "w"))
PY
    "$gameshell" run "$work/app" --persistent "$work/persistent" --cache "$work/cache" --frames 3 \
        --screenshot-every 3 >/dev/null 2>&1 || [ $? -eq 3 ]  # 3: the game did not start in 3 frames, as intended
    cp "$work/cache/frame_3.png" "$root/docs/screenshots/$name.png"
    echo "docs/screenshots/$name.png"
}

shoot loading-screen '
ui = find(scene, "UILaunch/ContentRoot")
component(find(ui, "LoadingDesc"), "Text")["text"] = "Downloading resources..."
component(find(ui, "BitPro"), "Text")["text"] = "12.4M / 40.0M   (3/12)"
component(find(ui, "SliderBar"), "Slider")["value"] = 0.31
# The fill as the slider places it once the value changes (a template value alone does not move it).
fill = component(find(ui, "SliderBar/Fill Area/Fill"), "RectTransform")
fill["anchorMin"], fill["anchorMax"] = [0, 0], [0.31, 1]
'

shoot notice '
ui = find(scene, "UILaunch/ContentRoot")
component(find(ui, "LoadingDesc"), "Text")["text"] = "Checking for updates..."
find(ui, "SliderBar")["active"] = False  # the bar shows only while bundles download
notice["active"] = True
content = find(notice, "ContentRoot")
component(find(content, "BgParent/TitleBg/Name"), "Text")["text"] = "Download failed"
component(find(content, "NoticeInfo"), "Text")["text"] = "The resource server did not answer.\nCheck your network and try again."
for slot, text in (("ButtonOne", "Quit"), ("ButtonThree", "Retry")):
    find(content, slot)["active"] = True
    component(find(content, slot + "/Button/Text"), "Text")["text"] = text
find(scene, "UIRoot/LaunchLayer").setdefault("children", []).append(notice)
'
