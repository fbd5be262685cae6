#!/usr/bin/env bash
# Installs a host build (default: build) into a temporary prefix and checks
# the installed tree as its users meet it:
#   - the headers lie in include/kvril/, and nowhere else under include/;
#   - the installed libraries look beside themselves first;
#   - tests/consumer builds and runs with find_package(kvril), also when it
#     asks for C++11 (kvril::kvril raises it to C++17), and with pkg-config;
#   - a compile with pkg-config's flags and -std=c++11 is refused by the
#     headers with a message saying C++17 is needed;
#   - the installed kvril-sim names the version of kvril.pc, and runs the
#     example device with the installed libkvril.so, as the build's does;
#   - man finds its manual page under share/man, and its bash completion
#     lies where bash-completion looks, registering the command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
  echo "consumer.sh: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
libkvril=$(find "$prefix" -name libkvril.so -print -quit)
[ -n "$libkvril" ] || fail "$build: cmake --install installed no libkvril.so"
libdir=$(dirname "$libkvril")
cmake -DREADELF=readelf "-DFIRST=$libdir" "-DDIRS=$libdir" -P "$root/tests/abi/check_runpath.cmake"

[ -f "$prefix/include/kvril/KvrFrame.h" ] || fail "no include/kvril/KvrFrame.h in the installed tree"
stray=$(find "$prefix/include" -mindepth 1 -maxdepth 1 ! -name kvril)
[ -z "$stray" ] || fail "installed beside include/kvril/: $stray"

# The stand-in libcutils.so starts with ro.runmode=factory, which the
# consumer asks about: a wrong libcutils.so would not answer.
export KVRIL_PROPERTY_FILE="$root/tests/consumer/factory.prop"

echo "find_package(kvril):"
cmake -S "$root/tests/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/consumer"

# The headers refuse a standard below C++17, so this builds only when the
# installed kvril::kvril raises the consumer's C++11 to C++17.
echo "find_package(kvril), the consumer asking for C++11:"
cmake -S "$root/tests/consumer" -B "$work/cmake11" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_STANDARD=11 >/dev/null
cmake --build "$work/cmake11" >/dev/null || fail "kvril::kvril did not raise a C++11 consumer to C++17"
"$work/cmake11/consumer"

echo "pkg-config kvril:"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
read -r -a flags <<<"$(pkg-config --cflags --libs kvril)"
c++ -std=c++17 "$root/tests/consumer/main.cc" "${flags[@]}" -Wl,-rpath,"$(pkg-config --variable=libdir kvril)" \
  -o "$work/consumer-pc"
"$work/consumer-pc"

echo "pkg-config kvril with -std=c++11:"
if c++ -std=c++11 "$root/tests/consumer/main.cc" "${flags[@]}" -o "$work/consumer-11" 2>"$work/c++11.err"; then
  fail "a C++11 compile of the headers went through"
fi
grep -q "libkvril's headers need C++17 or later" "$work/c++11.err" ||
  fail "a C++11 compile failed without saying that C++17 is needed: $(head -n 3 "$work/c++11.err")"
echo "refused: $(grep -o "libkvril's headers need C++17[^\"]*" "$work/c++11.err" | head -n 1)"

version=$(pkg-config --modversion kvril)
sim="$prefix/bin/kvril-sim"
[ -x "$sim" ] || fail "no bin/kvril-sim in the installed tree"
shown=$("$sim" --version)
[ "$shown" = "kvril-sim $version" ] || fail "installed kvril-sim --version says \"$shown\", kvril.pc says $version"
echo "installed kvril-sim run examples/device:"
(cd "$root" && LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$sim" run examples/device >"$work/run-installed.txt")
grep -qs "file=$libdir/libkvril.so " "$work"/ld.* || fail "installed kvril-sim did not load $libdir/libkvril.so"
(cd "$root" && "$build/bin/kvril-sim" run examples/device >"$work/run-build.txt")
diff "$work/run-build.txt" "$work/run-installed.txt" >&2 ||
  fail "installed kvril-sim run examples/device differs from the build's (<: build, >: installed)"
echo "$(wc -l <"$work/run-installed.txt") lines, as from the build tree, with $libdir/libkvril.so"
page=$(MANPATH="$prefix/share/man" man -w kvril-sim 2>/dev/null || true)
[ "$page" = "$prefix/share/man/man1/kvril-sim.1" ] || fail "man does not find kvril-sim in $prefix/share/man (found: '$page')"
completion="$prefix/share/bash-completion/completions/kvril-sim"
bash -c "source '$completion' && complete -p kvril-sim" >/dev/null 2>&1 ||
  fail "$completion does not register a completion for kvril-sim"
echo "manual page $page and bash completion installed"
echo "installed kvril $version: found and used with CMake and pkg-config"
