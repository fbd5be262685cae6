#!/usr/bin/env bash
# Compares the ABI of built libkvril.so libraries with the reviewed baselines
# abi/libkvril.<arch>.abi (libabigail XML), or rewrites those baselines on
# purpose after a reviewed change of the interface.
#
#   abi.sh check  [BUILD_DIR...]   compares the built library; fails (exit 1) on
#                                  any difference, which abidiff prints
#   abi.sh update [BUILD_DIR...]   builds the library and rewrites the baseline
#                                  of its architecture
#
# BUILD_DIR defaults to "build build-arm64"; each must be a RelWithDebInfo
# build (the baselines are made from one). The architecture is read from the
# library itself, so a build is never compared with another one's baseline.
#
# The description holds the exported functions and data with every type they
# reach, and also the records of the public headers that no exported
# declaration reaches (the customisation library's CfgDirList, the ons.bin
# record OnsBinEntryType): a record the daemon or a file shares changes the
# ABI even when no signature names it. Types defined outside include/ are kept
# as declarations only, so internal changes do not show. Build paths are left
# out, so the baseline does not depend on where the tree is checked out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  echo "usage: $0 check|update [BUILD_DIR...]" >&2
  exit 2
}

# Prints the architecture name of ELF file $1 used in the baseline's name.
elf_arch() {
  case "$(readelf -h "$1" | sed -n 's/^ *Machine: *//p')" in
    AArch64) echo aarch64 ;;
    *X86-64) echo x86_64 ;;
    *) echo "$1: unsupported architecture" >&2; return 1 ;;
  esac
}

# Writes the ABI description of library $1 to file $2.
dump() {
  abidw --load-all-types --headers-dir "$root/include" --drop-private-types \
    --no-corpus-path --no-comp-dir-path --short-locs --type-id-style hash \
    --out-file "$2" "$1"
}

[ $# -ge 1 ] || usage
command="$1"
shift
[ "$command" = check ] || [ "$command" = update ] || usage
[ $# -gt 0 ] || set -- "$root/build" "$root/build-arm64"
for tool in abidw abidiff readelf; do
  command -v $tool >/dev/null || { echo "$0: $tool not found; scripts/deps.sh installs it" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The public records no exported declaration reaches are compared apart:
# with every type that is not defined in include/ left out, so that internal
# types and the standard library's own helpers do not show.
headers=$(cd "$root/include" && ls -- *.h | paste -sd, - | sed 's/,/, /g')
printf '[suppress_type]\n  source_location_not_in = %s\n[suppress_type]\n  name_regexp = ^(std|__gnu_cxx)::\n' \
  "$headers" >"$tmp/public-records.supp"

# Prints the differences of ABI description $2 from baseline $1; fails on any.
# The second comparison repeats the exported interface's changes, so only its
# part on unreachable records is shown, unless it alone found a difference.
compare() {
  local exported_rc=0 records_rc=0 exported records section
  exported=$(abidiff --harmless --no-show-relative-offset-changes "$1" "$2" 2>&1) || exported_rc=1
  records=$(abidiff --harmless --no-show-relative-offset-changes --non-reachable-types \
              --suppressions "$tmp/public-records.supp" "$1" "$2" 2>&1) || records_rc=1
  [ $exported_rc -ne 0 ] || [ $records_rc -ne 0 ] || return 0
  section=$(sed -n '/unreachable from any public interface:$/,$p' <<<"$records")
  [ $exported_rc -eq 0 ] || printf '%s\n' "$exported"
  if [ -n "$section" ]; then
    printf '%s\n' "$section"
  elif [ $exported_rc -eq 0 ]; then
    printf '%s\n' "$records"
  fi
  return 1
}

status=0
for dir in "$@"; do
  lib="$dir/lib/libkvril.so"
  [ "$command" = check ] || cmake --build "$dir" --target kvril >/dev/null
  if [ ! -f "$lib" ]; then
    echo "$lib: not built" >&2
    status=1
    continue
  fi
  arch=$(elf_arch "$lib")
  baseline="abi/libkvril.$arch.abi"
  dump "$lib" "$tmp/$arch.abi"
  if [ "$command" = update ]; then
    cp "$tmp/$arch.abi" "$root/$baseline"
    echo "$baseline: written from $lib"
  elif [ ! -f "$root/$baseline" ]; then
    echo "$baseline: missing; make it with: bash scripts/abi.sh update $dir" >&2
    status=1
  elif report=$(compare "$root/$baseline" "$tmp/$arch.abi"); then
    echo "$lib: ABI as in $baseline"
  else
    echo "$lib: ABI differs from $baseline:" >&2
    echo "$report" >&2
    echo "After a reviewed change of the interface: bash scripts/abi.sh update $dir" >&2
    status=1
  fi
done
exit $status
