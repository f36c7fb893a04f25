#!/usr/bin/env bash
# Installs what is needed, builds Velkor and runs it in a window (or, with no
# display or with --headless, writes PNGs of its screens to ./snapshots).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DVELKOR_TESTS=OFF -DVELKOR_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target velkor
# Without settings of its own the app starts with the sample settings.
if [ -z "${VELKOR_SETTINGS:-}" ] && [[ " $* " != *" --settings"* ]]; then
  export VELKOR_SETTINGS="$PWD/settings.sample.json"
fi
exec build/src/velkor "$@"
