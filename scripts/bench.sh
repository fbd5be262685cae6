#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release) and runs them:
# timings with their ratios and spreads, then the heap figures. The
# repetitions of every benchmark are interleaved at random, so that both
# sides of a ratio see the same spells of a busy machine. Extra arguments go
# to Google Benchmark (e.g. --benchmark_filter=Ons).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKVRIL_BENCH=ON -DKVRIL_TESTS=OFF -DKVRIL_TOOLS=ON >/dev/null
cmake --build build-bench -j"$(nproc)"
status=0
build-bench/bin/kvril-bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=20 \
  --benchmark_min_time=0.1 --benchmark_color=false "$@" || status=$?
echo
build-bench/bin/kvril-bench-memory || status=$?
exit $status
