#!/usr/bin/env bash
# Keeps the device build file Android.bp in step with the CMake build.
#
#   android-bp.sh check [BUILD_DIR]   fails (exit 1) when Android.bp is malformed
#                                     or not as bpfmt writes it, when the
#                                     library's srcs differ from the sources
#                                     BUILD_DIR (default build) compiles, in
#                                     their order, when abi/libkvril.map.txt is
#                                     not made from abi/*.syms, or when the test
#                                     module's tests are not those of tests/
#                                     that run on a device
#   android-bp.sh update              rewrites abi/libkvril.map.txt from abi/*.syms
#
# The device links against libc++, the host against libstdc++, and the two
# mangle names that involve the standard library differently. In the device's
# version script such a function is therefore matched by its name and
# everything after it (no exported function is overloaded), and such a
# variable, unmangled on the device, by its plain name.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
map="abi/libkvril.map.txt"

usage() {
  echo "usage: $0 check [BUILD_DIR] | update" >&2
  exit 2
}

# Prints the mangled name $1 up to the end of its (nested) name.
mangled_name_part() {
  local rest out n
  if [[ $1 == _ZN* ]]; then
    out=_ZN rest=${1#_ZN}
    if [[ $rest == K* ]]; then out+=K rest=${rest#K}; fi
  else
    out=_Z rest=${1#_Z}
  fi
  while [[ $rest =~ ^([0-9]+) ]]; do
    n=${BASH_REMATCH[1]}
    out+=$n${rest:${#n}:$n}
    rest=${rest:$((${#n} + n))}
    [[ $out == _ZN* ]] || break
  done
  [[ $out == _ZN* ]] && out+=E
  echo "$out"
}

# Prints the version script pattern for exported symbol $1.
device_pattern() {
  local name
  if [[ ! $1 =~ cxx11|St[0-9]|Sa[IE] ]]; then
    echo "$1"
    return
  fi
  name=$(mangled_name_part "$1")
  if [[ $1 == "${name}B5cxx11" && $name =~ ^_Z[0-9]+(.*)$ ]]; then
    # A variable of a standard-library type: _Z<len><name>B5cxx11.
    echo "${BASH_REMATCH[1]}"
  else
    echo "$name*"
  fi
}

# Prints the device's version script made from abi/*.syms.
device_map() {
  echo "/* Exported symbols of libkvril.so on the device; made from abi/*.syms"
  echo " * by scripts/android-bp.sh update, do not edit. */"
  echo "{"
  echo "  global:"
  local list sym
  for list in "$root"/abi/*.syms; do
    while read -r sym; do
      [[ -z $sym || $sym == \#* ]] && continue
      echo "    $(device_pattern "$sym");"
    done <"$list"
  done
  echo "  local:"
  echo "    *;"
  echo "};"
}

# Prints the srcs list of module $1 of Android.bp, one per line (bpfmt's layout).
bp_sources() {
  sed -n "/^[a-z_]* {\$/,/^}\$/{/^    name: \"$1\",\$/,/^}\$/p}" "$root/Android.bp" |
    sed -n '/^    srcs: \[$/,/^    \],$/s/^        "\(.*\)",$/\1/p'
}

# Prints the tests of tests/ that run on a device, in the order of the file
# names: all but those of the host stand-ins and the tool (tests/platform/,
# tests/tools/) and those that use the stand-ins' property store and
# directories (HostEnv.h, also through Workload.h) or a path of the build.
device_tests() {
  local test
  (cd "$root" && LC_ALL=C ls tests/*/*_test.cc) | while read -r test; do
    [[ $test == tests/platform/* || $test == tests/tools/* ]] && continue
    grep -qE '#include "(HostEnv|Workload)\.h"|KVRIL_LIBRARY_PATH|KVRIL_TEST_DATA_DIR' "$root/$test" && continue
    echo "$test"
  done
}

check() {
  local build="${1:-$root/build}" status=0 diff
  command -v bpfmt >/dev/null || { echo "$0: bpfmt not found; scripts/deps.sh installs it" >&2; return 1; }
  local cmake_list="$build/kvril-sources.txt"
  if ! diff=$(bpfmt -d "$root/Android.bp" 2>&1) || [ -n "$diff" ]; then
    echo "Android.bp: malformed or not formatted as bpfmt writes it (bpfmt -w Android.bp):" >&2
    echo "$diff" >&2
    status=1
  fi
  if [ ! -f "$cmake_list" ]; then
    echo "$cmake_list: missing; configure $build with CMake first" >&2
    return 1
  fi
  if ! diff=$(diff <(bp_sources libkvril_defaults) "$cmake_list"); then
    echo "Android.bp: srcs differ from the sources CMake compiles (<: Android.bp, >: CMake, in CMake's order):" >&2
    echo "$diff" >&2
    status=1
  fi
  if ! diff=$(diff <(bp_sources libkvril_tests | grep '_test\.cc$') <(device_tests)); then
    echo "Android.bp: libkvril_tests differs from the tests that run on a device (<: Android.bp, >: tests/):" >&2
    echo "$diff" >&2
    status=1
  fi
  local src
  for src in $(bp_sources libkvril_tests); do
    [ -f "$root/$src" ] || { echo "Android.bp: libkvril_tests names $src, which does not exist" >&2; status=1; }
  done
  if ! diff=$(diff "$root/$map" <(device_map)); then
    echo "$map: not made from abi/*.syms (bash scripts/android-bp.sh update):" >&2
    echo "$diff" >&2
    status=1
  fi
  if ! grep -qx "    version_script: \"$map\"," "$root/Android.bp"; then
    echo "Android.bp: version_script is not \"$map\"" >&2
    status=1
  fi
  [ $status -ne 0 ] || echo "Android.bp: formatted; srcs and version script as in the CMake build; the device's tests"
  return $status
}

case "${1:-}" in
  check) shift; [ $# -le 1 ] || usage; check "$@" ;;
  update) [ $# -eq 1 ] || usage; device_map >"$root/$map"; echo "$map: written from abi/*.syms" ;;
  *) usage ;;
esac
