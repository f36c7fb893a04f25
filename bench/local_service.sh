# Sourced by the benchmark scripts: starts the local service on a free port.
#   start_local_service PROGRAM WORK_FOLDER WHO
# sets service_pid and port (the caller's exit trap stops the service), or
# says who could not start it and exits.
start_local_service() {
  local program=$1 work=$2 who=$3
  "$program" --port 0 >"$work/service.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 100); do
    grep -q "listens on" "$work/service.log" && break
    sleep 0.1
  done
  port=$(sed -n 's/.*listens on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/service.log" | head -1)
  [ -n "$port" ] || { echo "$who: the local service did not start" >&2; exit 1; }
}
