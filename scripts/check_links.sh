#!/usr/bin/env bash
# The link-time side of the folder table (scripts/layers.txt): a symbol that
# one library's objects use and another library defines must come from a
# library the table lets it use. The simulation's objects implement the
# platform seam: what they define counts as the platform's where a header
# of platform/ declares it (the seam), and as the simulation's otherwise
# (its test hooks), which only the tests may use.
# Usage: check_links.sh TABLE FOLDER=FILE[;FILE...] ...
# (each folder's archive or object files, as the build lists them)
set -uo pipefail
set -f
table="${1:?usage: check_links.sh TABLE FOLDER=FILES ...}"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$(cd "$(dirname "$table")/.." && pwd)"

# The names the seam's headers declare: a word followed by "(".
find "$root/platform" -maxdepth 1 -name '*.h' -exec grep -ohE '[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(' {} + |
    sed 's/[[:space:](]//g' | sort -u > "$work/seam_names"

# The symbols of a list (mangled, one a line) that the seam does not declare.
not_in_seam() {
    c++filt | sed -E 's/\(.*//; s/.*:://; s/^.* //' | grep -vxF -f "$work/seam_names" || true
}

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
            [[ "$a" == "$other" ]] && ok=1
            # A single header of a library lets its functions be linked.
            [[ "$a" == "$other"/*.h ]] && ok=1
            [[ "$other" == "platform/sim" && "$a" == "platform" ]] && ok=seam
        done
        [[ "$lib" == "platform" && "$other" == "platform/sim" ]] && ok=seam
        [ "$ok" == 1 ] && continue
        used="$(comm -12 "$work/und_$(key "$lib")" "$work/def_$(key "$other")")"
        if [ "$ok" == seam ] && [ -n "$used" ]; then
            used="$(printf '%s\n' "$used" | while read -r s; do
                [ -n "$(printf '%s\n' "$s" | not_in_seam)" ] && printf '%s\n' "$s"; done)"
        fi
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
