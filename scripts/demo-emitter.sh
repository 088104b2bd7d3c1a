#!/usr/bin/env bash
# Metrovane demonstration: the test build of the emitter (endpoints on 127.0.0.1, port from
# METROVANE_TEST_INGEST_PORT) authenticated by the launcher stand-in with this build's
# demonstration key, posting to a local HTTPS ingestion stand-in on a port the system picks,
# whose certificate is made for this run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
standin=$build/emitter/metrics_client/tests/ingest_standin
launcher=$build/emitter/tests/launcher_standin
emitter=$build/emitter/MetrovaneTestEndpoints
key=$build/emitter/demo-key/launcher-private.pem
for file in "$standin" "$launcher" "$emitter" "$key"; do
  [ -e "$file" ] || { echo "missing $file: build the 'default' preset first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/metrovane-demo-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "=== Metrovane: launcher stand-in -> Metrovane -> HTTPS ingestion stand-in ==="
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
  -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost \
  -keyout "$work/server-key.pem" -out "$work/server-cert.pem" 2>/dev/null

"$standin" --cert "$work/server-cert.pem" --key "$work/server-key.pem" \
  --log "$work/requests.log" --print-bodies > "$work/standin.out" &
pids+=($!)
for _ in $(seq 50); do [ "$(wc -l < "$work/standin.out")" -ge 1 ] && break; sleep 0.1; done
port=$(head -n1 "$work/standin.out")
[ -n "$port" ] || { echo "the ingestion stand-in printed no port" >&2; exit 1; }
echo "ingestion stand-in listening on https://127.0.0.1:$port (the test build's endpoints)"

cat > "$work/metrics.jsonl" <<'LINES'
{"vscode_session_id":"demo-session","metric_name":"extension_activated","action_triggered":"open","duration":42,"tarsel_studio_version":"1.2.3"}
{"component_name":"app_launch","operation_name":"cold_start","metric_value":1375,"metric_type":"latency_ms","value":1,"additional_properties_app_id":"com.example.demo","additional_properties_launch_type":"cold"}
{"metric_name":"profile_started","action_triggered":"cpu_profile","duration":7}
LINES
echo "metric lines sent:"
sed 's/^/  /' "$work/metrics.jsonl"

"$launcher" --key "$key" --metrics "$work/metrics.jsonl" |
  SSL_CERT_FILE="$work/server-cert.pem" METROVANE_TEST_INGEST_PORT="$port" "$emitter" > "$work/emitter.log" &
pids+=($!)

expected=4  # two engagement records and one record per performance schema
for _ in $(seq 100); do
  [ -f "$work/requests.log" ] && [ "$(wc -l < "$work/requests.log")" -ge $expected ] && break
  sleep 0.1
done

echo "Metrovane's log:"
sed 's/^/  /' "$work/emitter.log"
received=$(wc -l < "$work/requests.log" 2>/dev/null || echo 0)
echo "request bodies received by the ingestion stand-in ($received):"
tail -n +2 "$work/standin.out" | sed 's/^/  /'
[ "$received" -ge $expected ]
