#!/usr/bin/env bash
# Times hvl links on 2,000 addresses spread over 50 loopback hosts (127.0.0.1 to 127.0.0.50, one
# local server), every answer delayed 100 ms, with --jobs 32 --per-host 2. The ideal is
# 2,000 x 0.1 s / 32 = 6.25 s; the measured baseline is curl requesting the same addresses, 32
# at once. Nothing leaves the loopback interface. Prints its rows for the summary table as
# "TABLE<TAB>figure<TAB>ours<TAB>baseline<TAB>ratio<TAB>target<TAB>met".
# Usage: bench/links_bench.sh HVL DATA_DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
hvl=$1
data=$2
figure="hvl links, 2,000 on 50 hosts, 100 ms each, vs the ideal 6.25 s"
ideal_ms=6250
export no_proxy='*' NO_PROXY='*'

work=$(mktemp -d)
port_file=$work/port
/usr/bin/python3 "$root/tests/links/support/loopback_server.py" --hosts 50 --delay 100 --forever \
  >"$port_file" 2>"$work/server-errors" </dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do
  [ -s "$port_file" ] && break
  sleep 0.05
done
if [ ! -s "$port_file" ]; then
  cat "$work/server-errors"
  printf 'TABLE\t%s\tfailed\t%s ms\t-\t<= 2x\tNO\n' "$figure" "$ideal_ms"
  exit 0
fi
port=$(head -1 "$port_file")

# The port changes from run to run, so the collection is made afresh.
for i in $(seq 0 1999); do
  echo "http://127.0.0.$((i % 50 + 1)):$port/page/$i"
done >"$work/urls"
sed 's/^/url = /' "$work/urls" >"$work/curl-config"
collection=$data/links-2000.hvl
{
  printf 'Havenlist v.1.0\r\n2000\r\n'
  sed 's/$/\r\npage\r/' "$work/urls"
} >"$collection"

now_ns() { date +%s%N; }
# Wall time of the command in ms, median of 3 runs.
wall_ms() {
  local t0 t1
  for _ in 1 2 3; do
    t0=$(now_ns)
    "$@" >/dev/null 2>&1 || true
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000))
  done | sort -n | sed -n 2p | awk '{ printf "%.1f", $1 / 1000 }'
}
row() { # figure ours_ms baseline_ms max_ratio
  awk -v f="$1" -v a="$2" -v b="$3" -v m="$4" 'BEGIN {
    r = a / b
    printf "TABLE\t%s\t%s ms\t%s ms\t%.3gx\t<= %sx\t%s\n", f, a, b, r, m, (r <= m) ? "yes" : "NO"
  }'
}

summary=$("$hvl" links --jobs 32 --per-host 2 "$collection" 2>&1 >/dev/null || true)
echo "hvl links: $summary"
if [ "$summary" != "Checked 2,000 addresses: 2,000 ok, 0 moved, 0 dead" ]; then
  printf 'TABLE\t%s\tfailed\t%s ms\t-\t<= 2x\tNO\n' "$figure" "$ideal_ms"
  exit 0
fi
ours=$(wall_ms "$hvl" links --jobs 32 --per-host 2 "$collection")
curl_ms=$(wall_ms curl -q --noproxy '*' --silent --head --parallel --parallel-max 32 \
  --config "$work/curl-config")
row "$figure" "$ours" "$ideal_ms" 2
row "hvl links, the same, vs curl --parallel-max 32" "$ours" "$curl_ms" 2
