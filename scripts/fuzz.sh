#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz and runs each for a bounded time under a memory limit, starting from the seed
# corpus in tests/fuzz/corpus/. Any crash, leak, sanitizer report, timeout or out-of-memory fails
# the run and leaves the input that caused it in build-fuzz/findings/.
#   scripts/fuzz.sh            a minute in all (what `make test` runs)
#   scripts/fuzz.sh 7200       two hours in all
# The collection reader gets half the time: each of its runs saves and reads back a real file,
# while the count conversion runs a thousand times faster. The bookmark readers get a quarter.
set -euo pipefail

total=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${JOBS:-$(nproc)}

cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"

# target  share of the time (quarters)  longest input  extra options
targets=(
  "collection_reader 2 16384 -dict=$root/tests/fuzz/collection_reader.dict"
  "count_conversion 1 64"
  "bookmark_readers 1 16384 -dict=$root/tests/fuzz/bookmark_readers.dict"
)

mkdir -p "$build/findings"
executions=0
for entry in "${targets[@]}"; do
  read -r name quarters max_len extra <<<"$entry"
  # At least a second: libFuzzer takes 0 as no limit.
  seconds=$((total * quarters / 4 > 0 ? total * quarters / 4 : 1))
  # New inputs go to the build's own corpus; the checked-in seeds are only read.
  corpus="$build/corpus/$name"
  seeds=("$root/tests/fuzz/corpus/$name")
  # The bookmark readers also start from every browser's export the unit tests read.
  [ "$name" = bookmark_readers ] && seeds+=("$root/tests/bookmarks/data")
  mkdir -p "$corpus"
  log="$build/fuzz_$name.log"
  echo "fuzzing $name for ${seconds}s"
  if ! "$build/fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 \
      -timeout=25 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" $extra \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$name failed; the input is in $build/findings/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "  $runs executions, no failure"
  executions=$((executions + runs))
done
echo "fuzzing done: $executions executions"
