#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own:
#   engine/ < binding/ < shell folders < tools/ app/ ; modules/ stand alone beside binding/.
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
exit $status
