// NITZ operator-name flags: one persistent property per SIM slot, left alone
// while a network scan runs.
#include <cutils/properties.h>

#include "KvrOperatorName.h"
#include "base/KvrLog.h"

namespace {

constexpr int kNetworkScan = 1;
constexpr const char* kNitzNameProp[] = {"persist.radio.nitz_kv_name", "persist.radio.nitz_kv_name1"};

}  // namespace

void KvrUpdateNitzProp(bool nitzNameFlag, int isNetworkScan, int slotId) noexcept {
  if (isNetworkScan == kNetworkScan) {
    KVR_LOGE("is network scan, directly return.");
    return;
  }
  if (slotId != 0 && slotId != 1) {
    KVR_LOGE("Invalid slotId");
    return;
  }
  if (property_set(kNitzNameProp[slotId], nitzNameFlag ? "true" : "") < 0) {
    KVR_LOGE("Failed to set the property of nitz name.");
  }
}
