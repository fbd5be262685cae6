/*
 * Gives the path to open for a fixed device path; host builds may prepend a root, so "/tmp/d" and
 * "/odm/x" give "/tmp/d/odm/x".
 */
#include "base/DevicePath.h"

#include <cstdlib>

namespace kvril {

#ifdef KVRIL_HOST_DEVICE_ROOT
std::string DevicePath(const char* path) {
  const char* root = std::getenv("KVRIL_DEVICE_ROOT");
  if (root == nullptr || root[0] == '\0') return path;
  return std::string(root) + path;
}
#else
std::string DevicePath(const char* path) { return path; }
#endif

}  // namespace kvril
