#!/usr/bin/env bash
# Installs what is needed, builds Velkor and runs it in a window (or, with no
# display or with --headless, writes PNGs of its screens to ./snapshots).
# When the settings name a service on this machine (the sample settings do),
# it first starts the local stand-in of the service with its sample data on
# the settings' port (or uses the one another run command started), which
# stops when the last run command's app using it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'TEXT'
Usage: bash scripts/run.sh [OPTION]...
Installs what Velkor needs, builds it and runs it in a phone-sized window;
without a display (or with --headless) it runs without one and writes PNGs of
its screen. Without --settings or VELKOR_SETTINGS it runs with the sample
settings and a throwaway Alipay signing key made on first use (kept in
.velkor-local/), and starts the local stand-in of the service.

  --settings PATH           the settings file (else the one VELKOR_SETTINGS names)
  --headless                no window even when a display is there
  --snapshot DIR            write PNGs of the screen into DIR (headless: at launch,
                            on SIGUSR1 and every --snapshot-every seconds);
                            a headless run writes into ./snapshots without it
  --snapshot-every SECONDS  also write a PNG every SECONDS
  --run-for SECONDS         headless: end after SECONDS (else on Ctrl-C or SIGTERM)
  --screen WxH@S            the screen's size in points and its scale, e.g. 375x667@2
  --help                    print this and exit
TEXT
}

# The settings the app reads: --settings PATH (or --settings=PATH), else
# VELKOR_SETTINGS, else the sample settings with a key of this machine.
settings=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --help | -h) usage; exit 0 ;;
    --settings) settings="${args[i + 1]:-}" ;;
    --settings=*) settings="${args[i]#--settings=}" ;;
  esac
done

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DVELKOR_TESTS=OFF -DVELKOR_BENCH=OFF >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, when set, says how many jobs the build runs.
jobs=()
[ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=(-j "$(nproc)")
cmake --build build "${jobs[@]}" --target velkor velkor-localservice

if [ -z "$settings" ]; then
  if [ -z "${VELKOR_SETTINGS:-}" ]; then
    export VELKOR_SETTINGS
    VELKOR_SETTINGS=$(bash scripts/local-settings.sh settings.sample.json .velkor-local)
  fi
  settings="$VELKOR_SETTINGS"
fi

# The local stand-in of the service, when the settings name it: started
# here, or the one another run command started; it stays while any run
# command's app runs (scripts/local-service.sh).
service=build/tools/localservice/velkor-localservice
export VELKOR_LOCALSERVICE="$PWD/$service"
bash scripts/local-service.sh join "$settings" $$
trap 'bash scripts/local-service.sh leave "$settings" $$' EXIT

# A data folder without an address book gets the sample one (an existing
# address book is never touched), so there are contacts to see and call.
if [ -f "$settings" ]; then
  "$service" --settings "$settings" --seed-address-book || echo "run.sh: the sample address book was not written" >&2
fi

status=0
build/src/velkor "$@" || status=$?
exit "$status"
