#!/usr/bin/env bash
# Installs what is missing, builds what the demo runs (the library, its host
# stand-ins and kvril-sim, with its manual page and completion so that the
# tree installs) and runs kvril-sim on the example device; further arguments
# go to `kvril-sim run`.
#
# The build has a directory of its own, build-demo/, with no tests and no
# debug information (a third of the compile time), so that the test build in
# build/ keeps its configuration. Its output goes to
# build-demo/build.log, shown only when the build fails: standard output is
# kvril-sim's report alone. Build jobs: CMAKE_BUILD_PARALLEL_LEVEL, or a -j
# in MAKEFLAGS, else one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-demo
log=$build/build.log

bash scripts/deps.sh >&2
jobs=()
if [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && ! [[ ${MAKEFLAGS:-} =~ (^|[[:space:]])-?[[:alpha:]]*j ]]; then
  jobs=(-j"$(nproc)")
fi

mkdir -p "$build"
echo "building the library and kvril-sim in $build/ (output: $log)" >&2
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
         -DKVRIL_TESTS=OFF -DKVRIL_TOOLS=ON -DKVRIL_BENCH=OFF -DKVRIL_FUZZ=OFF &&
       cmake --build "$build" "${jobs[@]}" --target kvril-sim kvril-sim-docs; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "the build failed; its output is above and in $log" >&2
  exit 1
fi
exec "$build/bin/kvril-sim" run examples/device "$@"
