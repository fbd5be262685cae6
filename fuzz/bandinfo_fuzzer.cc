// Feeds arbitrary bytes as the downloaded band file, then looks up channel
// numbers at the edges of the unsigned range.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "KvrFeatureConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setenv("KVRIL_CUST_ROOT", kvfuzz::Root().c_str(), 1);
    kvfuzz::MakeDirs("cellular_cloud/quarry");
    return true;
  }();
  (void)ready;
  kvfuzz::WriteFile("cellular_cloud/quarry/BandInfo.xml", data, size);
  KvrDecodeBandInfoXml();
  std::vector<int> bands;
  for (uint32_t arfcn : {0u, 300u, 500000u, 2147483647u, 2147483648u, 4294967295u}) {
    KvrGetBandInfoByArfcn(arfcn, bands);
  }
  return 0;
}
