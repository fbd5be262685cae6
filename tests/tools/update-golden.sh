#!/usr/bin/env bash
# Rewrites the golden files of the kvril-sim cases (and examples/device.svg)
# from the tool's current output. Review the diff before committing it.
#   tests/tools/update-golden.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
cmake --build "$build" --target kvril-sim kvril
KVRIL_UPDATE_GOLDEN=1 ctest --test-dir "$build" -L '^tools$' --output-on-failure
git status --short tests/tools/golden examples/device.svg
