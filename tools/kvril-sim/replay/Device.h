// An example device: one directory that describes a phone to the library.
//
//   properties            system properties, "name=value" lines
//   cloud/                the downloaded configuration tree (KVRIL_CUST_ROOT)
//   cfg/N/                the configuration directory of list slot N
//                         (KVRIL_CFG_DIRS), N from 0 to 31
//   root/                 the device root (KVRIL_DEVICE_ROOT): odm/...,
//                         proc/device-tree/..., system/...
//   scenario/signal.csv   the signal trace (see Trace.h)
//   scenario/events.txt   the daemon's other calls (see Events.h), optional
//
// Binary files are kept as text under cfg/ and root/ and built into the
// work directory, which the host variables then point at:
//   NAME.csv    ->  NAME.bin  operator-name database (as "ons build")
//   NAME.txt    ->  NAME.bin  physical command file (as "phycomcfg build")
//   NAME.cells  ->  NAME      device-tree property: numbers, each written
//                             as a 32-bit big-endian cell
// Every other file is copied as it is.
#ifndef KVRIL_TOOLS_SIM_DEVICE_H
#define KVRIL_TOOLS_SIM_DEVICE_H

#include <string>

#include "ByteOrder.h"
#include "Session.h"
#include "WorkDir.h"

namespace kvsim {

struct Device {
  HostSetup host;
  std::string trace;        // the signal trace
  std::string events;       // the events file, empty when there is none
  std::string chipsetFile;  // the chipset parameter file, empty when there is none
};

// Builds the device of `dir` into `work`; throws, naming the file, on any
// source that does not build.
Device LayOutDevice(const std::string& dir, const WorkDir& work);
// The bytes of a device-tree property from its text of numbers.
Bytes EncodeCells(const std::string& path);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_DEVICE_H
