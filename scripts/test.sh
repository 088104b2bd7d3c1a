#!/usr/bin/env bash
# Checks the include directions, builds everything and runs every test: native with warnings
# as errors, again under AddressSanitizer and UndefinedBehaviorSanitizer, 32-bit ARM under
# qemu-arm, the metrics client under ThreadSanitizer, the fuzzers for a bounded time, and both
# packages.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

echo "=== include directions ==="
./scripts/check-layering.sh

run_preset() {
  echo "=== $1 ==="
  cmake --preset "$1"
  cmake --build --preset "$1"
}

run_preset ci
ctest --preset ci

run_preset asan
ctest --preset asan

run_preset arm
ctest --preset arm

run_preset tsan
ctest --preset tsan

run_preset fuzz
ctest --test-dir build/fuzz --output-on-failure -L fuzz

echo "=== packages ==="
./scripts/check-packages.sh

echo "All tests passed."
