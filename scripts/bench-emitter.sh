#!/usr/bin/env bash
# Metrovane's benchmarks. Throughput and memory through the local HTTPS stand-in, beside curl
# posting the same bodies over one reused connection, run twice: on a quiet host, then on a
# host kept busy by one busy-loop process per core for the whole run. Then, on the quiet host,
# start-up time beside a minimal program. They print figures; nothing is asserted. Arguments
# go to the throughput benchmark (rounds, default 5). Uses the 'default' preset's build unless
# BUILD_DIR names another.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
# The benchmarks, the stand-ins and the test build of Metrovane exist only with benchmarks on.
bench_build_folder
cmake --build "$build" -j2 --target metrovane_throughput_bench metrovane_startup_bench
bench=$build/emitter/bench

run_quiet_then_busy "$bench/metrovane_throughput_bench" "$@"
echo "=== Start-up, quiet host"
"$bench/metrovane_startup_bench"
