#!/usr/bin/env bash
# Configures and builds one flavour of the tree: release (default), debug or sanitize.
set -euo pipefail
flavour=${1:-release}
root=$(cd "$(dirname "$0")/.." && pwd)
case "$flavour" in
    release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    debug) args=(-DCMAKE_BUILD_TYPE=Debug) ;;
    sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=ON) ;;
    *) echo "usage: $0 [release|debug|sanitize]" >&2; exit 2 ;;
esac
build="$root/build/$flavour"
cmake -S "$root" -B "$build" -G Ninja "${args[@]}" >/dev/null
cmake --build "$build" -j "${KELVARA_JOBS:-$(nproc)}"
