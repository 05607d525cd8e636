#!/usr/bin/env bash
# Installs what is missing, builds, and runs Kelvara on this machine (a simulated Mac where
# there is no SMC device).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
exec "$root/build/release/tools/sensors/kelvara-sensors" "$@"
