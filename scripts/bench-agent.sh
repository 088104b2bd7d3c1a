#!/usr/bin/env bash
# Builds the native tree (preset default, or the folder in BUILD_DIR) and runs PramoService's
# transfer benchmark on a quiet host, then with one busy loop per core: a 64 MiB trace over
# loopback from the stand-in application, against a plain blocking 1024-byte receiver, with two
# senders (64 KiB writes, and everything in one write), and PramoService's peak memory for 1, 16
# and 64 MiB. Then the stripped size of the static ARM executable (build/arm, or ARM_BUILD_DIR).
# An argument sets another transfer size in MiB, for a short run: ./scripts/bench-agent.sh 4
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j2 --target agent_transfer_bench
. scripts/bench-common.sh
run_quiet_then_busy "./$build/agent/bench/agent_transfer_bench" "$@"

arm=${ARM_BUILD_DIR:-build/arm}/agent/PramoService
if [ -x "$arm" ]; then
  copy=$(mktemp /tmp/pramo-arm-XXXXXX)
  trap 'rm -f "$copy"; stop_busy' EXIT
  cp "$arm" "$copy"
  arm-linux-gnueabihf-strip "$copy"
  kind=$(arm-linux-gnueabihf-readelf -l "$copy" | grep -q INTERP && echo "dynamic" || echo "static")
  echo "Stripped ARM executable ($kind): $(stat -c %s "$copy") bytes ($arm)"
else
  echo "Stripped ARM executable: absent ($arm not built; run 'cmake --preset arm && cmake --build --preset arm')"
fi
