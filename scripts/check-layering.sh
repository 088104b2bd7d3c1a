#!/usr/bin/env bash
# Keeps the include direction of both programs:
#   PramoService  utils <- cli <- session <- runtime   (a folder includes only folders to its left)
#   Metrovane     nothing includes app/; input/ and log/ include nothing of records/ or host/;
#                 the metrics client is reached only through its public "tallymark/..." headers.
set -euo pipefail
cd "$(dirname "$0")/.."

failures=0
complain() {
  echo "layering: $1" >&2
  failures=$((failures + 1))
}

# Prints "file<TAB>included" for every quoted include of the shipped sources under a folder.
quoted_includes() {
  find "$1" \( -name tests -o -name bench -o -name fuzz \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.in' \) -print |
    while read -r file; do
      sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
        while read -r included; do printf '%s\t%s\n' "$file" "$included"; done
    done
}

agent_rank() {
  case $1 in
    utils) echo 0 ;; cli) echo 1 ;; session) echo 2 ;; runtime) echo 3 ;; *) echo -1 ;;
  esac
}

while IFS=$'\t' read -r file included; do
  from=$(cut -d/ -f2 <<<"$file")
  to=${included%%/*}
  [ "$to" = "$included" ] && continue  # a header beside the file
  from_rank=$(agent_rank "$from")
  to_rank=$(agent_rank "$to")
  [ "$from_rank" -lt 0 ] && complain "$file lies outside agent/{utils,cli,session,runtime}"
  [ "$to_rank" -lt 0 ] && continue
  [ "$to_rank" -gt "$from_rank" ] && complain "$file ($from) includes $included ($to), a layer above it"
done < <(quoted_includes agent)

while IFS=$'\t' read -r file included; do
  case $file in emitter/metrics_client/*) continue ;; esac
  from=$(cut -d/ -f2 <<<"$file")
  to=${included%%/*}
  case $to in
    app) [ "$from" != app ] && complain "$file includes $included: nothing includes app/" ;;
    records | host)
      case $from in input | log) complain "$file ($from) includes $included ($to)" ;; esac ;;
  esac
  case $to in
    app | input | records | host | crypto | log | settings | tallymark) ;;
    *) [ -f "$(dirname "$file")/$included" ] ||
      complain "$file includes $included: the metrics client is reached through tallymark/ only" ;;
  esac
done < <(quoted_includes emitter)

if [ "$failures" -gt 0 ]; then
  echo "layering: $failures include(s) against the direction" >&2
  exit 1
fi
echo "layering: include directions hold"
