#!/usr/bin/env bash
# Whether the menu-bar application grows: its resident memory read every 30 s while the helper
# samples every 2 s and both items show in the tray, then the slope of a least-squares line
# through the readings after the first ten minutes and their spread. Release build, private bus,
# home and X server; writes the readings and the result to files and prints the result.
#   bench/menubar-memory.sh [seconds, 3600 unless told] [output file]
#   (KELVARA_BUILD: another build folder)
set -euo pipefail
source "$(dirname "$0")/system-session.sh"
seconds=${1:-3600}
out=${2:-$build/menubar-memory.txt}

readings() {
    local start=$SECONDS
    for (( t = 0; t <= $1; t += 30 )); do
        echo "$t $(rss_of "$menu_pid")"
        sleep $(( start + t + 30 - SECONDS > 0 ? start + t + 30 - SECONDS : 0 ))
    done
}

system_session readings "$seconds" > "$out.readings"
{
    echo "Kelvara Menu resident memory over ${seconds} s, read every 30 s, both items in the tray"
    # The line runs through the readings after the first ten minutes (after the first reading in
    # a shorter run).
    awk '{ t[NR] = $1; r[NR] = $2 }
        END {
            from = 2
            for (i = 1; i <= NR; ++i) if (t[i] >= 600) { from = i; break }
            min = r[from]; max = r[from]
            for (i = from; i <= NR; ++i) {
                n++; sx += t[i]; sy += r[i]; sxx += t[i] * t[i]; sxy += t[i] * r[i]
                if (r[i] < min) min = r[i]
                if (r[i] > max) max = r[i]
            }
            slope = n > 1 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0
            printf "first %d KiB, last %d KiB; from %d s on: %d readings, spread %d KiB, slope %.2f KiB/min (%.0f KiB/hour)\n",
                r[1], r[NR], t[from], n, max - min, slope * 60, slope * 3600
        }' "$out.readings"
} > "$out"
cat "$out"
