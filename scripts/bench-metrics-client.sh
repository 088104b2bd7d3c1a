#!/usr/bin/env bash
# The metrics client's benchmark, run twice: on a quiet host, then on a host kept busy by one
# busy-loop process per core for the whole run. Each run posts 2,000 single-record batches
# through the client to the local HTTPS stand-in, alternating rounds with curl posting the same
# bodies over one reused connection, and prints the median rates, their ratio and the TCP
# connections each used. Arguments go to the benchmark (rounds, default 5). Uses the 'default'
# preset's build unless BUILD_DIR names another.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${BUILD_DIR:-build/default}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset default >/dev/null
fi
# The benchmark and the ingestion stand-in exist only with benchmarks on.
grep -Eqi '^BUILD_BENCHMARKS:[A-Z]*=(on|1|true|yes|y)$' "$build/CMakeCache.txt" ||
  { echo "$build is not configured with BUILD_BENCHMARKS=ON" >&2; exit 1; }
cmake --build "$build" -j2 --target metrics_client_bench ingest_standin
bench=$build/emitter/metrics_client/bench/metrics_client_bench

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_busy EXIT
trap 'stop_busy; exit 130' INT TERM

echo "=== Quiet host"
"$bench" "$@"
echo "=== Busy host: one busy-loop process per core ($(nproc)) through both measurements"
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
"$bench" "$@"
stop_busy
