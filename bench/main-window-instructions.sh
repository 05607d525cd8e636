#!/usr/bin/env bash
# Instructions per sample of the main application with its window open on the sensors screen and
# on the processor screen, counted by callgrind (repeatable, unlike processor time), the helper
# sampling every 2 s and the menu-bar application in the tray. Release build, private bus, home
# and X server.
#   bench/main-window-instructions.sh [seconds, 60 unless told]   (KELVARA_BUILD: another build folder)
set -euo pipefail
source "$(dirname "$0")/system-session.sh"
seconds=${1:-60}
# Where the processor screen's row of the window's sidebar is.
export cpu_row="100 277"

choose_processor_screen() {
    local window
    window=$(xdotool search --onlyvisible --name '^Kelvara$' | head -1)
    # shellcheck disable=SC2086
    xdotool mousemove --window "$window" $cpu_row click 1
    sleep 10
}

count() {
    local count
    if [ "$1" = sensors ]; then
        count=$(instructions_per_sample 100 "$2" "$kelvara")
    else
        count=$(instructions_per_sample 100 "$2" "$kelvara" choose_processor_screen)
    fi
    echo "Kelvara, window on the $1 screen ${count} M instructions per sample, $2 s of ${interval} s samples"
}

export -f choose_processor_screen
for screen in sensors processor; do
    system_session count "$screen" "$seconds"
done
