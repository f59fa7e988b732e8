#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. From the bottom:
#   engine/ < binding/ (modules/ stand alone beside it) < the shell folders, in the order of
#   shell_order below < the Lua registrations (lua/*Registration.cpp) < the launch chain
#   (launch/chain/) < tools/ app/.
# Among the shell folders a folder includes only itself and the folders before it in
# shell_order, so no include cycle can form between them. The registrations publish every
# service to Lua, so they form a level of their own above the services; the Lua host reaches
# them only through the declarations in lua/ShellRegistration.h. The launch chain uses every
# subsystem: no shell folder includes it, except the registration of the launch classes
# (lua/LaunchRegistration.cpp), which publishes it to Lua.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shell_order="launch util net audio channel bundles lua update ui"
status=0

# The files of one level: the sources under a folder, minus the upper levels kept inside it.
level_files() {
    local dir="$1"
    if [ "$dir" = "lua/registrations" ]; then
        find "$root/lua" -maxdepth 1 -name '*Registration.cpp' ! -name LaunchRegistration.cpp
        return 0
    fi
    [ -d "$root/$dir" ] || return 0
    find "$root/$dir" \( -name '*.h' -o -name '*.cpp' \) | while IFS= read -r f; do
        case "${f#$root/}" in
            launch/chain/*) [ "$dir" = "launch/chain" ] || continue ;;
            lua/*Registration.cpp) [ "$dir" = "lua/registrations" ] || continue ;;
        esac
        echo "$f"
    done
}

# check LEVEL ALLOWED FILES...: every quoted include of FILES lies in one of the ALLOWED folders.
check() {
    local level="$1" allowed="$2"
    shift 2
    [ $# -gt 0 ] || return 0
    while IFS= read -r line; do
        file="${line%%:*}"
        inc="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")"
        top="${inc%%/*}"
        [ "$top" = "$inc" ] && continue          # a header beside the file
        case "$inc" in launch/chain/*) top="launch/chain" ;; esac
        case " $allowed " in *" $top "*) continue ;; esac
        [ -d "$root/$top" ] || continue           # not one of ours (e.g. a library header)
        echo "layering: ${file#$root/} includes \"$inc\" (from a layer above $level)"
        status=1
    done < <(grep -Hn -E '^\s*#\s*include "' "$@")
}

run() {
    local level="$1" allowed="$2"
    mapfile -t files < <(level_files "$level")
    check "$level" "$allowed" "${files[@]}"
}

run engine "engine"
run modules "modules"
run binding "binding engine"
below="binding engine modules"
for d in $shell_order; do
    below="$below $d"
    run "$d" "$below"
done
run lua/registrations "$below"
check lua/LaunchRegistration.cpp "$below launch/chain" "$root/lua/LaunchRegistration.cpp"
run launch/chain "$below launch/chain"
exit $status
