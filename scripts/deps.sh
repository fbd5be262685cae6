#!/usr/bin/env bash
# Installs the Debian packages a build needs, when they are missing.
#   deps.sh            the host build and its tests (with the ABI and Android.bp checks)
#   deps.sh adb        adds Debian's adb, whose libcutils.so lands in the android
#                      directory as on an engineer's host; the build must not use it
#   deps.sh bench      adds Google Benchmark
#   deps.sh fuzz       adds clang with libFuzzer
#   deps.sh arm64      adds the AArch64 cross toolchain, qemu and arm64 libraries
set -euo pipefail

packages=(cmake make g++ pkg-config libgtest-dev libtinyxml2-dev android-liblog-dev abigail-tools blueprint-tools libxml2-utils man-db groff-base)
case "${1:-}" in
  "") ;;
  adb) packages+=(adb) ;;
  bench) packages+=(libbenchmark-dev) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  arm64) packages+=(g++-aarch64-linux-gnu qemu-user libtinyxml2-dev:arm64 android-liblog-dev:arm64
                    android-liblog:arm64 libgtest-dev:arm64) ;;
  *) echo "usage: $0 [adb|bench|fuzz|arm64]" >&2; exit 2 ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [ "${1:-}" = arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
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
