#!/usr/bin/env bash
# The whole helper process at steady state: processor time per sample and resident memory over
# a minute of 2 s samples, on each simulated Mac built from a real key table. Runs the release
# build on a private bus and home, writes the results to a file and prints it.
#   bench/helper-steady-state.sh [seconds] [output file]   (KELVARA_BUILD: another build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARA_BUILD:-$root/build/release}
seconds=${1:-60}
out=${2:-$build/helper-steady-state.txt}
helper="$build/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper"
[ -x "$helper" ] || "$root/scripts/build.sh" release
ticks=$(getconf CLK_TCK)
interval=2

measure() {
    local machine=$1 home
    home=$(mktemp -d)
    trap 'rm -rf "$home"' RETURN
    for d in config data runtime documents; do mkdir -p "$home/$d"; done
    chmod 700 "$home/runtime"
    env -u DISPLAY XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
        XDG_DOCUMENTS_DIR="$home/documents" KELVARA_MACHINE="$machine" \
        dbus-run-session -- bash -c '
            "$1" --file-logging >/dev/null
            "$2" 2>/dev/null &
            pid=$!
            # Let the start-up and the first samples pass before measuring.
            sleep 6
            read -r -a a < "/proc/$pid/stat"
            sleep "$3"
            read -r -a b < "/proc/$pid/stat"
            rss=$(awk "/VmRSS/ {print \$2}" "/proc/$pid/status")
            kill -TERM "$pid"; wait "$pid" || true
            cpu=$(( b[13] + b[14] - a[13] - a[14] ))
            awk -v m="$4" -v cpu="$cpu" -v t="$5" -v s="$3" -v i="$6" -v rss="$rss" \
                "BEGIN { printf \"%-20s %8.2f ms/sample %8d KiB resident\\n\", m, cpu * 1000 / t / (s / i), rss }"
        ' _ "$build/tools/build-database/kelvara-build-database" "$helper" "$seconds" "$machine" "$ticks" "$interval"
}

{
    echo "helper steady state, ${seconds} s of ${interval} s samples, processor time per sample and VmRSS"
    for profile in "$root"/resources/machines/*.json; do
        measure "$(basename "$profile" .json)"
    done
} > "$out"
cat "$out"
