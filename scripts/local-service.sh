#!/usr/bin/env bash
# The local stand-in of the service for the run command, shared by every run
# command whose settings name the same port on this machine: the first one
# starts it, the others use it, and it stops when the last of them has left
# (or has ended without leaving). A stand-in that something else started is
# used and never stopped.
#
#   bash scripts/local-service.sh join SETTINGS PID
#   bash scripts/local-service.sh leave SETTINGS PID
#
# join: when SETTINGS name the local stand-in, starts it unless it already
# listens on their port (fails when a program that is not the stand-in
# holds the port) and notes the process PID as one of its users.
# leave: forgets PID; when no user is left, stops the stand-in a join started.
# Settings that name another service, or no settings file, need nothing.
# The stand-in writes to the console of the run command that started it;
# it checks paid Alipay orders with the public half of the settings' key.
# VELKOR_LOCALSERVICE names the stand-in's program (by default the one the
# run command builds, build/tools/localservice/velkor-localservice).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 3 ] || { [ "$1" != join ] && [ "$1" != leave ]; }; then
  echo "usage: bash scripts/local-service.sh join|leave SETTINGS PID" >&2
  exit 2
fi
action=$1
settings=$2
user=$3
service=${VELKOR_LOCALSERVICE:-build/tools/localservice/velkor-localservice}

[ -f "$settings" ] || exit 0
address=$("$service" --settings "$settings" --address-only 2>/dev/null) || exit 0
read -r host port <<<"$address"

# What the run commands of this port share: a lock, the stand-in a join
# started ("PID START") and one file per user (its start time), so that a
# process id used again by another program does not count.
state="${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/velkor-localservice-$(id -u)-$port"
mkdir -p "$state/users"
exec 9>"$state/lock"
flock 9

# When the process started (clock ticks after boot); nothing once it has
# ended (also while it waits to be reaped).
started_at() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # The fields after the command name, which may hold blanks: the state,
  # then the start time is the 22nd field of the whole line.
  set -- ${stat##*) }
  [ "${1:-Z}" != Z ] && [ "${1:-Z}" != X ] && echo "${20:-}"
  return 0
}

listening() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

# Whether what listens on the port is the stand-in: it answers a health
# request with its name.
stand_in() {
  timeout 5 bash -c '
    exec 3<>"/dev/tcp/$1/$2" || exit 1
    printf "GET /health HTTP/1.0\r\nHost: %s\r\n\r\n" "$1" >&3
    grep -q "^velkor-localservice" <&3' _ "$host" "$port" 2>/dev/null
}

# The stand-in a join started, while it runs: its process id.
ours() {
  local pid start
  read -r pid start 2>/dev/null <"$state/pid" || return 1
  [ -n "$pid" ] && [ -n "$start" ] && [ "$(started_at "$pid")" = "$start" ] && echo "$pid"
}

if [ "$action" = join ]; then
  if listening; then
    if ! stand_in; then
      echo "run.sh: $host:$port is taken by a program that is not the local stand-in of the service;" >&2
      echo "run.sh: stop it, or give the service another port in the settings." >&2
      exit 1
    fi
    if ours >/dev/null; then
      echo "run.sh: the local stand-in of the service that another run command started listens on $host:$port; the app talks to it."
    else
      echo "run.sh: the local stand-in of the service already listens on $host:$port; the app talks to it."
    fi
  else
    # A session of its own: Ctrl-C in this terminal ends this run command's
    # app, not the stand-in another run command may still be using.
    setsid "$service" --settings "$settings" </dev/null 9>&- &
    pid=$!
    for _ in $(seq 100); do
      listening && break
      kill -0 "$pid" 2>/dev/null || { echo "run.sh: the local service did not start" >&2; exit 1; }
      sleep 0.1
    done
    listening || { kill "$pid" 2>/dev/null; echo "run.sh: the local service does not answer on $host:$port" >&2; exit 1; }
    echo "$pid $(started_at "$pid")" >"$state/pid"
  fi
  started_at "$user" >"$state/users/$user"
  exit 0
fi

rm -f "$state/users/$user"
for file in "$state/users"/*; do
  [ -e "$file" ] || continue
  [ "$(started_at "${file##*/}")" = "$(cat "$file")" ] || rm -f "$file"
done
if [ -z "$(ls -A "$state/users")" ] && pid=$(ours); then
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    ours >/dev/null || break
    sleep 0.1
  done
  rm -f "$state/pid"
fi
