#!/usr/bin/env bash
# Builds the two Debian packages:
#   dist/pramoservice_<version>_armhf.deb  the static on-device agent, no dependencies
#   dist/metrovane_<version>_amd64.deb     the host emitter, Depends computed from what it links
#
# Settings (environment):
#   METROVANE_LAUNCHER_PUBLIC_KEY_FILE  required: the launcher's P-256 public key (PEM) that the
#                                       emitter checks the signed start-up line against
#   METROVANE_PRODUCTION_ENDPOINT, METROVANE_PREPRODUCTION_ENDPOINT, METROVANE_DEVELOPER_ACCESS_CODE
#                                       optional: the deployment's ingestion settings
#   PACKAGE_DIST_DIR                    where the packages go (default: dist)
#   PACKAGE_BUILD_ROOT                  where the package builds go (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${METROVANE_LAUNCHER_PUBLIC_KEY_FILE:-}" ]; then
  echo "package.sh: no package made: set METROVANE_LAUNCHER_PUBLIC_KEY_FILE to the launcher's P-256 public key (PEM); a package never carries the demonstration key" >&2
  exit 1
fi
if [ ! -r "$METROVANE_LAUNCHER_PUBLIC_KEY_FILE" ]; then
  echo "package.sh: no package made: METROVANE_LAUNCHER_PUBLIC_KEY_FILE names no readable file: $METROVANE_LAUNCHER_PUBLIC_KEY_FILE" >&2
  exit 1
fi
key_file=$(realpath "$METROVANE_LAUNCHER_PUBLIC_KEY_FILE")

./scripts/setup.sh

dist=${PACKAGE_DIST_DIR:-dist}
build_root=${PACKAGE_BUILD_ROOT:-build}
mkdir -p "$dist"
dist=$(realpath "$dist")

emitter_settings=(-DMETROVANE_LAUNCHER_PUBLIC_KEY_FILE="$key_file")
for setting in METROVANE_PRODUCTION_ENDPOINT METROVANE_PREPRODUCTION_ENDPOINT METROVANE_DEVELOPER_ACCESS_CODE; do
  if [ -n "${!setting:-}" ]; then
    emitter_settings+=(-D"$setting=${!setting}")
  fi
done

# Builds one preset into its own folder and copies the package it makes into the dist folder.
package_preset() {
  local preset=$1 build_dir=$build_root/$1
  shift
  echo "=== $preset ==="
  cmake --preset "$preset" -B "$build_dir" --fresh "$@"
  cmake --build "$build_dir"
  rm -rf "$build_dir/packages"
  (cd "$build_dir" && cpack -G DEB)
  cp "$build_dir"/packages/*.deb "$dist/"
}

package_preset package-armhf
package_preset package-amd64 "${emitter_settings[@]}"

echo "Packages in $dist:"
ls -l "$dist"/*.deb
