#!/usr/bin/env bash
# The link-time side of the folder table (scripts/layers.txt): a symbol that
# one library's objects use and another library defines must come from a
# library the table lets it use. The simulation's objects implement the
# platform seam, so what they define counts as the platform's.
# Usage: check_links.sh TABLE FOLDER=FILE[;FILE...] ...
# (each folder's archive or object files, as the build lists them)
set -uo pipefail
set -f
table="${1:?usage: check_links.sh TABLE FOLDER=FILES ...}"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

declare -A allowed=() files=()
while read -r folder rest; do
    [[ -z "$folder" || "$folder" == \#* ]] && continue
    allowed["$folder"]="$rest"
done < "$table"
libs=()
for arg in "$@"; do
    lib="${arg%%=*}"
    if [ -z "${allowed[$lib]+set}" ]; then
        echo "check_links: $lib is not in $table" >&2
        exit 2
    fi
    files["$lib"]="${arg#*=}"
    libs+=("$lib")
done

key() { printf '%s' "${1//\//_}"; }
for lib in "${libs[@]}"; do
    objects="${files[$lib]//;/ }"
    # shellcheck disable=SC2086
    nm --defined-only $objects 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBRVWu]$/ {print $3}' |
        sort -u > "$work/def_$(key "$lib")"
    # shellcheck disable=SC2086
    nm --undefined-only $objects 2>/dev/null | awk '{print $NF}' | sort -u |
        comm -23 - "$work/def_$(key "$lib")" > "$work/und_$(key "$lib")"
done

bad=0
for lib in "${libs[@]}"; do
    [ -f "$work/und_$(key "$lib")" ] || continue
    for other in "${libs[@]}"; do
        [ "$other" == "$lib" ] && continue
        [ -f "$work/def_$(key "$other")" ] || continue
        ok=0
        for a in ${allowed[$lib]}; do
            if [[ "$a" == "$other" || ( "$other" == "platform/sim" && "$a" == "platform" ) ]]; then
                ok=1
            fi
        done
        [[ "$lib" == "platform" && "$other" == "platform/sim" ]] && ok=1
        [ "$ok" -eq 1 ] && continue
        used="$(comm -12 "$work/und_$(key "$lib")" "$work/def_$(key "$other")")"
        if [ -n "$used" ]; then
            echo "$lib uses what $other defines; $lib may use: ${allowed[$lib]}"
            echo "$used" | head -n 5 | c++filt | sed 's/^/    /'
            bad=1
        fi
    done
done
if [ "$bad" -ne 0 ]; then
    exit 1
fi
echo "check_links: ${#libs[@]} libraries use only the libraries below them"
