#!/usr/bin/env bash
# Instructions per sample of the helper against the raw work, on each simulated Mac built from a
# real key table: the samples and the raw work of bench_KRHelperCostBench counted by callgrind
# (repeatable, unlike processor time). The purge is left to the benchmark's own run: it needs the
# week of history, which takes long to build under callgrind.
#   bench/helper-instructions.sh [profile ...]   (KELVARA_BUILD: another build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVARA_BUILD:-$root/build/release}
bench="$build/bench/bench_KRHelperCostBench"
[ -x "$bench" ] || "$root/scripts/build.sh" release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions per iteration of one benchmark of one machine.
count() {
    local machine=$1 name=$2
    QT_QPA_PLATFORM=offscreen dbus-run-session -- valgrind --tool=callgrind \
        --callgrind-out-file="$work/out" --collect-atstart=no "--toggle-collect=*BM_${name}*" \
        "$bench" --model="$machine" --without-history --benchmark_filter="^${name}" \
        --benchmark_color=false > "$work/log" 2>&1
    local total iterations
    total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log")
    # name, time, unit, processor time, unit, iterations
    iterations=$(sed 's/\x1b\[[0-9;]*m//g' "$work/log" | awk -v n="$name" '$1 ~ "^"n { print $6; exit }')
    echo $(( total / iterations ))
}

profiles=("$@")
if [ ${#profiles[@]} -eq 0 ]; then
    for profile in "$root"/resources/machines/*.json; do profiles+=("$(basename "$profile" .json)"); done
fi
echo "instructions per sample (callgrind), every 2 s, against the raw work (goal: log on at most 3x)"
for machine in "${profiles[@]}"; do
    raw=$(count "$machine" Raw)
    off=$(count "$machine" SampleLogOff)
    on=$(count "$machine" SampleLogOn)
    awk -v m="$machine" -v r="$raw" -v f="$off" -v o="$on" \
        'BEGIN { printf "%-16s raw %6.2f M  log off %6.2f M %5.2fx  log on %6.2f M %5.2fx\n", m, r / 1e6, f / 1e6, f / r, o / 1e6, o / r }'
done
