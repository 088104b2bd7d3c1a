#!/usr/bin/env bash
# The metrics client's benchmark, run twice: on a quiet host, then on a host kept busy by one
# busy-loop process per core for the whole run. Each run posts 2,000 single-record batches
# through the client to the local HTTPS stand-in, alternating rounds with curl posting the same
# bodies over one reused connection, and prints the median rates, their ratio and the TCP
# connections each used. Arguments go to the benchmark (rounds, default 5). Uses the 'default'
# preset's build unless BUILD_DIR names another.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
# The benchmark and the ingestion stand-in exist only with benchmarks on.
bench_build_folder
cmake --build "$build" -j2 --target metrics_client_bench ingest_standin
run_quiet_then_busy "$build/emitter/metrics_client/bench/metrics_client_bench" "$@"
