#!/usr/bin/env bash
# What the running system costs a user, side by side: the processor share of all its processes
# (the helper sampling every 2 s, the menu-bar application with both items in an XEmbed tray and
# the main application) with the main window closed, open on the sensors screen, open on the
# processor screen and open but hidden (unmapped, as when minimised), each in a session of its
# own after the start-up has passed. Release build, private bus, home and X server; writes the
# results to a file and prints it.
#   bench/system-cost.sh [seconds per state, 180 unless told] [output file]
#   (KELVARA_BUILD: another build folder)
set -euo pipefail
source "$(dirname "$0")/system-session.sh"
seconds=${1:-180}
out=${2:-$build/system-cost.txt}
# Where the processor screen's row of the window's sidebar is.
export cpu_row="100 277"

cost() {
    local state=$1 window pid name
    if [ "$state" != closed ]; then
        window=$(xdotool search --onlyvisible --name '^Kelvara$' | head -1)
        [ -n "$window" ] || { echo "no main window" >&2; return 1; }
        if [ "$state" != sensors ]; then
            # shellcheck disable=SC2086
            xdotool mousemove --window "$window" $cpu_row click 1
        fi
        if [ "$state" = hidden ]; then
            xdotool windowunmap "$window"
        fi
        sleep 6
    fi
    local -A before after
    for pid in $(session_pids); do before[$pid]=$(ticks_of "$pid"); done
    sleep "$2"
    for pid in $(session_pids); do after[$pid]=$(ticks_of "$pid"); done
    local total=0 parts=""
    for name in Kelvara "Kelvara Menu" "Kelvara Helper"; do
        local used=0 seen=0
        for pid in "${!before[@]}"; do
            [ -n "${after[$pid]:-}" ] || continue
            [ "$(basename "$(readlink "/proc/$pid/exe")")" = "$name" ] || continue
            used=$(( used + after[$pid] - before[$pid] )); seen=1
        done
        total=$(( total + used ))
        (( seen )) && parts+=$(awk -v n="$name" -v u="$used" -v t="$ticks" -v s="$2" \
            'BEGIN { printf "  %s %.3f %%", n, u * 100 / t / s }')
    done
    awk -v st="$state" -v u="$total" -v t="$ticks" -v s="$2" -v p="$parts" \
        'BEGIN { printf "%-10s %6.3f %% of a core%s\n", st, u * 100 / t / s, p }'
}

{
    echo "the whole system, ${seconds} s of ${interval} s samples per state, both items in the tray," \
        "simulated Mac ${KELVARA_MACHINE:-default}"
    system_session cost closed "$seconds"
    for state in sensors processor hidden; do
        start=app system_session cost "$state" "$seconds"
    done
} > "$out.part"
mv "$out.part" "$out"
cat "$out"
