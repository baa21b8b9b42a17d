#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs the instrument on the
# simulated platform in the foreground. Ctrl-C stops it cleanly. On a display
# the panel window (tools/panel_view) runs beside it until it ends.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts/common.sh"
vek_install_missing
vek_build "$VEK_ROOT/build-release" Release -DVEK_TESTS=OFF -DVEK_BENCH=OFF
vek_start_rpcbind
app="$VEK_ROOT/build-release/app"
viewer="$VEK_ROOT/build-release/tools/panel_view"
if [ -z "${DISPLAY:-}" ] || [ ! -x "$viewer" ]; then
  exec "$app/vek_awg"
fi
"$viewer" "$app/sim/" &
viewer_pid=$!
trap 'kill "$viewer_pid" 2>/dev/null; wait "$viewer_pid" 2>/dev/null' EXIT
# The instrument runs as a child whose end the script waits for; a signal
# to the script (Ctrl-C, a kill, a closed terminal) is passed on to it, so
# it never outlives the script.
"$app/vek_awg" &
app_pid=$!
trap 'kill -TERM "$app_pid" 2>/dev/null' INT TERM HUP
status=0
while :; do
  wait "$app_pid" && status=0 || status=$?
  kill -0 "$app_pid" 2>/dev/null || break
done
exit "$status"
