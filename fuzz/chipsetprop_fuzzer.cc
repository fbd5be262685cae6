// Feeds arbitrary bytes as the downloaded chipset parameter file, then looks
// parameters up through all three lookups, with buffers of several sizes.
#include <cutils/properties.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "KvrChipsetParam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setenv("KVRIL_CUST_ROOT", kvfuzz::Root().c_str(), 1);
    kvfuzz::MakeDirs("cellular_cloud/quarry");
    property_set("ro.build.version.prism", "13.0.0");
    property_set("ro.product.model", "KV-N20");
    property_set("msc.sys.vendor", "cmcc");
    property_set("msc.sys.country", "cn");
    return true;
  }();
  (void)ready;
  kvfuzz::WriteFile("cellular_cloud/quarry/chipset_prop.xml", data, size);
  KvrCloudPropXmlDecode();
  for (const char* name : {"p", "modem_param_0", "a", ""}) {
    for (int len : {1, 4, 92}) {
      std::unique_ptr<char[]> value(new char[len]);
      KvrGetParamConfig(name, value.get(), len, "d");
    }
    int number = 0;
    KvrGetParamConfigInt(name, &number, -1);
    bool flag = false;
    KvrGetParamConfigBool(name, &flag, true);
  }
  return 0;
}
