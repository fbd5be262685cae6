// Device-state events: the bitmap of devices that are in or open, the command
// key of an event, and the antenna-lock commands stored under a key.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KvrPhyComCfg.h"
#include "frame/KvrLog.h"
#include "phycomcfg/PhyComCfgTable.h"

uint16_t g_devStateBitMapRecord = 0;

namespace {

// Command file versions: keys are the bitmap's decimal text, or the device
// name followed by the state word.
constexpr uint8_t kVersionNameKeys = 0xF1;
constexpr uint8_t kVersionBitmapKeys = 0xF2;

struct DevState {
  std::string devName;
  uint16_t bitMask;
  uint16_t clearMask;
};

// Slot n owns bit n of the bitmap; slots 10 to 15 are unused. Made at load
// and never destroyed, so that a daemon thread still inside the library while
// another thread calls exit() finds it intact.
using DevStateTable = std::array<DevState, 16>;
const DevStateTable& g_devStateTable = *new const DevStateTable{{
    {"TestSIM", 0x0001, 0xFFFE},
    {"ANA", 0x0002, 0xFFFD},
    {"headset", 0x0004, 0xFFFB},
    {"POWER", 0x0008, 0xFFF7},
    {"HALL", 0x0010, 0xFFEF},
    {"DP", 0x0020, 0xFFDF},
    {"USB3", 0x0040, 0xFFBF},
    {"SD", 0x0080, 0xFF7F},
    {"IndepBt", 0x0100, 0xFEFF},
    {"FingerPrint", 0x0200, 0xFDFF},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
}};

}  // namespace

bool KvRilUpdateDeviceBitMap(std::string device, std::string state) noexcept {
  if (g_ignorePhyComCfg.find(device + ",") != std::string::npos) return false;
  uint16_t before = g_devStateBitMapRecord;
  for (const DevState& slot : g_devStateTable) {
    if (slot.devName != device) continue;
    if (state == "in" || state == "OPEN") {
      g_devStateBitMapRecord = static_cast<uint16_t>(g_devStateBitMapRecord | slot.bitMask);
    } else if (state == "out" || state == "FOLDED") {
      g_devStateBitMapRecord = static_cast<uint16_t>(g_devStateBitMapRecord & slot.clearMask);
    }
    return g_devStateBitMapRecord != before;
  }
  return false;
}

std::string KvrGetDeviceCmdKey(std::string device, std::string state) noexcept {
  std::string cmdKey;
  if (g_phyComCfgVersion == kVersionBitmapKeys) {
    if (KvRilUpdateDeviceBitMap(std::move(device), std::move(state))) cmdKey = std::to_string(g_devStateBitMapRecord);
  } else if (g_phyComCfgVersion == kVersionNameKeys) {
    cmdKey = device + state;
  }
  KVR_LOGD("phyComCfg version is %d, cmdKey = %s", g_phyComCfgVersion, cmdKey.c_str());
  return cmdKey;
}

void KvrGetAntLockCmds(std::string& cmdKey, std::vector<std::string>& cmds) noexcept {
  if (cmdKey.empty()) return;
  const kvril::PhyComCfgTable& table = kvril::CommandTable();
  if (table.empty()) {
    KVR_LOGD("phycomcfg is not existed.");
    return;
  }
  auto it = table.find(cmdKey);
  if (it != table.end()) cmds.insert(cmds.begin(), it->second.begin(), it->second.end());
  KVR_LOGD("GetAntLockCmds, cmds num = %d", static_cast<int>(cmds.size()));
}
