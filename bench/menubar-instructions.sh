#!/usr/bin/env bash
# Instructions per sample of the menu-bar application with its panels closed, counted by
# callgrind (repeatable, unlike processor time): the helper samples every 2 s, both items show in
# the tray, and the count runs over a stretch of samples after the start-up. Release build,
# private bus, home and X server.
#   bench/menubar-instructions.sh [seconds, 60 unless told]   (KELVARA_BUILD: another build folder)
set -euo pipefail
source "$(dirname "$0")/system-session.sh"
seconds=${1:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export work

count() {
    # The menu-bar application again, under callgrind, in place of the one started.
    kill -TERM "$menu_pid"
    wait "$menu_pid" 2>/dev/null || true
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$menu" 2>"$work/log" &
    menu_pid=$!
    sleep 60
    callgrind_control -z "$menu_pid" >/dev/null
    sleep "$1"
    callgrind_control -d "$menu_pid" >/dev/null
    sleep 2
    kill -TERM "$menu_pid"
    wait "$menu_pid" 2>/dev/null || true
    awk -v s="$1" -v i="$interval" '/^summary:|^totals:/ { n = $2 } END {
        printf "Kelvara Menu %8.2f M instructions per sample, %d s of %d s samples\n", n / 1e6 / (s / i), s, i
    }' "$work"/out.*
}

system_session count "$seconds"
