#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release) and runs them:
# timings with their side-by-side ratios, then the heap figures. Extra
# arguments go to Google Benchmark (e.g. --benchmark_filter=Ons).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKVRIL_BENCH=ON -DKVRIL_TESTS=OFF -DKVRIL_TOOLS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)"
status=0
build-bench/bin/kvril-bench --benchmark_min_time=1 --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@" || status=$?
echo
build-bench/bin/kvril-bench-memory || status=$?
exit $status
