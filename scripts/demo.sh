#!/usr/bin/env bash
# Installs what is missing, builds, and runs the simulator on the example device.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/bin/kvril-sim ]; then
  exec build/bin/kvril-sim run examples/device "$@"
fi
echo "kvril-sim is not built yet; the library is at build/lib/libkvril.so"
