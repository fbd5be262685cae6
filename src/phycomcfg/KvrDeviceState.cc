// Device-state events: the bitmap of devices that are in or open, the command
// key of an event, and the antenna-lock commands stored under a key.
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "KvrPhyComCfg.h"
#include "base/AllocationGuard.h"
#include "base/KvrLog.h"
#include "formats/PhyComCfgFormat.h"
#include "phycomcfg/PhyComCfgTable.h"

uint16_t g_devStateBitMapRecord = 0;

namespace {

using kvril::phyformat::kDeviceNames;
using kvril::phyformat::kStateWords;
using kvril::phyformat::kVersionBitmapKeys;
using kvril::phyformat::kVersionNameKeys;

struct DevState {
  std::string devName;
  uint16_t bitMask;
  uint16_t clearMask;
};

// Slot n owns bit n of the bitmap; slots 10 to 15 are unused.
const std::array<DevState, 16> g_devStateTable = {{
    {kDeviceNames[0], 0x0001, 0xFFFE},
    {kDeviceNames[1], 0x0002, 0xFFFD},
    {kDeviceNames[2], 0x0004, 0xFFFB},
    {kDeviceNames[3], 0x0008, 0xFFF7},
    {kDeviceNames[4], 0x0010, 0xFFEF},
    {kDeviceNames[5], 0x0020, 0xFFDF},
    {kDeviceNames[6], 0x0040, 0xFFBF},
    {kDeviceNames[7], 0x0080, 0xFF7F},
    {kDeviceNames[8], 0x0100, 0xFEFF},
    {kDeviceNames[9], 0x0200, 0xFDFF},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
}};

}  // namespace

bool KvRilUpdateDeviceBitMap(std::string device, std::string state) noexcept {
  // Composing the ignore entry is the only allocation, before any change.
  bool ignored = kvril::GuardAllocation("KvRilUpdateDeviceBitMap", true,
                                        [&] { return g_ignorePhyComCfg.find(device + ",") != std::string::npos; });
  if (ignored) return false;
  uint16_t before = g_devStateBitMapRecord;
  for (const DevState& slot : g_devStateTable) {
    if (slot.devName != device) continue;
    if (state == kStateWords[0] || state == kStateWords[1]) {
      g_devStateBitMapRecord = static_cast<uint16_t>(g_devStateBitMapRecord | slot.bitMask);
    } else if (state == kStateWords[2] || state == kStateWords[3]) {
      g_devStateBitMapRecord = static_cast<uint16_t>(g_devStateBitMapRecord & slot.clearMask);
    }
    return g_devStateBitMapRecord != before;
  }
  return false;
}

// A bitmap key (at most five digits) fits the string's own buffer, so only a
// name key can run out of memory, before anything changed: then no key.
std::string KvrGetDeviceCmdKey(std::string device, std::string state) noexcept {
  return kvril::GuardAllocation("KvrGetDeviceCmdKey", std::string(), [&] {
    std::string cmdKey;
    if (g_phyComCfgVersion == kVersionBitmapKeys) {
      if (KvRilUpdateDeviceBitMap(std::move(device), std::move(state))) {
        cmdKey = std::to_string(g_devStateBitMapRecord);
      }
    } else if (g_phyComCfgVersion == kVersionNameKeys) {
      cmdKey = device + state;
    }
    KVR_LOGD("phyComCfg version is %d, cmdKey = %s", g_phyComCfgVersion, cmdKey.c_str());
    return cmdKey;
  });
}

void KvrGetAntLockCmds(std::string& cmdKey, std::vector<std::string>& cmds) noexcept {
  if (cmdKey.empty()) return;
  const kvril::PhyComCfgTable& table = kvril::CommandTable();
  if (table.empty()) {
    KVR_LOGD("phycomcfg is not existed.");
    return;
  }
  auto it = table.find(cmdKey);
  if (it != table.end()) {
    // Built aside and swapped in: running out of memory leaves cmds as it was.
    kvril::GuardAllocation("KvrGetAntLockCmds", [&] {
      std::vector<std::string> joined;
      joined.reserve(it->second.size() + cmds.size());
      joined.insert(joined.end(), it->second.begin(), it->second.end());
      joined.insert(joined.end(), std::make_move_iterator(cmds.begin()), std::make_move_iterator(cmds.end()));
      cmds.swap(joined);
    });
  }
  KVR_LOGD("GetAntLockCmds, cmds num = %d", static_cast<int>(cmds.size()));
}
