#!/usr/bin/env bash
# Installs the Debian packages a build needs, when they are missing.
#   deps.sh            the host build and its tests (with the ABI and Android.bp checks)
#   deps.sh adb        adds Debian's adb, whose libcutils.so lands in the android
#                      directory as on an engineer's host; the build must not use it
#   deps.sh bench      adds Google Benchmark
#   deps.sh fuzz       adds clang with libFuzzer
#   deps.sh arm64      adds the AArch64 cross toolchain, qemu and arm64 libraries
#   deps.sh libcxx-arm64 DIR
#                      adds clang and lld, and unpacks Debian's AArch64 libc++ (the
#                      device's C++ library) into DIR rather than installing it:
#                      its runtime cannot be installed beside the host's, as both
#                      own /usr/lib/llvm-14/lib/libc++.so.1.0 (use with arm64)
set -euo pipefail

unpack=()
packages=(cmake make g++ pkg-config libgtest-dev libtinyxml2-dev android-liblog-dev abigail-tools blueprint-tools libxml2-utils man-db groff-base)
case "${1:-}" in
  "") ;;
  adb) packages+=(adb) ;;
  bench) packages+=(libbenchmark-dev time) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  arm64) packages+=(g++-aarch64-linux-gnu qemu-user libtinyxml2-dev:arm64 android-liblog-dev:arm64
                    android-liblog:arm64 libgtest-dev:arm64) ;;
  libcxx-arm64) [ $# -eq 2 ] || { echo "usage: $0 libcxx-arm64 DIR" >&2; exit 2; }
                packages+=(clang lld) dest="$2"
                unpack=(libc++-14-dev:arm64 libc++1-14:arm64 libc++abi-14-dev:arm64 libc++abi1-14:arm64
                        libunwind-14-dev:arm64 libunwind-14:arm64) ;;
  *) echo "usage: $0 [adb|bench|fuzz|arm64|libcxx-arm64 DIR]" >&2; exit 2 ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [[ ${1:-} == *arm64 ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
  $sudo apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if [ ${#unpack[@]} -gt 0 ] && [ ! -e "$dest/usr/lib/llvm-14/lib/libc++.so.1.0" ]; then
  echo "unpacking into $dest: ${unpack[*]}"
  mkdir -p "$dest/debs"
  (cd "$dest/debs" && apt-get download -qq -o APT::Sandbox::User=root "${unpack[@]}")
  for deb in "$dest"/debs/*.deb; do dpkg-deb -x "$deb" "$dest"; done
fi
