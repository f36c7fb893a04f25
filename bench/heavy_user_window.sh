#!/usr/bin/env bash
# A heavy user's phone in the real app, in its window, against the local
# service: for each data set (the sample book of the run command, 10,000 and
# 100,000 contacts, 100,000 call records beside the sample book) it starts
# the app with a fresh data folder, logs in, opens 通讯录 (the records),
# switches to 联系人, types "1" into the search, goes back and types "1" on
# the dial pad. Each step is followed until the main thread has gone quiet;
# bench/heavy_user_tool.cpp reads the process's own scheduler figures:
#   main   the main thread's time on the CPU (ms)
#   wall   the time until it went quiet (ms)
#   stall  the longest stretch the main thread worked without going back to
#          wait for events (ms): what a touch may wait
# and the window's peak resident memory (MiB). The load of the machine is
# printed before each data set.
#
#   bash bench/heavy_user_window.sh [BUILD_DIR] [SETS...]
#
# SETS: sample 10k 100k records100k (default: all). Needs a display (runs
# itself under xvfb-run without one) and xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/local_service.sh
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 800x1200x24" bash "$0" "$@"
fi
build=${1:-build}
shift || true
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(sample 10k 100k records100k)
app=${VELKOR_APP:-$build/src/velkor}
service=${VELKOR_LOCALSERVICE:-$build/tools/localservice/velkor-localservice}
tool=${HEAVY_USER_TOOL:-$build/bench/heavy_user_tool}
for program in "$app" "$service" "$tool"; do
  [ -x "$program" ] || { echo "heavy_user_window: no $program (build it first)" >&2; exit 2; }
done

work=$(mktemp -d)
service_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_local_service "$service" "$work" heavy_user_window
base_settings=$(bash scripts/local-settings.sh settings.sample.json "$work/local")

# Points of the 320 x 568 screen at scale 1 (window pixels).
phone_field="172 240"
password_field="172 297"
login_button="160 397"
contacts_key="53 494"      # "通讯录" on the pad, low
dial_one="53 344"          # "1" on the pad, low
segment_contacts="197 42"  # "联系人" in the records screen's title
search_field="160 86"
back_button="20 42"

window=""
click() { xdotool mousemove --window "$window" $1 click 1; }
watch() { "$tool" watch "$app_pid" "${1:-700}" 180; }
# Follows the main thread from just before the action (QUIET_MS, then the
# action's command) until it is quiet again.
measure() {
  local quiet=$1
  shift
  "$tool" watch "$app_pid" "$quiet" 180 >"$work/measured" &
  local watcher=$!
  sleep 0.05
  "$@"
  wait "$watcher"
  cat "$work/measured"
}
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }

run_set() {
  local name=$1 people=$2 records=$3
  local data="$work/data-$name"
  mkdir -p "$data"
  jq --arg data "$data" --argjson port "$port" \
    '.service.port = $port | .reachability.probeHost = "127.0.0.1:\($port)" | .storage.dataRoot = $data
     | .device.screen.scale = 1' "$base_settings" >"$work/settings-$name.json"
  if [ "$people" = sample ]; then
    "$service" --settings "$work/settings-$name.json" --seed-address-book >/dev/null
  elif [ "$people" -gt 0 ] || [ "$records" -gt 0 ]; then
    "$tool" data "$data" "$people" "$records"
  fi
  [ "$people" = sample ] && [ "$records" -gt 0 ] && "$tool" data "$data" 0 "$records"

  echo "== $name: load $(cut -d' ' -f1-3 /proc/loadavg)"
  local shots=()
  if [ -n "${HEAVY_USER_SHOTS:-}" ]; then shots=(--snapshot "$HEAVY_USER_SHOTS/$name" --snapshot-every 0.5); fi
  "$app" --settings "$work/settings-$name.json" "${shots[@]}" 2>"$work/app-$name.log" &
  app_pid=$!
  local launch
  launch=$(watch 1000)
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" | head -1)
  xdotool windowmove --sync "$window" 0 0
  xdotool windowfocus --sync "$window" 2>/dev/null || true

  click "$phone_field"; watch 300 >/dev/null
  xdotool type --delay 30 13800000001; watch 300 >/dev/null
  click "$password_field"; watch 300 >/dev/null
  xdotool type --delay 30 123456; watch 300 >/dev/null
  click "$login_button"; watch 1500 >/dev/null

  local open_records open_contacts search_key dial_key
  open_records=$(measure 1000 click "$contacts_key")
  open_contacts=$(measure 1000 click "$segment_contacts")
  click "$search_field"; watch 500 >/dev/null
  search_key=$(measure 700 xdotool type 1)
  click "$back_button"; watch 1000 >/dev/null
  dial_key=$(measure 700 click "$dial_one")

  printf "%-16s %-10s %8s %8s %8s\n" "" step main_ms wall_ms stall_ms
  for step in launch open_records open_contacts search_key dial_key; do
    local line=${!step}
    printf "%-16s %-14s %8s %8s %8s\n" "$name" "$step" "$(field main_ms "$line")" "$(field wall_ms "$line")" \
      "$(field stall_ms "$line")"
  done
  printf "%-16s %-14s %8s MiB\n" "$name" "window peak" "$(field peak_mib "$dial_key")"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

for set in "${sets[@]}"; do
  case $set in
    empty) run_set empty 0 0 ;;
    sample) run_set sample sample 0 ;;
    10k) run_set 10k 10000 0 ;;
    100k) run_set 100k 100000 0 ;;
    records100k) run_set records100k sample 100000 ;;
    *) echo "heavy_user_window: no data set $set" >&2; exit 2 ;;
  esac
done
