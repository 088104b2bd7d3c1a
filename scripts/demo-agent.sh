#!/usr/bin/env bash
# Demonstrates PramoService on this machine against the stand-in application, which blocks
# SIGUSR1, waits for the queued signal carrying the port, connects and plays its side of the
# protocol. Stand-ins for the device's application lister (quilm) and ps go first on PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
agent="$build/agent/PramoService"
app="$build/agent/tests/StandInApp"
for program in "$agent" "$app"; do
  [ -x "$program" ] || { echo "missing $program: build the 'default' preset first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/pramo-demo-XXXXXX)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# run_job "<what>" "<PramoService options>" <stand-in steps...>
run_job() {
  local what=$1 options=$2
  shift 2
  echo
  echo "=== $what"
  "$app" "$@" >"$work/app.out" &
  app_pid=$!
  local waited=0
  until grep -q '^ready=' "$work/app.out" 2>/dev/null; do
    [ $((waited += 1)) -le 600 ] || { echo "the stand-in application did not start" >&2; exit 1; }
    sleep 0.05
  done
  # The stand-in lister shows the application, so validation accepts the target.
  printf '#!/bin/sh\necho "com.example.demo %s running"\n' "$app_pid" >"$work/quilm"
  printf '#!/bin/sh\necho "UID PID PPID C STIME TTY TIME CMD"\n' >"$work/ps"
  chmod +x "$work/quilm" "$work/ps"
  echo "\$ PramoService -P $app_pid $options"
  local status=0
  PATH="$work:$PATH" "$agent" -P "$app_pid" $options || status=$?
  wait "$app_pid" || true
  app_pid=""
  echo "(exit status $status; the application received: $(grep '^got=' "$work/app.out" | tail -1 | cut -d= -f2-))"
}

marker=profiler-trace-data-end
handshake=(send:hello expect:hello send:handshake-success-ack)

echo "PramoService $("$agent" -v) — each job: validate the target, listen, signal it, talk to it, exit."

run_job "1. Start CPU profiling (verbose, so every step is shown)" "-C -S -V" \
  "${handshake[@]}" expect:start-profiling send:profiling-started

trace_name="demo-trace-$$.trace"
run_job "2. Stop CPU profiling and receive a 256 KiB trace file into /tmp" "-C -O" \
  "${handshake[@]}" expect:stop-profiling send:profiling-stopped settle \
  "send:profiler-trace-metadata:trace-filename:$trace_name#trace-filesize:262144" \
  expect:ack-profiler-trace-metadata data:261120 "datasuffix:1024:$marker" \
  expect:profiler-trace-file-received
echo "Trace file: /tmp/$trace_name, $(stat -c %s "/tmp/$trace_name") bytes"
rm -f "/tmp/$trace_name"

summary='{"total_heap_size":4194304,"used_heap_size":2621440,"heap_size_limit":536870912}'
run_job "3. Fetch the JavaScript heap summary (printed as the result)" "-M -J" \
  "${handshake[@]}" expect:get-js-heapinfo \
  "send:js-heapinfo-metadata:js-heapinfo-size:${#summary}" expect:js-heapinfo-metadata-ack \
  "send:$summary$marker" expect:js-heapinfo-received

if [ "$(id -u)" -eq 0 ]; then
  run_job "4. A process of another user (nobody) reaches the port first: refused, then the application is served" \
    "-C -S" intruder:hello "${handshake[@]}" expect:start-profiling send:profiling-started
  echo "The intruder received: '$(grep '^intruder-reply=' "$work/app.out" | cut -d= -f2-)', closed by the agent: $(grep '^intruder-closed=' "$work/app.out" | cut -d= -f2-)"
else
  echo
  echo "=== 4. (skipped: showing a refused peer of another user needs root)"
fi
