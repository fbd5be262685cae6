// The command table that the physical command file fills and the device-state
// lookups read. Not exported.
//
// Ownership: the table is process-wide and owned by the library; it lives
// from load to unload and is never emptied by the library itself.
// Thread safety: none; callers serialise every use.
#ifndef KVRIL_SRC_PHYCOMCFG_PHYCOMCFGTABLE_H
#define KVRIL_SRC_PHYCOMCFG_PHYCOMCFGTABLE_H

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvril {

// Command key (bitmap decimal text, or device name plus state) to the
// commands of that key, in file order. Keys are ordered byte-wise; std::less<>
// lets a key be looked up as a string_view, without a copy.
using PhyComCfgTable = std::map<std::string, std::vector<std::string>, std::less<>>;

PhyComCfgTable& CommandTable();

}  // namespace kvril

#endif  // KVRIL_SRC_PHYCOMCFG_PHYCOMCFGTABLE_H
