#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (first argument, seconds; default 60), all at once. Fails on any crash,
# leak or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVRIL_FUZZ=ON \
  -DKVRIL_TESTS=OFF -DKVRIL_TOOLS=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"

mkdir -p build-fuzz/bin
targets=$(find build-fuzz/bin -maxdepth 1 -name '*_fuzzer' -type f | sort)
if [ -z "$targets" ]; then
  echo "no fuzz targets built"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
pids=()
for t in $targets; do
  name=$(basename "$t")
  corpus="fuzz/corpus/${name%_fuzzer}"
  work="build-fuzz/work/$name"
  mkdir -p "$work/corpus"
  # New inputs go to the work corpus; the checked-in seeds are only read.
  (cd "$work" && "$OLDPWD/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
     corpus "$OLDPWD/$corpus" > "$OLDPWD/build-fuzz/$name.log" 2>&1) &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "$name: ok ($(grep -m1 'stat::number_of_executed_units' "build-fuzz/$name.log" | awk '{print $2}') runs)"
  else
    echo "$name: FAILED"; tail -40 "build-fuzz/$name.log"; failed=1
  fi
done
exit $failed
