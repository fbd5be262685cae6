// Where the three cloud XML files lie in the downloaded tree, relative to its
// root. The decoders ask the customisation library for them (under the
// configuration type kCloudCfgType of KvrCloudFile.h); kvril-sim lays files
// in at the same places. Not exported.
#ifndef KVRIL_SRC_FORMATS_KVRCLOUDPATHS_H
#define KVRIL_SRC_FORMATS_KVRCLOUDPATHS_H

namespace kvril {

inline constexpr char kFeatureConfigPath[] = "cellular_cloud/brook/ril_feature_config.xml";
inline constexpr char kBandInfoPath[] = "cellular_cloud/quarry/BandInfo.xml";
inline constexpr char kChipsetPropPath[] = "cellular_cloud/quarry/chipset_prop.xml";

}  // namespace kvril

#endif  // KVRIL_SRC_FORMATS_KVRCLOUDPATHS_H
