// Element and attribute names of the three cloud XML files, the only place
// they are written: the decoders read these names, and kvril-sim's checker
// takes its knowledge of the files from the tables below. Not exported.
//
// Names are compared exactly, case-sensitively. Every name a decoder reads
// is in its file's table; a name added to a decoder goes into the table too.
#ifndef KVRIL_SRC_FORMATS_KVRCLOUDXMLNAMES_H
#define KVRIL_SRC_FORMATS_KVRCLOUDXMLNAMES_H

#include "KvrConfigKeys.h"

namespace kvril::xmlnames {

// ril_feature_config.xml: sections under the root, their lists and items.
// Its attribute names are the configuration keys (KvrConfigKeys.h).
inline constexpr char kSectionConfig[] = "config";
inline constexpr char kSectionSignalSmooth[] = "signalSmooth";
inline constexpr char kSectionSmsRetry[] = "smsRetry";
inline constexpr char kSectionFusionCall[] = "fusioncall";
inline constexpr char kSectionFacNotSupp[] = "FacNotSuppAsNoNwFeature";
inline constexpr char kSectionForceUssd[] = "forceUssdOnePopFeature";
inline constexpr char kListFailcause[] = "failcause";
inline constexpr char kListPlmn[] = "plmnlist";
inline constexpr char kItem[] = "item";

// BandInfo.xml: root > bandInfoList > item rows.
inline constexpr char kBandInfoList[] = "bandInfoList";
inline constexpr char kAttrBand[] = "band";
inline constexpr char kAttrMinDownlink[] = "minDownlink";
inline constexpr char kAttrMaxDownlink[] = "maxDownlink";

// chipset_prop.xml: root > ParaList > param > prism > product > vendor.
// The three level names are also the keys of the device identity.
inline constexpr char kParaList[] = "ParaList";
inline constexpr char kParam[] = "param";
inline constexpr char kLevelPrism[] = "prism";
inline constexpr char kLevelProduct[] = "product";
inline constexpr char kLevelVendor[] = "vendor";
inline constexpr char kAttrGroup[] = "group";
inline constexpr char kGroupDefault[] = "default";

// The signal-smoothing keys the library acts on, in the store's order of
// insertion. An item of "signalSmooth" may name any key; only these matter.
inline constexpr const char* kSignalKeys[] = {
    kKeySignalSmoothSwitch,  kKeySlowSmoothCycle,       kKeyFastSmoothCycle,      kKeySmoothQueueSize,
    kKeyQuickAscendCriteria, kKeyQuickDescendCriteria,  kKeyQuickDescendMaxNum,   kKeyGoodSignalThresh,
    kKeyPoorSignalThresh,    kKeyDescendReportCriteria, kKeyAscendReportCriteria,
};

// The sections of ril_feature_config.xml, in the order they are decoded.
inline constexpr const char* kFeatureSections[] = {
    kSectionConfig, kSectionSignalSmooth, kSectionSmsRetry, kSectionFusionCall, kSectionFacNotSupp, kSectionForceUssd,
};

// The attributes of a band row, each of which the row needs.
inline constexpr const char* kBandAttributes[] = {kAttrBand, kAttrMinDownlink, kAttrMaxDownlink};

}  // namespace kvril::xmlnames

#endif  // KVRIL_SRC_FORMATS_KVRCLOUDXMLNAMES_H
