#!/usr/bin/env bash
# Installs what is missing, builds, and runs Kelvara on this machine (a simulated Mac where
# there is no SMC device). With a display it starts the main application, which installs and
# starts Kelvara Helper and Kelvara Menu; arguments (a caldrix:// link) go to it. Without one
# it says so, builds the shared store as the main application would, switches the CSV log on,
# and runs Kelvara Helper alone in the foreground: it samples every sensor every 2 s into the
# store and the log, drives the fans and announces alerts. Ctrl-C quits it; arguments go to
# the helper.
set -euo pipefail
# The applications talk over the session bus; outside a desktop session, bring up one of our own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${KELVARA_RUN_BUS:-}" ]; then
    KELVARA_RUN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
# The simulated Mac shares its fans through the session's runtime folder; a bare shell has none,
# so give this run a private one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kelvara-runtime-XXXXXX")
    export XDG_RUNTIME_DIR
fi
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
build="$root/build/release"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    if [ -z "${KELVARA_RUN_BUS:-}" ]; then
        exec "$build/Kelvara.app/Contents/MacOS/Kelvara" "$@"
    fi
    # The bus ends with this script: the helper and the menu-bar application end with it.
    status=0
    "$build/Kelvara.app/Contents/MacOS/Kelvara" "$@" || status=$?
    for app in com.quellar.caldrix.menu com.quellar.caldrix.helper; do
        dbus-send --session --type=method_call --print-reply --dest="$app" \
            /com/quellar/caldrix/Application com.quellar.caldrix.Application.Quit \
            >/dev/null 2>&1 || true
    done
    exit "$status"
fi
echo "No display: running Kelvara Helper alone, without the main window and the menu bar."
"$build/tools/build-database/kelvara-build-database" --file-logging
cat <<'HELP'
Watch the samples with, for example:
  sqlite3 "<store>" 'select key, fullName, round(value, 1) from Sensor limit 10'
  tail -f "<CSV log>"
HELP
exec "$build/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper" "$@"
