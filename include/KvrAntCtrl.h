// Antenna control monitor: device-tree reading, the antenna-control support
// flag, and waiting for a device node to signal a change.
//
// Device-tree cells are 32-bit big-endian, numbered from 1.
// Thread safety: no shared state; DoWaitForDeviceNodeChanged blocks.
#ifndef KVRIL_ANTCTRL_H
#define KVRIL_ANTCTRL_H

#include "KvrExport.h"

// Reads readLen bytes of nodePath and stores cell cellIndex in *value (host
// byte order); *value is untouched when no cell is taken.
KVR_EXPORT void ReadDtsNode(const char* nodePath, unsigned int readLen, unsigned int cellIndex,
                            unsigned int* value) noexcept;
// True when "fingerprint,lock_ant_support" of the device tree reads 1.
KVR_EXPORT bool IfAntControlSupported() noexcept;
// Waits for POLLPRI/POLLERR on fd: 3000 ms when preAntStatus is '1', else
// without limit. Returns poll's result.
KVR_EXPORT int DoWaitForDeviceNodeChanged(int fd, char preAntStatus) noexcept;

#endif  // KVRIL_ANTCTRL_H
