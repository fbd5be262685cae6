// Fixed device paths that the library composes itself ("/odm/...",
// "/proc/device-tree/...", "/system/ons.bin").
//
// Host builds open them under the directory named by KVRIL_DEVICE_ROOT when
// that is set (a plain prefix, read at each use), so that tests and the
// example device can supply those files. Device builds use them unchanged.
// Paths that the daemon passes in never go through here.
#ifndef KVRIL_SRC_BASE_DEVICEPATH_H
#define KVRIL_SRC_BASE_DEVICEPATH_H

#include <string>

namespace kvril {

// The path to open for the device path `path`.
std::string DevicePath(const char* path);

}  // namespace kvril

#endif  // KVRIL_SRC_BASE_DEVICEPATH_H
