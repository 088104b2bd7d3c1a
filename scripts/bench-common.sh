# Shared by the benchmark scripts (sourced, not run): the build folder and the busy host.

# Sets `build` to BUILD_DIR, or to the 'default' preset's folder after configuring it, and
# stops when that folder builds no benchmarks.
bench_build_folder() {
  ./scripts/setup.sh
  build=${BUILD_DIR:-build/default}
  if [ -z "${BUILD_DIR:-}" ]; then
    cmake --preset default >/dev/null
  fi
  grep -Eqi '^BUILD_BENCHMARKS:[A-Z]*=(on|1|true|yes|y)$' "$build/CMakeCache.txt" ||
    { echo "$build is not configured with BUILD_BENCHMARKS=ON" >&2; exit 1; }
}

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_busy EXIT
trap 'stop_busy; exit 130' INT TERM

# Runs the command on a quiet host, then again with one busy-loop process per core running
# through the whole measurement.
run_quiet_then_busy() {
  echo "=== Quiet host"
  "$@"
  echo "=== Busy host: one busy-loop process per core ($(nproc)) through both measurements"
  for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    busy+=($!)
  done
  "$@"
  stop_busy
}
