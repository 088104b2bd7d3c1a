#!/usr/bin/env bash
# Builds the native tree (preset default) and runs the metrics client's benchmark: 2,000
# single-record posts to the local HTTPS stand-in, beside curl posting the same bodies.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j2 --target metrics_client_bench ingest_standin
./build/default/emitter/metrics_client/bench/metrics_client_bench
