// The text form of phycomcfg.bin as kvril-sim reads it, then built: a file
// it builds decodes to the records it was built from, and prints again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "PhyComCfgFile.h"
#include "SimFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::ReadAsFile("phycomcfg.txt", data, size, [](const std::string& path) {
    std::vector<std::string> warnings;
    kvsim::PhyComCfg config = kvsim::ReadPhyText(path, &warnings);
    kvsim::PhyComCfg decoded = kvsim::DecodePhy(kvsim::EncodePhy(config, path), "built");
    if (decoded.version != config.version || decoded.records.size() != config.records.size()) std::abort();
    for (size_t i = 0; i < config.records.size(); ++i) {
      if (decoded.records[i].Key() != config.records[i].Key() ||
          decoded.records[i].commands != config.records[i].commands) {
        std::abort();
      }
    }
    (void)kvsim::PhyText(decoded);
  });
  return 0;
}
