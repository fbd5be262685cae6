#!/usr/bin/env bash
# Checks a build made with -DKVRIL_DEVICE_PATHS=ON (the device variant): no
# host indirection is compiled into its libkvril.so. It imports no
# environment look-up, holds no "KVRIL_DEVICE_ROOT", holds the fixed device
# paths as written, and needs the device's libraries by their device names.
#   device-check.sh BUILD_DIR     exit 1 on any finding
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
lib="$1/lib/libkvril.so"
[ -f "$lib" ] || { echo "$lib: not built" >&2; exit 1; }
status=0

imports=$(readelf --dyn-syms -W "$lib" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
for name in getenv secure_getenv; do
  if grep -qx "$name" <<<"$imports"; then
    echo "$lib: imports $name: the host's environment look-up is compiled in" >&2
    status=1
  fi
done
if grep -qaF "KVRIL_DEVICE_ROOT" "$lib"; then
  echo "$lib: holds \"KVRIL_DEVICE_ROOT\": the host prefix is compiled in" >&2
  status=1
fi
for path in "/odm/etc/protocolconfig/" "/proc/device-tree/fingerprint/fingerprint,lock_ant_support" \
            "/system/ons.bin"; do
  if ! grep -qaF "$path" "$lib"; then
    echo "$lib: fixed device path \"$path\" not found" >&2
    status=1
  fi
done
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for name in libcutils.so libvestacust.so libboundscheck.so; do
  if ! grep -qx "$name" <<<"$needed"; then
    echo "$lib: does not need $name by that name" >&2
    status=1
  fi
done
[ $status -ne 0 ] || echo "$lib: device paths as written, no host indirection"
exit $status
