#!/usr/bin/env bash
# The app's peak resident memory beside its floor, from one run on this
# machine:
#   floor     bench/floor_text_memory: pango and cairo alone drawing text
#             into a phone-sized picture and encoding it
#   headless  the app without a window for SECONDS (default 10), writing a
#             PNG each second, fresh data folder, against the local service
#   window    the window walk of every tab and pushed screen
#             (test_app's WindowMemoryTest, under xvfb-run without a display)
# Each figure is the median of RUNS runs (default 3; the walk runs once).
# The goals: headless 32 MiB, window walk 60 MiB.
#
#   bash bench/memory_peaks.sh [BUILD_DIR] [RUNS] [SECONDS]
#
# Set MEMORY_PEAKS_NO_WINDOW=1 to leave the walk out.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/local_service.sh
build=${1:-build}
runs=${2:-3}
seconds=${3:-10}
cmake --build "$build" -j4 --target floor_text_memory velkor velkor-localservice test_app >/dev/null

work=$(mktemp -d)
service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR + 1) / 2)]}'; }

# The peak of a running process, read until it ends (MiB).
peak_until_exit() {
  local pid=$1 peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    if [ -n "$now" ] && [ "$now" -gt "$peak" ]; then peak=$now; fi
    sleep 0.1
  done
  wait "$pid" || true
  awk -v kb="$peak" 'BEGIN {printf "%.1f\n", kb / 1024}'
}

echo "load: $(uptime)"

floor=$(for _ in $(seq "$runs"); do
  "$build/bench/floor_text_memory" | sed -n 's/^floor peak resident memory: \([0-9.]*\) MiB.*/\1/p'
done | median)

# The local service on a free port, and settings that point there.
start_local_service "$build/tools/localservice/velkor-localservice" "$work" memory_peaks
settings=$(bash scripts/local-settings.sh settings.sample.json "$work/settings")

headless=$(for i in $(seq "$runs"); do
  data="$work/data-$i"
  jq --arg data "$data" --argjson port "$port" \
    '.service.port = $port | .reachability.probeHost = "127.0.0.1:\($port)" | .storage.dataRoot = $data' \
    "$settings" >"$work/settings-$i.json"
  mkdir -p "$data"
  "$build/src/velkor" --settings "$work/settings-$i.json" --headless --snapshot "$work/shots-$i" \
    --snapshot-every 1 --run-for "$seconds" 2>/dev/null &
  peak_until_exit $!
done | median)

printf "%-28s %8s\n" "peak resident memory" "MiB"
printf "%-28s %8s\n" "floor (pango + cairo)" "$floor"
printf "%-28s %8s   goal 32, %.1fx the floor\n" "headless, ${seconds} s" "$headless" \
  "$(awk -v a="$headless" -v b="$floor" 'BEGIN {print a / b}')"

if [ "${MEMORY_PEAKS_NO_WINDOW:-}" != 1 ]; then
  run_walk=("$build/tests/test_app" --gtest_filter='WindowMemoryTest.*')
  if [ -z "${DISPLAY:-}" ]; then run_walk=(xvfb-run -a -s "-screen 0 1024x1280x24" "${run_walk[@]}"); fi
  walk=$("${run_walk[@]}" 2>/dev/null | sed -n 's/^window walk: .*peak resident memory \([0-9.]*\) MiB.*/\1/p')
  printf "%-28s %8s   goal 60, %.1fx the floor\n" "window walk" "${walk:-?}" \
    "$(awk -v a="${walk:-0}" -v b="$floor" 'BEGIN {print a / b}')"
fi
