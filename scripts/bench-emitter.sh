#!/usr/bin/env bash
# Metrovane's benchmarks: throughput and memory through the local HTTPS stand-in, and start-up
# time. They print figures; nothing is asserted. Uses the 'default' preset's build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset default >/dev/null
fi
cmake --build "$build" --target metrovane_throughput_bench metrovane_startup_bench metrics_client_bench
"$build/emitter/bench/metrovane_throughput_bench"
"$build/emitter/bench/metrovane_startup_bench"
