// Reads a fuzzed command file, then asks for keys and commands over what it
// stored. The same bytes are also read as an ignore file.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "KvrPhyComCfg.h"
#include "phycomcfg/PhyComCfgTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = kvfuzz::WriteFile("phycomcfg.bin", data, size);
  (void)GetIgnorePhyCfgFileData(path.c_str());
  (void)GetFileData(path.c_str());
  for (const char* device : {"HALL", "USB3", ""}) {
    for (const char* state : {"OPEN", "out"}) {
      std::string key = KvrGetDeviceCmdKey(device, state);
      std::vector<std::string> cmds = {"kept"};
      KvrGetAntLockCmds(key, cmds);
    }
  }
  // The file never empties the table and name keys are unbounded across
  // inputs: every input starts from an empty table so memory stays bounded.
  kvril::CommandTable().clear();
  return 0;
}
