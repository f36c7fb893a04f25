#!/usr/bin/env bash
# Installs what is needed, builds Velkor and its tests, and runs the whole
# suite, whatever the build folder was configured for before (the run
# command builds the app alone). Fails when no test ran.
#   scripts/test.sh                 the normal build in build/
#   VELKOR_SANITIZE=1 scripts/test.sh   an ASan+UBSan build in build-asan/
# With VELKOR_CI=1 (.ci/run), for a build from scratch that runs once, each
# target's files compile in batches and debug info is line tables only.
# VELKOR_STEP=build only builds; VELKOR_STEP=test only runs the suite of
# the folder built before.
set -euo pipefail
cd "$(dirname "$0")/.."
step=${VELKOR_STEP:-all}
[ "$step" = test ] || bash scripts/setup.sh

build=build
flags=(-DVELKOR_TESTS=ON -DVELKOR_BENCH=ON)
if [ "${VELKOR_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  flags=(-DVELKOR_TESTS=ON -DVELKOR_SANITIZE=ON -DVELKOR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
fi
if [ "${VELKOR_CI:-0}" = 1 ]; then
  flags+=(-DVELKOR_UNITY_BUILD=ON -DVELKOR_LINE_TABLES_ONLY=ON)
else
  flags+=(-DVELKOR_UNITY_BUILD=OFF -DVELKOR_LINE_TABLES_ONLY=OFF)
fi
jobs=$(nproc)
if [ "$step" != test ]; then
  cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$build" -j "$jobs"
fi
[ "$step" != build ] || exit 0

# The credential-store test needs a session bus with a keyring: give one
# when the machine has none. The tests that open windows start a virtual
# display each (tests/support/own_display.sh), and run side by side.
tests="ctest --test-dir '$build' --output-on-failure --no-tests=error -j $jobs"
cmd=(bash -c "$tests")
if command -v dbus-run-session >/dev/null && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  cmd=(dbus-run-session -- bash -c "echo -n velkor | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; $tests")
fi
"${cmd[@]}"
