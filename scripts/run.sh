#!/usr/bin/env bash
# Installs what is needed, builds Velkor and runs it in a window (or, with no
# display or with --headless, writes PNGs of its screens to ./snapshots).
# When the settings name a service on this machine (the sample settings do),
# it first starts the local stand-in of the service with its sample data on
# the settings' port, and stops it when the app ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DVELKOR_TESTS=OFF -DVELKOR_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target velkor velkor-localservice

# The settings the app reads: --settings PATH (or --settings=PATH), else
# VELKOR_SETTINGS, else the sample settings.
settings=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --settings) settings="${args[i + 1]:-}" ;;
    --settings=*) settings="${args[i]#--settings=}" ;;
  esac
done
if [ -z "$settings" ]; then
  if [ -z "${VELKOR_SETTINGS:-}" ]; then
    export VELKOR_SETTINGS="$PWD/settings.sample.json"
  fi
  settings="$VELKOR_SETTINGS"
fi

service=build/tools/localservice/velkor-localservice
service_pid=""
stop_service() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    service_pid=""
  fi
}
trap stop_service EXIT

listening() { (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null; }

# "HOST PORT" when the settings name the local stand-in; nothing (exit 3)
# when they name another service.
address=""
if [ -f "$settings" ]; then
  address=$("$service" --settings "$settings" --address-only 2>/dev/null) || address=""
fi
if [ -n "$address" ]; then
  read -r host port <<<"$address"
  if listening "$host" "$port"; then
    echo "run.sh: a service already listens on $host:$port; the app talks to it."
  else
    "$service" --settings "$settings" &
    service_pid=$!
    for _ in $(seq 100); do
      listening "$host" "$port" && break
      kill -0 "$service_pid" 2>/dev/null || { service_pid=""; echo "run.sh: the local service did not start" >&2; exit 1; }
      sleep 0.1
    done
    listening "$host" "$port" || { echo "run.sh: the local service does not answer on $host:$port" >&2; exit 1; }
  fi
fi

# A data folder without an address book gets the sample one (an existing
# address book is never touched), so there are contacts to see and call.
if [ -f "$settings" ]; then
  "$service" --settings "$settings" --seed-address-book || echo "run.sh: the sample address book was not written" >&2
fi

status=0
build/src/velkor "$@" || status=$?
exit "$status"
