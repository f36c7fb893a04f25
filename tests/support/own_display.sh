#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, so that tests which
# open windows and click and type in them can run side by side: the X
# server picks a free display number itself (no race between tests that
# start together) and ends with the command. Without Xvfb the command runs
# on whatever display there is (a window test then says what it lacks).
#   own_display.sh COMMAND [ARGUMENT...]
set -uo pipefail
if ! command -v Xvfb >/dev/null; then exec "$@"; fi

folder=$(mktemp -d)
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$folder"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

Xvfb -displayfd 3 -screen 0 1024x1280x24 -nolisten tcp 3>"$folder/display" 2>"$folder/server.log" &
server=$!
# The server writes its display number once it takes clients.
for _ in $(seq 1 600); do
  [ -s "$folder/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(tr -d '[:space:]' <"$folder/display")
if [ -z "$number" ]; then
  echo "own_display.sh: the virtual display did not start" >&2
  cat "$folder/server.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
