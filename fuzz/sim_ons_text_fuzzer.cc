// The text source of ons.bin as kvril-sim reads it, then built: a file it
// builds decodes to the records it was built from.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "OnsFile.h"
#include "SimFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::ReadAsFile("ons.csv", data, size, [](const std::string& path) {
    std::vector<std::string> warnings;
    std::vector<kvsim::OnsRecord> records = kvsim::ReadOnsCsv(path, &warnings);
    std::vector<kvsim::OnsRecord> decoded = kvsim::DecodeOns(kvsim::EncodeOns(records, path), "built");
    if (decoded.size() != records.size()) std::abort();
    for (size_t i = 0; i < records.size(); ++i) {
      if (decoded[i].mcc != records[i].mcc || decoded[i].mnc != records[i].mnc ||
          decoded[i].shortName != records[i].shortName || decoded[i].longName != records[i].longName) {
        std::abort();
      }
    }
    (void)kvsim::OnsCsv(decoded);
  });
  return 0;
}
