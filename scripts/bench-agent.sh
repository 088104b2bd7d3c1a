#!/usr/bin/env bash
# Builds the native tree (preset default) and runs PramoService's transfer benchmark: a 64 MiB
# trace over loopback from the stand-in application, against a plain blocking receiver, then
# PramoService's peak memory for 1, 16 and 64 MiB, and the stripped size of the ARM executable.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j2 --target agent_transfer_bench
./build/default/agent/bench/agent_transfer_bench

arm=build/arm/agent/PramoService
if [ -x "$arm" ]; then
  copy=$(mktemp /tmp/pramo-arm-XXXXXX)
  trap 'rm -f "$copy"' EXIT
  cp "$arm" "$copy"
  arm-linux-gnueabihf-strip "$copy"
  echo "Stripped ARM executable: $(stat -c %s "$copy") bytes ($arm)"
else
  echo "Stripped ARM executable: absent ($arm not built; run 'cmake --preset arm && cmake --build --preset arm')"
fi
