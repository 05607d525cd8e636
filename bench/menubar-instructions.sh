#!/usr/bin/env bash
# Instructions per sample of the menu-bar application with its panels closed, counted by
# callgrind (repeatable, unlike processor time): the helper samples every 2 s, both items show in
# the tray, and the count runs over a stretch of samples after the start-up. Release build,
# private bus, home and X server.
#   bench/menubar-instructions.sh [seconds, 60 unless told]   (KELVARA_BUILD: another build folder)
set -euo pipefail
source "$(dirname "$0")/system-session.sh"
seconds=${1:-60}
count() {
    # The menu-bar application again, under callgrind, in place of the one started.
    kill -TERM "$menu_pid"
    wait "$menu_pid" 2>/dev/null || true
    local count
    count=$(instructions_per_sample 60 "$1" "$menu")
    echo "Kelvara Menu ${count} M instructions per sample, $1 s of ${interval} s samples"
}

system_session count "$seconds"
