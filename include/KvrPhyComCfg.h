// Physical device states: the command file "phycomcfg.bin" (tag-length-value,
// integers 16-bit little-endian) that maps device states to modem commands,
// its ignore list, the device-state bitmap and the antenna-lock commands.
//
// Ownership: the command table and the globals below are process-wide and
// owned by the library.
// Thread safety: none. The daemon serialises all calls of this header.
#ifndef KVRIL_PHYCOMCFG_H
#define KVRIL_PHYCOMCFG_H

#include <cstdint>
#include <string>
#include <vector>

#include "KvrExport.h"

// Version byte of the last command file read (0xF1 name keys, 0xF2 bitmap keys).
KVR_EXPORT extern uint8_t g_phyComCfgVersion;
// First line of the ignore file: device names, each followed by ",".
KVR_EXPORT extern std::string g_ignorePhyComCfg;
// Bit n set while the device of table slot n is "in" or "OPEN".
KVR_EXPORT extern uint16_t g_devStateBitMapRecord;

// Loads the ignore file and the command file of this product, unless the
// command table already holds entries.
KVR_EXPORT void KvrInitPhycomcfgTable() noexcept;
// Reads a command file into the table; 0 on success, -1 on failure.
KVR_EXPORT int GetFileData(const char* filePath) noexcept;
// Reads the first line of an ignore file into g_ignorePhyComCfg.
KVR_EXPORT int GetIgnorePhyCfgFileData(const char* filePath) noexcept;

// Applies one event to the bitmap; true when the bitmap changed.
KVR_EXPORT bool KvRilUpdateDeviceBitMap(std::string device, std::string state) noexcept;
// The command key of an event, or the empty string when there is none.
KVR_EXPORT std::string KvrGetDeviceCmdKey(std::string device, std::string state) noexcept;
// Puts the commands stored under cmdKey in front of cmds.
KVR_EXPORT void KvrGetAntLockCmds(std::string& cmdKey, std::vector<std::string>& cmds) noexcept;

#endif  // KVRIL_PHYCOMCFG_H
