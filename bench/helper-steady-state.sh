#!/usr/bin/env bash
# The whole helper process at steady state with a week of graph history in its store: processor
# share and resident memory over a run of 2 s samples, on each simulated Mac built from a real key
# table. Resident memory is read every 30 s, so growth (at the purges every 300 s, say) shows as
# the difference between the first and the last reading. Runs the release build on a private bus
# and home, writes the results to a file and prints it.
#   bench/helper-steady-state.sh [seconds] [output file] [profile ...]
#   (KELVARA_BUILD: another build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARA_BUILD:-$root/build/release}
seconds=${1:-60}
out=${2:-$build/helper-steady-state.txt}
shift $(( $# > 2 ? 2 : $# ))
helper="$build/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper"
fill="$build/bench/bench_KRHelperCostBench"
[ -x "$helper" ] && [ -x "$fill" ] || "$root/scripts/build.sh" release
ticks=$(getconf CLK_TCK)
interval=2

measure() {
    local machine=$1 home
    home=$(mktemp -d)
    trap 'rm -rf "$home"' RETURN
    for d in config data runtime documents; do mkdir -p "$home/$d"; done
    chmod 700 "$home/runtime"
    env -u DISPLAY XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
        XDG_DOCUMENTS_DIR="$home/documents" KELVARA_MACHINE="$root/resources/machines/$machine.json" QT_QPA_PLATFORM=offscreen \
        dbus-run-session -- bash -c '
            "$1" --file-logging >/dev/null
            "$7" --fill-week-of-history >/dev/null
            "$2" 2>/dev/null &
            pid=$!
            # Let the start-up (its purge and the reset of the recorded extremes) pass.
            sleep 10
            read -r -a a < "/proc/$pid/stat"
            rss() { awk "/VmRSS/ {print \$2}" "/proc/$pid/status"; }
            first=$(rss); peak=$first
            for (( t = 0; t < $3; t += 30 )); do
                sleep $(( $3 - t < 30 ? $3 - t : 30 ))
                now=$(rss); (( now > peak )) && peak=$now
            done
            read -r -a b < "/proc/$pid/stat"
            last=$(rss)
            kill -TERM "$pid"; wait "$pid" || true
            cpu=$(( b[13] + b[14] - a[13] - a[14] ))
            awk -v m="$4" -v cpu="$cpu" -v t="$5" -v s="$3" -v i="$6" -v f="$first" -v p="$peak" -v l="$last" \
                "BEGIN { printf \"%-16s %6.3f %% of a core %7.2f ms/sample   resident KiB: first %6d peak %6d last %6d\\n\", m, cpu * 100 / t / s, cpu * 1000 / t / (s / i), f, p, l }"
        ' _ "$build/tools/build-database/kelvara-build-database" "$helper" "$seconds" "$machine" "$ticks" "$interval" "$fill"
}

profiles=("$@")
if [ ${#profiles[@]} -eq 0 ]; then
    for profile in "$root"/resources/machines/*.json; do profiles+=("$(basename "$profile" .json)"); done
fi
{
    echo "helper steady state with a week of history, ${seconds} s of ${interval} s samples"
    for profile in "${profiles[@]}"; do
        measure "$profile"
    done
} > "$out"
cat "$out"
