#!/usr/bin/env bash
# The running system at steady state: the helper sampling every 2 s and the menu-bar application
# with both items in an XEmbed tray (trayer on an X server of its own), no main window. Measures
# each process's processor time per sample and resident memory over a stretch of samples, on a
# private bus and home, in the release build; writes the results to a file and prints it.
#   bench/menubar-steady-state.sh [seconds] [output file]
#   (KELVARA_BUILD: another build folder; KELVARA_MACHINE: another simulated Mac)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARA_BUILD:-$root/build/release}
seconds=${1:-60}
out=${2:-$build/menubar-steady-state.txt}
apps="$build/Kelvara.app/Contents/MacOS"
helper="$apps/Kelvara Helper.app/Contents/MacOS/Kelvara Helper"
menu="$apps/Kelvara Menu.app/Contents/MacOS/Kelvara Menu"
[ -x "$helper" ] && [ -x "$menu" ] || "$root/scripts/build.sh" release
for tool in Xvfb trayer xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
ticks=$(getconf CLK_TCK)
interval=2

home=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
for d in config data runtime documents; do mkdir -p "$home/$d"; done
chmod 700 "$home/runtime"
Xvfb -displayfd 3 -nolisten tcp 3>"$home/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$home/display" ] && break; sleep 0.1; done
[ -s "$home/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

env DISPLAY=":$(cat "$home/display")" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" XDG_DOCUMENTS_DIR="$home/documents" \
    dbus-run-session -- bash -c '
        "$1" >/dev/null
        trayer --edge top --align right --widthtype request --height 24 &
        tray=$!
        sleep 1
        "$2" 2>/dev/null &
        helper=$!
        "$3" 2>/dev/null &
        menu=$!
        # Let the start-up, the tray embedding and the first samples pass before measuring.
        sleep 8
        # Both items are icons inside the tray panel (indented below it), not a strip of their own.
        embedded=$(xwininfo -root -tree | grep -c "^        *0x[0-9a-f]* \"Kelvara Menu\": (\"Kelvara Menu\"" || true)
        if [ "$embedded" -ne 2 ]; then
            echo "expected both items in the tray, found $embedded" >&2
            kill -TERM "$menu" "$helper" "$tray"
            exit 1
        fi
        read -r -a h0 < "/proc/$helper/stat"
        read -r -a m0 < "/proc/$menu/stat"
        sleep "$4"
        read -r -a h1 < "/proc/$helper/stat"
        read -r -a m1 < "/proc/$menu/stat"
        hrss=$(awk "/VmRSS/ {print \$2}" "/proc/$helper/status")
        mrss=$(awk "/VmRSS/ {print \$2}" "/proc/$menu/status")
        kill -TERM "$menu" "$helper" "$tray"
        wait "$menu" "$helper" "$tray" 2>/dev/null || true
        hcpu=$(( h1[13] + h1[14] - h0[13] - h0[14] ))
        mcpu=$(( m1[13] + m1[14] - m0[13] - m0[14] ))
        awk -v h="$hcpu" -v m="$mcpu" -v t="$5" -v s="$4" -v i="$6" -v hr="$hrss" -v mr="$mrss" "BEGIN {
            samples = s / i
            printf \"%-22s %8.2f ms/sample %8d KiB resident\\n\", \"Kelvara Helper\", h * 1000 / t / samples, hr
            printf \"%-22s %8.2f ms/sample %8d KiB resident\\n\", \"Kelvara Menu\", m * 1000 / t / samples, mr
            printf \"%-22s %8.3f %% of one core\\n\", \"both together\", (h + m) * 100 / t / s
        }"
    ' _ "$build/tools/build-database/kelvara-build-database" "$helper" "$menu" "$seconds" "$ticks" \
    "$interval" > "$out.part"

{
    echo "helper and menu-bar application at steady state, ${seconds} s of ${interval} s samples," \
        "both items in the tray, simulated Mac ${KELVARA_MACHINE:-default}"
    cat "$out.part"
} > "$out"
rm -f "$out.part"
cat "$out"
