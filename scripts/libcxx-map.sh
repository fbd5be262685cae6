#!/usr/bin/env bash
# Links libkvril.so for AArch64 against LLVM's libc++, the device's C++
# library, with the device's version script abi/libkvril.map.txt, as the
# device build does, and checks that every name of the script matches
# exactly one defined symbol and that nothing else is exported.
#
#   libcxx-map.sh [BUILD_DIR]    default build-arm64-libcxx
#
# The host links against libstdc++, whose names of standard-library types
# carry the __cxx11 tag; libc++ spells them otherwise (std::__1), so the host
# build cannot show that the device's script still catches them. Skips with
# a note (exit 0) where the package registry offers no AArch64 libc++.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-arm64-libcxx}"
map="$root/abi/libkvril.map.txt"

bash "$root/scripts/deps.sh" arm64
policy=$(apt-cache policy libc++-14-dev:arm64)
if ! grep -q 'Candidate: [0-9]' <<<"$policy"; then
  echo "libcxx-map: skipped: the package registry offers no libc++-14-dev:arm64 (Debian's AArch64 libc++);"
  echo "libcxx-map: abi/libkvril.map.txt is not linked against libc++ on this machine"
  exit 0
fi
mkdir -p "$build"
build="$(cd "$build" && pwd)"
bash "$root/scripts/deps.sh" libcxx-arm64 "$build/libcxx"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu-libcxx.cmake" \
  -DKVRIL_LIBCXX_ROOT="$build/libcxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVRIL_DEVICE_PATHS=ON \
  -DKVRIL_DEVICE_MAP=ON -DKVRIL_TESTS=OFF -DKVRIL_TOOLS=OFF >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target kvril

lib="$build/lib/libkvril.so"
if ! readelf -d "$lib" | grep -q 'NEEDED.*\[libc++\.so'; then
  echo "$lib: not linked against libc++" >&2
  exit 1
fi
mapfile -t patterns < <(sed -n '/^  global:$/,/^  local:$/s/^    \(.*\);$/\1/p' "$map")
mapfile -t exported < <(nm -D --defined-only --format=posix "$lib" | cut -d' ' -f1)

status=0
for pattern in "${patterns[@]}"; do
  matches=()
  for sym in "${exported[@]}"; do
    # unquoted: the name is a glob, as the linker reads it
    [[ $sym == $pattern ]] && matches+=("$sym")
  done
  if [ ${#matches[@]} -ne 1 ]; then
    echo "abi/libkvril.map.txt: \"$pattern\" matches ${#matches[@]} defined symbols of the libc++ build:" \
      "${matches[*]:-none}" >&2
    status=1
  elif [[ $pattern == *\* ]]; then
    echo "  $pattern -> ${matches[0]}"
  fi
done
if [ ${#exported[@]} -ne ${#patterns[@]} ]; then
  echo "$lib: exports ${#exported[@]} symbols, abi/libkvril.map.txt names ${#patterns[@]}" >&2
  status=1
fi
[ $status -ne 0 ] || echo "abi/libkvril.map.txt: each of its ${#patterns[@]} names is one symbol of libkvril.so against libc++ (AArch64)"
exit $status
