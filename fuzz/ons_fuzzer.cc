// Operator-name lookup over a fuzzed database file in a configuration
// directory. Input: byte 0 gives the query length (low 3 bits) and switches
// the GCF variant on (bit 7); bytes 1-7 are the query; the rest is the file.
#include <cutils/properties.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "KvrOperatorName.h"

namespace {

constexpr size_t kQueryBytes = 7;
constexpr size_t kInputHead = 1 + kQueryBytes;

void SetUpOnce() {
  static const bool done = [] {
    kvfuzz::MakeDirs("cfg/ons");
    setenv("KVRIL_CFG_DIRS", (kvfuzz::Root() + "/cfg").c_str(), 1);
    setenv("KVRIL_DEVICE_ROOT", kvfuzz::Root().c_str(), 1);  // no system database
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  if (size < kInputHead) return 0;
  char query[kQueryBytes + 1] = {};
  std::memcpy(query, data + 1, data[0] & 0x07);
  bool gcf = (data[0] & 0x80) != 0;
  property_set("ro.odm.enable.gcf_ons", gcf ? "true" : "false");
  kvfuzz::WriteFile(gcf ? "cfg/ons/ons-gcf.bin" : "cfg/ons/ons.bin", data + kInputHead, size - kInputHead);

  char longOns[512];
  char shortOns[512];
  KvrLookupUECustomizedOns(query, longOns, shortOns);
  if (strnlen(longOns, sizeof(longOns)) > 127 || strnlen(shortOns, sizeof(shortOns)) > 127) __builtin_trap();
  return 0;
}
