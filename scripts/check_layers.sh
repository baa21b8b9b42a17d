#!/usr/bin/env bash
# Compares the include edges of the source tree with the folder table
# (scripts/layers.txt): every #include "x/..." of a file must name its own
# folder or one the table allows it. Prints each offending line as
# file:line: the include and the rule, and exits 1 when there is one.
# Usage: check_layers.sh [ROOT [TABLE]]
set -uo pipefail
set -f  # the table's "*" is a word, not a pattern
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
table="${2:-$root/scripts/layers.txt}"
cd "$root" || exit 2

declare -A allowed=()
declare -A part=()
folders=()
while read -r folder rest; do
    [[ -z "$folder" || "$folder" == \#* ]] && continue
    if [ "$folder" == "part" ]; then
        read -r folder rest <<< "$rest"
        part["$folder"]=1
    fi
    allowed["$folder"]="$rest"
    folders+=("$folder")
done < "$table"
if [ "${#folders[@]}" -eq 0 ]; then
    echo "check_layers: no folders in $table" >&2
    exit 2
fi

# The longest listed folder that a path lies in (or is), or "".
owner() {
    local path="$1" best="" f
    for f in "${folders[@]}"; do
        if [[ "$path" == "$f" || "$path" == "$f"/* ]] && [ "${#f}" -gt "${#best}" ]; then
            best="$f"
        fi
    done
    printf '%s' "$best"
}

bad=0
while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    text="${rest#*:}"
    inc="${text#*\"}"
    inc="${inc%%\"*}"
    from="$(owner "$file")"
    to="$(owner "$inc")"
    [[ -z "$from" || -z "$to" || "$from" == "$to" ]] && continue
    ok=0
    for a in ${allowed[$from]}; do
        # A folder allows the parts listed below it too (cfg allows cfg/root).
        if [[ "$a" == "*" || "$a" == "$to" || "$a" == "$inc" ]] ||
           [[ -n "${part[$to]:-}" && "$to" == "$a"/* ]]; then
            ok=1
            break
        fi
    done
    if [ "$ok" -eq 0 ]; then
        echo "$file:$line: includes \"$inc\" ($to); $from may include: ${allowed[$from]}"
        bad=1
    fi
done < <(grep -rnHE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
           $(for f in "${folders[@]}"; do [ -e "$f" ] && printf '%s\n' "$f"; done) 2>/dev/null |
         sed 's#^\./##' | awk '!seen[$0]++')  # a nested listed folder is searched twice

if [ "$bad" -ne 0 ]; then
    echo "check_layers: includes against the folder table (scripts/layers.txt)" >&2
    exit 1
fi
echo "check_layers: every include follows the folder table"
