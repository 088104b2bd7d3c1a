#!/usr/bin/env bash
# Metrovane's benchmarks. Throughput and memory through the local HTTPS stand-in, beside curl
# posting the same bodies over one reused connection, run twice: on a quiet host, then on a
# host kept busy by one busy-loop process per core for the whole run. Then, on the quiet host,
# start-up time beside a minimal program. They print figures; nothing is asserted. Arguments
# go to the throughput benchmark (rounds, default 5). Uses the 'default' preset's build unless
# BUILD_DIR names another.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset default >/dev/null
fi
# The benchmarks, the stand-ins and the test build of Metrovane exist only with benchmarks on.
grep -Eqi '^BUILD_BENCHMARKS:[A-Z]*=(on|1|true|yes|y)$' "$build/CMakeCache.txt" ||
  { echo "$build is not configured with BUILD_BENCHMARKS=ON" >&2; exit 1; }
cmake --build "$build" -j2 --target metrovane_throughput_bench metrovane_startup_bench
bench=$build/emitter/bench

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_busy EXIT
trap 'stop_busy; exit 130' INT TERM

echo "=== Quiet host"
"$bench/metrovane_throughput_bench" "$@"
echo "=== Busy host: one busy-loop process per core ($(nproc)) through both measurements"
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
"$bench/metrovane_throughput_bench" "$@"
stop_busy
echo "=== Start-up, quiet host"
"$bench/metrovane_startup_bench"
