// Antenna control monitor: device-tree cells, the antenna-control support
// flag, and waiting for a device node to announce a new value.
#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "KvrAntCtrl.h"
#include "base/AllocationGuard.h"
#include "base/DevicePath.h"
#include "base/KvrLog.h"
#include "base/RegularFile.h"

namespace {

// Device-tree cells are 32-bit big-endian.
constexpr unsigned int kCellSize = 4;
constexpr const char* kAntSupportNode = "/proc/device-tree/fingerprint/fingerprint,lock_ant_support";
// After the status '1' the wait is bounded; after any other it is not.
constexpr char kAntStatusLocked = '1';
constexpr int kLockedWaitMs = 3000;
constexpr int kWaitForever = -1;

static_assert(sizeof(size_t) > sizeof(unsigned int), "readLen + 1 must not wrap");

uint32_t BigEndianCell(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

}  // namespace

// A cell that lies beyond the readLen bytes asked for is not taken: value is
// left untouched and the request is logged.
void ReadDtsNode(const char* nodePath, unsigned int readLen, unsigned int cellIndex, unsigned int* value) noexcept {
  auto* buf = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(readLen) + 1, 1));
  if (buf == nullptr) {
    KVR_LOGE("%s: buf malloc failed", "ReadDtsNode");
    return;
  }
  FILE* fp = kvril::OpenRegularFile("ReadDtsNode", nodePath);
  if (fp == nullptr) {
    KVR_LOGE("%s: %s open failed", "ReadDtsNode", nodePath);
    std::free(buf);
    return;
  }
  (void)std::fread(buf, 1, readLen, fp);  // bytes the file does not supply stay 0
  if (std::ferror(fp) != 0) {
    // A read that failed, or would have waited, supplied no cell.
    kvril::LogReadFailed("ReadDtsNode", nodePath);
  } else if (cellIndex != 0) {
    uint64_t cellEnd = static_cast<uint64_t>(cellIndex) * kCellSize;
    if (cellEnd > readLen) {
      KVR_LOGE("%s: cell %u lies beyond the %u bytes read from %s", "ReadDtsNode", cellIndex, readLen, nodePath);
    } else {
      *value = BigEndianCell(buf + (cellEnd - kCellSize));
    }
  }
  std::free(buf);
  std::fclose(fp);
}

bool IfAntControlSupported() noexcept {
  return kvril::GuardAllocation("IfAntControlSupported", false, [] {
    unsigned int value = 0;
    ReadDtsNode(kvril::DevicePath(kAntSupportNode).c_str(), kCellSize, 1, &value);
    return value == 1;
  });
}

int DoWaitForDeviceNodeChanged(int fd, char preAntStatus) noexcept {
  int timeout = preAntStatus == kAntStatusLocked ? kLockedWaitMs : kWaitForever;
  // The events with which a kernel attribute file announces a new value.
  struct pollfd entry = {fd, POLLPRI | POLLERR, 0};
  int rc = poll(&entry, 1, timeout);
  KVR_LOGI("%s: pre ant status= %c, timeout = %d, cur poll status = %d", "DoWaitForDeviceNodeChanged", preAntStatus,
           timeout, rc);
  return rc;
}
