# Sourced by the benchmarks of the running system: the release build's programs, a private home
# and bus, an X server of its own (-displayfd, so it never takes another server's number) with
# an XEmbed tray, and the readings from /proc. Define the measurement as a function, then
#   system_session measure args...
# runs it on a private session bus with the helper and the menu-bar application started (with
# start=app, the main application, which starts them).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KELVARA_BUILD:-$root/build/release}
apps="$build/Kelvara.app/Contents/MacOS"
kelvara="$apps/Kelvara"
helper="$apps/Kelvara Helper.app/Contents/MacOS/Kelvara Helper"
menu="$apps/Kelvara Menu.app/Contents/MacOS/Kelvara Menu"
database="$build/tools/build-database/kelvara-build-database"
[ -x "$kelvara" ] && [ -x "$helper" ] && [ -x "$menu" ] || "$root/scripts/build.sh" release
for tool in Xvfb trayer xwininfo xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
ticks=$(getconf CLK_TCK)
interval=2
export kelvara helper menu database ticks interval

# Processor time of a process so far, in clock ticks.
ticks_of() {
    local stat
    read -r -a stat < "/proc/$1/stat"
    echo $(( stat[13] + stat[14] ))
}

rss_of() {
    awk '/VmRSS/ {print $2}' "/proc/$1/status"
}

# Inside the session: the programs of this session (Kelvara starts its own copies of the helper and
# the menu-bar application from the data folder), found by the private runtime folder they share.
session_pids() {
    local p exe
    for p in /proc/[0-9]*; do
        exe=$(readlink "$p/exe" 2>/dev/null) || continue
        [[ "$(basename "$exe")" == Kelvara* ]] || continue
        tr '\0' '\n' < "$p/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" &&
            echo "${p#/proc/}"
    done
}

# Inside the session: the tray, then the helper and the menu-bar application, or with "app" the
# main application, which starts them; with the start-up, the tray embedding and the first samples
# passed. Sets tray and, without "app", helper_pid and menu_pid.
start_system() {
    "$database" >/dev/null
    trayer --edge top --align right --widthtype request --height 24 &
    tray=$!
    sleep 1
    if [ "${1:-}" = app ]; then
        "$kelvara" 2>/dev/null &
        sleep 12
    else
        "$helper" 2>/dev/null &
        helper_pid=$!
        "$menu" 2>/dev/null &
        menu_pid=$!
        sleep 8
    fi
    # Both items are icons inside the tray panel (indented below it), not a strip of their own.
    local embedded
    embedded=$(xwininfo -root -tree | grep -c "^        *0x[0-9a-f]* \"Kelvara Menu\": (\"Kelvara Menu\"" || true)
    if [ "$embedded" -ne 2 ]; then
        echo "expected both items in the tray, found $embedded" >&2
        stop_system
        exit 1
    fi
}

# The main application first, then the menu-bar application (which would start the helper again),
# then the helper.
stop_system() {
    local name pid
    for name in Kelvara "Kelvara Menu" "Kelvara Helper"; do
        for pid in $(session_pids); do
            [ "$(basename "$(readlink "/proc/$pid/exe")")" = "$name" ] || continue
            kill -TERM "$pid" 2>/dev/null || true
            while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
        done
    done
    kill -TERM "$tray" 2>/dev/null || true
    wait 2>/dev/null || true
}

# Inside the session: instructions per sample of a program run under callgrind, counted over a
# stretch of samples once the start-up (slow under callgrind) has passed; a command given after
# the program runs before the count starts.
#   instructions_per_sample <warm-up seconds> <seconds> <program> [command ...]
instructions_per_sample() {
    local warmup=$1 seconds=$2 program=$3 counted
    shift 3
    counted=$(mktemp -d)
    valgrind --tool=callgrind --callgrind-out-file="$counted/out" "$program" 2>"$counted/log" &
    local pid=$!
    sleep "$warmup"
    if [ $# -gt 0 ]; then
        "$@"
    fi
    callgrind_control -z "$pid" >/dev/null
    sleep "$seconds"
    callgrind_control -d "$pid" >/dev/null
    sleep 2
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v s="$seconds" -v i="$interval" '/^summary:|^totals:/ { n = $2 } END {
        printf "%.2f\n", n / 1e6 / (s / i) }' "$counted"/out.*
    rm -rf "$counted"
}

system_session() {
    local home xvfb status=0
    home=$(mktemp -d)
    for d in config data runtime documents; do mkdir -p "$home/$d"; done
    chmod 700 "$home/runtime"
    Xvfb -displayfd 3 -nolisten tcp 3>"$home/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 50); do [ -s "$home/display" ] && break; sleep 0.1; done
    if [ ! -s "$home/display" ]; then
        echo "Xvfb did not start" >&2
        kill "$xvfb" 2>/dev/null || true
        rm -rf "$home"
        return 1
    fi
    export -f ticks_of rss_of session_pids start_system stop_system instructions_per_sample "$1"
    env DISPLAY=":$(cat "$home/display")" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" XDG_DOCUMENTS_DIR="$home/documents" \
        start="${start:-}" dbus-run-session -- bash -c 'start_system "$start"; "$@"; stop_system' _ "$@" || status=$?
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$home"
    return "$status"
}
