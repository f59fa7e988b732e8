#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own:
#   engine/ < binding/ < shell folders < launch/chain/ < tools/ app/ ; modules/ stand alone beside
#   binding/. The launch chain (launch/chain/) is the one place that uses every subsystem, so it
#   has a level of its own above them: no shell folder includes it, except the Lua registration
#   of the launch classes (lua/LaunchRegistration.cpp), which publishes it to Lua.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shell_dirs="launch update bundles lua channel net audio ui util"
status=0

check() {
    local dir="$1" allowed="$2"
    [ -d "$root/$dir" ] || return 0
    while IFS= read -r line; do
        file="${line%%:*}"
        inc="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")"
        top="${inc%%/*}"
        [ "$top" = "$inc" ] && continue          # a header beside the file
        case " $allowed " in *" $top "*) continue ;; esac
        [ -d "$root/$top" ] || continue           # not one of ours (e.g. a library header)
        echo "layering: ${file#$root/} includes \"$inc\" (from a layer above $dir/)"
        status=1
    done < <(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include "' "$root/$dir")
}

check engine "engine"
check modules "modules"
check binding "binding engine"
for d in $shell_dirs; do check "$d" "$shell_dirs binding engine modules"; done

while IFS= read -r line; do
    file="${line%%:*}"
    case "${file#$root/}" in launch/chain/* | lua/LaunchRegistration.cpp) continue ;; esac
    echo "layering: ${file#$root/} includes the launch chain (only tools/, app/ and its Lua registration may)"
    status=1
done < <(for d in $shell_dirs; do
    [ -d "$root/$d" ] && grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include "launch/chain/' "$root/$d"
done)
exit $status
