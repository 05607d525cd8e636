#!/usr/bin/env bash
# The running system at steady state: the helper sampling every 2 s and the menu-bar application
# with both items in an XEmbed tray (trayer on an X server of its own), no main window. Measures
# each process's processor time per sample and resident memory over a stretch of samples, on a
# private bus and home, in the release build; writes the results to a file and prints it.
#   bench/menubar-steady-state.sh [seconds] [output file]
#   (KELVARA_BUILD: another build folder; KELVARA_MACHINE: another simulated Mac)
set -euo pipefail
source "$(dirname "$0")/system-session.sh"
seconds=${1:-60}
out=${2:-$build/menubar-steady-state.txt}

measure() {
    local h0 m0 h1 m1
    h0=$(ticks_of "$helper_pid"); m0=$(ticks_of "$menu_pid")
    sleep "$1"
    h1=$(ticks_of "$helper_pid"); m1=$(ticks_of "$menu_pid")
    awk -v h=$(( h1 - h0 )) -v m=$(( m1 - m0 )) -v t="$ticks" -v s="$1" -v i="$interval" \
        -v hr="$(rss_of "$helper_pid")" -v mr="$(rss_of "$menu_pid")" 'BEGIN {
        samples = s / i
        printf "%-22s %8.2f ms/sample %8d KiB resident\n", "Kelvara Helper", h * 1000 / t / samples, hr
        printf "%-22s %8.2f ms/sample %8d KiB resident\n", "Kelvara Menu", m * 1000 / t / samples, mr
        printf "%-22s %8.3f %% of one core\n", "both together", (h + m) * 100 / t / s
    }'
}

system_session measure "$seconds" > "$out.part"
{
    echo "helper and menu-bar application at steady state, ${seconds} s of ${interval} s samples," \
        "both items in the tray, simulated Mac ${KELVARA_MACHINE:-default}"
    cat "$out.part"
} > "$out"
rm -f "$out.part"
cat "$out"
