#!/usr/bin/env bash
# Installs what is needed, builds Velkor and runs it in a window (or, with no
# display or with --headless, writes PNGs of its screens to ./snapshots).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DVELKOR_TESTS=OFF -DVELKOR_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target velkor
exec build/src/velkor "$@"
