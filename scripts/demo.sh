#!/usr/bin/env bash
# Demonstration of both programs on this machine, against local stand-ins.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default

for part in scripts/demo-agent.sh scripts/demo-emitter.sh; do
  if [ -x "$part" ]; then
    "$part"
  fi
done
