#!/usr/bin/env bash
# The edit-and-rebuild loop: touches one source file of the call screens and
# times the rebuild of the app (its compile, the archive and the link), RUNS
# times, then prints each time, their median and the machine's load. Goal:
# at most 6 s.
#
#   bash bench/rebuild_time.sh [BUILD_DIR] [RUNS] [SOURCE]
#
# BUILD_DIR is a configured build folder (default: build); the app is built
# first so that only the touched file is out of date. SOURCE defaults to
# src/call/MakeCallViewController.cpp. The compiler cache is bypassed
# (CCACHE_DISABLE): a touched file is a cache hit, an edited one is not, and
# the compile of an edit is what is timed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
runs=${2:-5}
source=${3:-src/call/MakeCallViewController.cpp}
case $build in /*) ;; *) build=$root/$build ;; esac
[ -f "$build/build.ninja" ] || { echo "no configured build in $build" >&2; exit 2; }
[ -f "$root/$source" ] || { echo "no source $root/$source" >&2; exit 2; }
export CCACHE_DISABLE=1

cmake --build "$build" --target velkor >/dev/null
times=()
for ((i = 0; i < runs; i++)); do
  touch "$root/$source"
  start=$(date +%s.%N)
  cmake --build "$build" --target velkor >/dev/null
  end=$(date +%s.%N)
  times+=("$(echo "$end - $start" | bc)")
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$((runs / 2))]}
echo "rebuild after touching $source: ${times[*]} s"
echo "median ${median} s (goal 6 s); load: $(cut -d' ' -f1-3 /proc/loadavg)"
