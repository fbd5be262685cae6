// Chipset parameters: per parameter, the value that
// "cellular_cloud/quarry/chipset_prop.xml" prescribes for this device's OS
// release ("prism"), model ("product") and vendor/country ("vendor"), and the
// lookups by name with the system-property fallback.
//
// The file nests the three levels as param > prism > product > vendor; each
// level holds alternatives whose "group" is "default" (a value) or a pattern
// that applies when the device value occurs in it. The value that stands
// last in document order among the applicable ones wins.
#include <securec.h>
#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "KvrChipsetParam.h"
#include "base/KvrCloudFile.h"
#include "formats/KvrCloudPaths.h"
#include "base/KvrCloudXml.h"
#include "formats/KvrCloudXmlNames.h"
#include "base/KvrLog.h"
#include "base/KvrProperty.h"
#include "base/RegularFile.h"

using tinyxml2::XMLElement;

namespace {

using kvril::kChipsetPropPath;
constexpr char kCotaNotTrueText[] = "cota->found != true";
using kvril::xmlnames::kAttrGroup;
using kvril::xmlnames::kGroupDefault;
// Keys of g_productInfoMap, and the element names of the matching levels.
constexpr const char* kKeyPrism = kvril::xmlnames::kLevelPrism;
constexpr const char* kKeyProduct = kvril::xmlnames::kLevelProduct;
constexpr const char* kKeyVendor = kvril::xmlnames::kLevelVendor;
constexpr size_t kParamTextSize = PROPERTY_VALUE_MAX;

// Made at load and never destroyed, so that a daemon thread still inside the
// library while another thread calls exit() finds them intact.
// Transparent, so that a look-up by the daemon's name makes no copy of it and
// so cannot run out of memory.
using TextMap = std::map<std::string, std::string, std::less<>>;
TextMap& g_cloudPropMap = *new TextMap();
TextMap& g_productInfoMap = *new TextMap{{kKeyPrism, ""}, {kKeyProduct, ""}, {kKeyVendor, ""}};

// One matching level of the file, with the texts of its errors.
struct MatchLevel {
  int index;                // of its device value in DeviceIdentity
  const char* elementName;  // also its key in g_productInfoMap
  const char* stepName;
  const char* noGroupText;
  const char* noTextText;
  const char* noNextText;
  const MatchLevel* next;  // null at the vendor level, whose matches are values
};

constexpr MatchLevel kVendorLevel = {2,
                                     kKeyVendor,
                                     "KvrCloudConfigXmlParseElementVendor",
                                     "QueryStringAttribute type failed",
                                     "get vendorValue failed",
                                     nullptr,
                                     nullptr};
constexpr MatchLevel kProductLevel = {1,
                                      kKeyProduct,
                                      "KvrCloudConfigXmlParseElementProduct",
                                      "QueryStringAttribute type failed",
                                      "get productValue failed",
                                      "No product exist.",
                                      &kVendorLevel};
constexpr MatchLevel kPrismLevel = {0,
                                    kKeyPrism,
                                    "KvrCloudConfigXmlParseElementPrism",
                                    "QueryStringAttribute type failed.",
                                    "get prismDefaultValue failed.",
                                    "No product exist.",
                                    &kProductLevel};

// The device values of the three levels, looked up once per decode.
struct DeviceIdentity {
  const char* values[3];
};

// Sets the three device values of g_productInfoMap from the properties, all
// three or, when memory runs out, none.
void KvrProcessProductInfo() {
  kvril::PropertyValue vendor = kvril::ReadProperty("msc.sys.vendor", "");
  kvril::PropertyValue country = kvril::ReadProperty("msc.sys.country", "");
  kvril::PropertyValue model = kvril::ReadProperty("ro.product.model", "");
  kvril::PropertyValue prism = kvril::ReadProperty("ro.build.version.prism", "");
  std::string prismValue = prism.text;
  std::string productValue = model.text;
  std::string vendorValue = std::string(vendor.text) + "_" + country.text;
  g_productInfoMap.find(kKeyPrism)->second.swap(prismValue);
  g_productInfoMap.find(kKeyProduct)->second.swap(productValue);
  g_productInfoMap.find(kKeyVendor)->second.swap(vendorValue);
  KVR_LOGD("KvrProcessProductInfo, product info, prism: %s, product: %s, vc: %s", g_productInfoMap[kKeyPrism].c_str(),
           g_productInfoMap[kKeyProduct].c_str(), g_productInfoMap[kKeyVendor].c_str());
}

// The element's text: its first child node when that one is text. tinyxml2's
// GetText looks past leading comments, which would turn an element that
// holds no value into one that does.
const char* ElementText(const XMLElement& element) {
  const tinyxml2::XMLNode* first = element.FirstChild();
  return first != nullptr && first->ToText() != nullptr ? first->Value() : nullptr;
}

// Walks the alternatives of `level` that start at `first`, leaving in *value
// the text of the last value element that applies. Returns false after
// logging the error that stops the parameter.
bool ParseLevel(const XMLElement* first, const MatchLevel& level, const DeviceIdentity& device, const char** value) {
  const char* deviceValue = device.values[level.index];
  for (const XMLElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
    const tinyxml2::XMLAttribute* group = element->FindAttribute(kAttrGroup);
    if (group == nullptr) {
      KVR_LOGE("%s, %s %s\n", level.stepName, level.noGroupText, "");
      return false;
    }
    bool isDefault = std::strcmp(group->Value(), kGroupDefault) == 0;
    if (!isDefault && std::strstr(group->Value(), deviceValue) == nullptr) continue;
    if (isDefault || level.next == nullptr) {
      const char* text = ElementText(*element);
      if (text == nullptr) {
        KVR_LOGE("%s, %s %s\n", level.stepName, level.noTextText, "");
        return false;
      }
      *value = text;
      continue;
    }
    const XMLElement* nextFirst = element->FirstChildElement(level.next->elementName);
    if (nextFirst == nullptr) {
      KVR_LOGE("%s, %s %s\n", level.stepName, level.noNextText, "");
      return false;
    }
    if (!ParseLevel(nextFirst, *level.next, device, value)) return false;
  }
  return true;
}

// Applies one parameter element to g_cloudPropMap: its selected value
// replaces the entry, and an error anywhere inside removes it.
void KvrCloudConfigXmlParse(const XMLElement& param, const DeviceIdentity& device) {
  const tinyxml2::XMLAttribute* name = param.FindAttribute(kAttrGroup);
  if (name == nullptr) {
    KVR_LOGE("%s, %s\n", "KvrCloudConfigXmlParse", "param name get fail.");
    return;
  }
  const XMLElement* prism = param.FirstChildElement(kKeyPrism);
  if (prism == nullptr) {
    KVR_LOGE("%s, %s\n", "KvrCloudConfigXmlParse", "No prism exist.");
    return;
  }
  // The map is written once per parameter, with the winner of the walk.
  const char* value = nullptr;
  if (!ParseLevel(prism, kPrismLevel, device, &value)) {
    KVR_LOGE("%s, param %s parse fail.", "KvrCloudConfigXmlParse", name->Value());
    g_cloudPropMap.erase(name->Value());
    return;
  }
  if (value != nullptr) g_cloudPropMap[name->Value()] = value;
}

// Walks the parameter list of the document, logging what is missing.
void ParseParamList(const tinyxml2::XMLDocument& doc) {
  const XMLElement* root = doc.FirstChildElement();
  if (root == nullptr) {
    KVR_LOGE("%s, %s\n", "KvrCloudPropXmlDecode", "config is NULL");
    return;
  }
  const XMLElement* paraList = root->FirstChildElement(kvril::xmlnames::kParaList);
  if (paraList == nullptr) {
    KVR_LOGE("%s, %s\n", "KvrCloudPropXmlDecode", "paraList is NULL");
    return;
  }
  kvril::ElementList params(paraList, kvril::xmlnames::kParam);
  if (params.empty()) {
    KVR_LOGE("%s, %s\n", "KvrCloudPropXmlDecode", "No para config exist");
    return;
  }
  const DeviceIdentity device = {{g_productInfoMap[kKeyPrism].c_str(), g_productInfoMap[kKeyProduct].c_str(),
                                  g_productInfoMap[kKeyVendor].c_str()}};
  for (const XMLElement& param : params) KvrCloudConfigXmlParse(param, device);
}

// The low 32 bits of a number, as the int they spell.
int32_t Low32Bits(long long number) {
  uint32_t bits = static_cast<uint32_t>(number);
  int32_t result = 0;
  std::memcpy(&result, &bits, sizeof(result));
  return result;
}

// The decode of KvrCloudPropXmlDecode; may throw std::bad_alloc.
int DecodeCloudProps() {
  KvrProcessProductInfo();
  g_cloudPropMap.clear();
  kvril::CotaFile file =
      kvril::LocateCfgFile("KvrCloudPropXmlDecode", kvril::kCloudCfgType, kChipsetPropPath, kCotaNotTrueText);
  if (!file) return 0;
  {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!kvril::LoadCloudXml("KvrCloudPropXmlDecode", file.Path(), doc)) {
      KVR_LOGE("%s, %s\n", "KvrCloudPropXmlDecode", "docXml.LoadFile failed");
    }
    ParseParamList(doc);
  }
  int count = static_cast<int>(g_cloudPropMap.size());
  KVR_LOGI("%s, configFilePath is %s, cloud config num is %d", "KvrCloudPropXmlDecode", file.Path(), count);
  return count;
}

}  // namespace

// Running out of memory anywhere in a decode ends it as a file that cannot
// be read does: the map is left empty and the result is 0.
int KvrCloudPropXmlDecode() noexcept {
  try {
    return DecodeCloudProps();
  } catch (const std::bad_alloc&) {
    g_cloudPropMap.clear();
    kvril::LogOutOfMemory("KvrCloudPropXmlDecode", kChipsetPropPath);
    return 0;
  }
}

void KvrGetParamConfig(const char* name, char* value, int len, const char* def) noexcept {
  if (name == nullptr || value == nullptr) {
    KVR_LOGE("%s, %s\n", "KvrGetParamConfig", "invalid input param name/value");
    return;
  }
  size_t size = len > 0 ? static_cast<size_t>(len) : 0;
  if (size == 0 || memset_s(value, size, 0, size) != EOK) {
    KVR_LOGE("%s, %s\n", "KvrGetParamConfig", "memset_s fail");
    return;
  }
  auto it = g_cloudPropMap.find(name);
  if (it != g_cloudPropMap.end() && !it->second.empty() && it->second.size() < size &&
      strncpy_s(value, size, it->second.c_str(), it->second.size()) == EOK) {
    return;
  }
  // The property is read whole, then cut to the caller's buffer: a buffer
  // shorter than a property value must not be overrun.
  kvril::PropertyValue prop = kvril::ReadProperty(name, def);
  (void)strncpy_s(value, size, prop.text, strnlen(prop.text, size - 1));
}

void KvrGetParamConfigInt(const char* name, int* value, int def) noexcept {
  if (name == nullptr || value == nullptr) {
    KVR_LOGE("%s, %s\n", "KvrGetParamConfigInt", "invalid input param name/value");
    return;
  }
  char text[kParamTextSize] = {};
  char defText[kParamTextSize] = {};
  (void)snprintf_s(defText, sizeof(defText), sizeof(defText) - 1, "%d", def);
  KvrGetParamConfig(name, text, sizeof(text), defText);
  if (text[0] == '\0') {
    KVR_LOGE("KvrGetParamConfigInt, failed to get %s, return default value %d", name, def);
    *value = def;
    return;
  }
  errno = 0;
  long long number = std::strtoll(text, nullptr, 0);
  if (errno == ERANGE) {
    KVR_LOGE("KvrGetParamConfigInt, failed to convert %s, read value %s", name, text);
    *value = def;
    return;
  }
  *value = Low32Bits(number);
}

void KvrGetParamConfigBool(const char* name, bool* value, bool def) noexcept {
  if (name == nullptr || value == nullptr) {
    KVR_LOGE("%s, %s\n", "KvrGetParamConfigBool", "invalid input param name/value");
    return;
  }
  char text[kParamTextSize] = {};
  char defText[kParamTextSize] = {};
  (void)snprintf_s(defText, sizeof(defText), sizeof(defText) - 1, "%d", def ? 1 : 0);
  KvrGetParamConfig(name, text, sizeof(text), defText);
  errno = 0;
  char* end = nullptr;
  long long number = std::strtoll(text, &end, 0);
  if (end == text) {
    *value = std::strncmp(text, "true", 4) == 0;
    return;
  }
  if (errno == ERANGE && number == LLONG_MAX) {
    KVR_LOGE("KvrGetParamConfigBool, failed to convert %s, read value %s", name, text);
    *value = def;
    return;
  }
  *value = number != 0;
}
