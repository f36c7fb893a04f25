#!/usr/bin/env bash
# Installs what is needed, builds Velkor and runs it in a window (or, with no
# display or with --headless, writes PNGs of its screens to ./snapshots).
# When the settings name a service on this machine (the sample settings do),
# it first starts the local stand-in of the service with its sample data on
# the settings' port, and stops it when the app ends.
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
cmake --build build -j "$(nproc)" --target velkor velkor-localservice

public_key=()
if [ -z "$settings" ]; then
  if [ -z "${VELKOR_SETTINGS:-}" ]; then
    export VELKOR_SETTINGS
    VELKOR_SETTINGS=$(bash scripts/local-settings.sh settings.sample.json .velkor-local)
    public_key=(--alipay-public-key "$PWD/.velkor-local/alipay-public.pem")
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

# Whether what listens on host:port is the local stand-in: it answers a
# health request with its name.
stand_in() {
  timeout 5 bash -c '
    exec 3<>"/dev/tcp/$1/$2" || exit 1
    printf "GET /health HTTP/1.0\r\nHost: %s\r\n\r\n" "$1" >&3
    grep -q "^velkor-localservice" <&3' _ "$1" "$2" 2>/dev/null
}

# "HOST PORT" when the settings name the local stand-in; nothing (exit 3)
# when they name another service.
address=""
if [ -f "$settings" ]; then
  address=$("$service" --settings "$settings" --address-only 2>/dev/null) || address=""
fi
if [ -n "$address" ]; then
  read -r host port <<<"$address"
  if listening "$host" "$port"; then
    if ! stand_in "$host" "$port"; then
      echo "run.sh: $host:$port is taken by a program that is not the local stand-in of the service;" >&2
      echo "run.sh: stop it, or give the service another port in the settings." >&2
      exit 1
    fi
    echo "run.sh: the local stand-in of the service already listens on $host:$port; the app talks to it."
  else
    "$service" --settings "$settings" "${public_key[@]}" &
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
