#!/usr/bin/env bash
# Installs what is missing, builds, and runs Kelvara on this machine (a simulated Mac where
# there is no SMC device). Until the main application exists this builds the shared store as
# it would, switches the CSV log on, and runs Kelvara Helper in the foreground: it samples every
# sensor every 2 s into the store and the log, drives the fans and announces alerts. Ctrl-C
# quits it. Arguments go to the helper.
set -euo pipefail
# The applications talk over the session bus; outside a desktop session, bring up one of our own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${KELVARA_RUN_BUS:-}" ]; then
    KELVARA_RUN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
build="$root/build/release"
"$build/tools/build-database/kelvara-build-database" --file-logging
cat <<'HELP'
Watch the samples with, for example:
  sqlite3 "<store>" 'select key, fullName, round(value, 1) from Sensor limit 10'
  tail -f "<CSV log>"
HELP
exec "$build/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper" "$@"
