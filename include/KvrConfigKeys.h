// Names of the radio feature settings: keys of the feature configuration
// store and attribute names of the feature configuration file. Compared as
// exact, case-sensitive byte strings.
#ifndef KVRIL_CONFIGKEYS_H
#define KVRIL_CONFIGKEYS_H

#include "KvrExport.h"

namespace kvril {

// Inline constexpr gives all including sources one shared definition. The text is the contract: if
// it differs from the file's attribute name, the int accessors find no key and leave the caller's
// value as it was.
inline constexpr char kKeyCallSelfcureSwitch[] = "switch";
inline constexpr char kKeyFusionCallSwitch[] = "fusioncall_switch";
inline constexpr char kKeyCallSelfcureTimer[] = "timer";
inline constexpr char kKeyCause[] = "cause";
inline constexpr char kKeyPlmn[] = "plmn";
inline constexpr char kKeySignalSmoothSwitch[] = "signalSmoothSwitch";
inline constexpr char kKeySlowSmoothCycle[] = "slowSmoothCycle";
inline constexpr char kKeyFastSmoothCycle[] = "fastSmoothCycle";
// Each smoothing cache keeps its own copy of the window length, so a newly decoded value takes
// effect only once OnSignalSmoothConfigLoaded has refreshed the caches.
inline constexpr char kKeySmoothQueueSize[] = "smoothQueueSize";
inline constexpr char kKeyQuickAscendCriteria[] = "quickAscendCriteria";
inline constexpr char kKeyQuickDescendCriteria[] = "quickDescendCriteria";
inline constexpr char kKeyQuickDescendMaxNum[] = "quickDescendMaxNum";
// The capital G matters: "goodSignalThresh" would be a different key and would not match.
inline constexpr char kKeyGoodSignalThresh[] = "GoodSignalThresh";
inline constexpr char kKeyPoorSignalThresh[] = "PoorSignalThresh";
inline constexpr char kKeyDescendReportCriteria[] = "descendReportCriteria";
inline constexpr char kKeyAscendReportCriteria[] = "ascendReportCriteria";
inline constexpr char kKeySmsRetrySwitch[] = "smsRetrySwitch";
inline constexpr char kKeyCode[] = "code";
// Starts with a capital F, unlike the "force" key below; keep both spellings as they are.
inline constexpr char kKeyFacNotSuppAsNoNwFeatureSwitch[] = "FacNotSuppAsNoNwFeatureSwitch";
inline constexpr char kKeyForceUssdOnePopFeatureSwitch[] = "forceUssdOnePopFeatureSwitch";

}  // namespace kvril

#endif  // KVRIL_CONFIGKEYS_H
