#!/usr/bin/env bash
# Installs a host build (default: build) into a temporary prefix, checks that
# the installed libraries look beside themselves first, then builds the small
# program tests/consumer against the installed tree twice, with
# find_package(kvril) and with pkg-config, and runs both. Also checks that
# kvril-sim --version names the version of kvril.pc.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
libkvril=$(find "$prefix" -name libkvril.so -print -quit)
if [ -z "$libkvril" ]; then
  echo "$build: cmake --install installed no libkvril.so" >&2
  exit 1
fi
libdir=$(dirname "$libkvril")
cmake -DREADELF=readelf '-DFIRST=$ORIGIN' "-DDIRS=$libdir" -P "$root/tests/abi/check_runpath.cmake"

# The stand-in libcutils.so starts with ro.runmode=factory, which the
# consumer asks about: a wrong libcutils.so would not answer.
export KVRIL_PROPERTY_FILE="$root/tests/consumer/factory.prop"

echo "find_package(kvril):"
cmake -S "$root/tests/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/consumer"

echo "pkg-config kvril:"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
read -r -a flags <<<"$(pkg-config --cflags --libs kvril)"
c++ -std=c++17 "$root/tests/consumer/main.cc" "${flags[@]}" -Wl,-rpath,"$(pkg-config --variable=libdir kvril)" \
  -o "$work/consumer-pc"
"$work/consumer-pc"

version=$(pkg-config --modversion kvril)
if [ -x "$build/bin/kvril-sim" ]; then
  shown=$("$build/bin/kvril-sim" --version)
  if [ "$shown" != "kvril-sim $version" ]; then
    echo "kvril-sim --version says \"$shown\", kvril.pc says $version" >&2
    exit 1
  fi
fi
echo "installed kvril $version: found and used with CMake and pkg-config"
