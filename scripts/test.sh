#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test on a private session bus, with widgets on the offscreen platform. Then the widget
# tests (label "display") run once more on the xcb platform, on an X server of their own, as they
# do for users. No test sees the display of the desktop this runs in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" sanitize
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
unset DISPLAY WAYLAND_DISPLAY
cd "$root/build/sanitize"
jobs=${KELVARA_JOBS:-$(nproc)}

status=0
echo "== Tests, widgets offscreen"
QT_QPA_PLATFORM=offscreen dbus-run-session -- ctest --output-on-failure -j "$jobs" "$@" || status=$?

echo "== Widget tests on the xcb platform"
number=$(mktemp)
# Without -noreset the server resets whenever its last client leaves, refusing whoever connects
# meanwhile; test programs come and go all the time.
Xvfb -displayfd 3 -nolisten tcp -noreset 3>"$number" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$number"' EXIT
for _ in $(seq 100); do
    [ -s "$number" ] && break
    sleep 0.1
done
if [ ! -s "$number" ]; then
    echo "test.sh: Xvfb did not start" >&2
    exit 1
fi
DISPLAY=":$(head -n1 "$number")" QT_QPA_PLATFORM=xcb \
    dbus-run-session -- ctest --output-on-failure -j "$jobs" -L display "$@" || status=$?
exit "$status"
