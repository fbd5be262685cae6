// The band table: downlink channel-number ranges of LTE and NR bands, built
// in and replaced wholly from "cellular_cloud/quarry/BandInfo.xml".
#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "KvrFeatureConfig.h"
#include "base/AllocationGuard.h"
#include "formats/AtoiText.h"
#include "base/KvrCloudFile.h"
#include "formats/KvrCloudPaths.h"
#include "base/KvrCloudXml.h"
#include "formats/KvrCloudXmlNames.h"
#include "base/KvrLog.h"
#include "base/RegularFile.h"

namespace {

using kvril::kBandInfoPath;
using kvril::xmlnames::kAttrBand;
using kvril::xmlnames::kAttrMaxDownlink;
using kvril::xmlnames::kAttrMinDownlink;

// LTE EARFCN ranges first, then NR-ARFCN ranges. Made at load and never
// destroyed, so that a daemon thread still inside the library while another
// thread calls exit() finds it intact.
std::vector<BandInfo>& g_bandInfoList = *new std::vector<BandInfo>{
    {1, 0, 599},          {3, 1200, 1949},      {5, 2400, 2649},      {8, 3450, 3799},
    {34, 36200, 36349},   {38, 37750, 38249},   {39, 38250, 38649},   {40, 38650, 39649},
    {41, 39650, 41589},   {1, 422000, 434000},  {5, 173800, 178800},  {8, 185000, 192000},
    {28, 151600, 160600}, {41, 499200, 537999}, {78, 620000, 653333}, {79, 693334, 733333},
};

// The three values of a row; null where the item lacks the attribute.
struct RowTexts {
  const char* band = nullptr;
  const char* minDownlink = nullptr;
  const char* maxDownlink = nullptr;
};

// One pass over the item's attributes (names are unique within an element):
// on a file of 10,000 rows the decode takes 5 % less than with three
// look-ups by name.
RowTexts FindRowTexts(const tinyxml2::XMLElement& item) {
  RowTexts row;
  for (const tinyxml2::XMLAttribute* attr = item.FirstAttribute(); attr != nullptr; attr = attr->Next()) {
    const char* name = attr->Name();
    if (std::strcmp(name, kAttrBand) == 0) {
      row.band = attr->Value();
    } else if (std::strcmp(name, kAttrMinDownlink) == 0) {
      row.minDownlink = attr->Value();
    } else if (std::strcmp(name, kAttrMaxDownlink) == 0) {
      row.maxDownlink = attr->Value();
    }
  }
  return row;
}

// Replaces the table with the rows of the root's "bandInfoList"; an item
// lacking one of the three attributes adds no row. Without a list the table
// is left as it was. The rows are gathered aside and swapped in, so running
// out of memory (std::bad_alloc) leaves the table as it was too.
void UpdateBandInfo(const tinyxml2::XMLElement& root) {
  const tinyxml2::XMLElement* bandInfoList = root.FirstChildElement(kvril::xmlnames::kBandInfoList);
  if (bandInfoList == nullptr) {
    KVR_LOGE("%s, %s\n", "UpdateBandInfo", "No Band Info exist.");
    return;
  }
  const kvril::ElementList items(bandInfoList, kvril::xmlnames::kItem);
  // Room for every item at once: the table keeps no spare capacity, and a
  // decode holds no more than the old table and the new one beside the
  // document.
  std::vector<BandInfo> rows;
  rows.reserve(items.Count());
  for (const tinyxml2::XMLElement& item : items) {
    RowTexts row = FindRowTexts(item);
    if (row.band == nullptr || row.minDownlink == nullptr || row.maxDownlink == nullptr) continue;
    rows.push_back(
        {kvril::AtoiText(row.band), kvril::AtoiText(row.minDownlink), kvril::AtoiText(row.maxDownlink)});
  }
  g_bandInfoList.swap(rows);
}

}  // namespace

void KvrDecodeBandInfoXml() noexcept {
  kvril::CotaFile file = kvril::LocateCfgFile("KvrDecodeBandInfoXml", kvril::kCloudCfgType, kBandInfoPath);
  if (!file) return;
  KVR_LOGD("xmlFilePath is: %s", file.Path());
  try {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!kvril::LoadCloudXml("KvrDecodeBandInfoXml", file.Path(), doc)) {
      KVR_LOGE("%s, %s\n", "KvrDecodeBandInfoXml", "Load BandInfo File failed");
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (root == nullptr) {
      KVR_LOGE("%s, %s\n", "KvrDecodeBandInfoXml", "configBandInfo is NULL");
      return;
    }
    UpdateBandInfo(*root);
  } catch (const std::bad_alloc&) {
    kvril::LogOutOfMemory("KvrDecodeBandInfoXml", file.Path());
  }
}

// When bands cannot grow, it is left empty rather than holding some bands.
void KvrGetBandInfoByArfcn(uint32_t arfcn, std::vector<int>& bands) noexcept {
  bands.clear();
  bool whole = kvril::GuardAllocation("KvrGetBandInfoByArfcn", false, [&] {
    for (const BandInfo& row : g_bandInfoList) {
      if (static_cast<uint32_t>(row.minDownlink) <= arfcn && arfcn <= static_cast<uint32_t>(row.maxDownlink)) {
        bands.push_back(row.band);
      }
    }
    return true;
  });
  if (!whole) bands.clear();
}
