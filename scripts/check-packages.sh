#!/usr/bin/env bash
# Builds both packages with a launcher key made for this run, then checks what a team installs:
# the agent starts under qemu-arm with no sysroot and reports the package's version, the
# emitter's libraries all resolve, and the emitter holds the given key, not the demonstration one.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d /tmp/check-packages.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-packages: $*" >&2; exit 1; }

# Pulls the base64 body out of a PEM file, one line each.
pem_body() { grep -v -- '-----' "$1"; }

# Without a key no package is made, and the message names the setting.
if message=$(env -u METROVANE_LAUNCHER_PUBLIC_KEY_FILE ./scripts/package.sh 2>&1); then
  fail "package.sh made packages without METROVANE_LAUNCHER_PUBLIC_KEY_FILE"
fi
grep -q METROVANE_LAUNCHER_PUBLIC_KEY_FILE <<<"$message" || fail "no message naming the key setting: $message"

openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/launcher-private.pem" 2>/dev/null
openssl pkey -in "$work/launcher-private.pem" -pubout -out "$work/launcher-public.pem"
METROVANE_LAUNCHER_PUBLIC_KEY_FILE="$work/launcher-public.pem" \
  PACKAGE_DIST_DIR="$work/dist" PACKAGE_BUILD_ROOT=build/package-check ./scripts/package.sh

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
agent_deb="$work/dist/pramoservice_${version}_armhf.deb"
emitter_deb="$work/dist/metrovane_${version}_amd64.deb"
[ -f "$agent_deb" ] || fail "missing $agent_deb"
[ -f "$emitter_deb" ] || fail "missing $emitter_deb"

echo "=== agent package ==="
dpkg-deb -I "$agent_deb"
[ "$(dpkg-deb -f "$agent_deb" Architecture)" = armhf ] || fail "agent package is not armhf"
[ -z "$(dpkg-deb -f "$agent_deb" Depends)" ] || fail "agent package has dependencies"
# The bare binary, taken out as the README puts it on a device.
mkdir -p "$work/agent"
dpkg-deb --fsys-tarfile "$agent_deb" | tar -x -C "$work/agent" ./usr/bin/PramoService
agent="$work/agent/usr/bin/PramoService"
if arm-linux-gnueabihf-readelf -l "$agent" | grep -q INTERP; then fail "packaged agent has a program interpreter"; fi
if arm-linux-gnueabihf-readelf -d "$agent" | grep -q NEEDED; then fail "packaged agent needs shared libraries"; fi
agent_version=$(cd "$work" && env -u QEMU_LD_PREFIX qemu-arm "$agent" -v)
[ "$agent_version" = "$(dpkg-deb -f "$agent_deb" Version)" ] ||
  fail "packaged agent reports version '$agent_version', package is $(dpkg-deb -f "$agent_deb" Version)"
arm-linux-gnueabihf-readelf -p .version "$agent" | grep -q "version=$version" || fail "no version marker"
echo "agent: static, $(stat -c %s "$agent") bytes, -v prints $agent_version"

echo "=== emitter package ==="
dpkg-deb -I "$emitter_deb"
[ "$(dpkg-deb -f "$emitter_deb" Architecture)" = amd64 ] || fail "emitter package is not amd64"
depends=$(dpkg-deb -f "$emitter_deb" Depends)
for library in libc6 libcurl4 libssl3 libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -x "$emitter_deb" "$work/emitter"
emitter="$work/emitter/usr/bin/Metrovane"
[ -x "$emitter" ] || fail "no Metrovane in the emitter package"
if dpkg-deb -c "$emitter_deb" | grep -q MetrovaneTestEndpoints; then fail "test program packaged"; fi
if ldd "$emitter" | grep -q "not found"; then ldd "$emitter"; fail "unresolved libraries"; fi
dpkg --dry-run -i "$emitter_deb" >/dev/null || fail "dpkg would not install the emitter package here"
while read -r line; do
  grep -aqF "$line" "$emitter" || fail "packaged emitter lacks the given launcher key"
done < <(pem_body "$work/launcher-public.pem")
demo_key=build/package-check/package-amd64/emitter/demo-key/launcher-public.pem
[ -f "$demo_key" ] || fail "no demonstration key to compare with at $demo_key"
while read -r line; do
  if grep -aqF "$line" "$emitter"; then fail "packaged emitter holds the demonstration key"; fi
done < <(pem_body "$demo_key")
echo "emitter: libraries resolve, holds the given key; Depends: $depends"

echo "Packages checked."
