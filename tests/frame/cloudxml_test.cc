// Limits of the cloud XML files, checked before a file is parsed: its size,
// the nodes of its document and the number of attributes of each element.
#include <android/log.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "LogCapture.h"

namespace {

using Bands = std::vector<int>;

constexpr size_t kSizeLimit = 4 * 1024 * 1024;
constexpr size_t kNodeLimit = 256 * 1024;
constexpr size_t kAttributeLimit = 64;

Bands Lookup(uint32_t arfcn) {
  Bands bands;
  KvrGetBandInfoByArfcn(arfcn, bands);
  return bands;
}

// " a0=<q>value<q> a1=..." with count attributes.
std::string Attrs(size_t count, const std::string& value = "1", const std::string& eq = "=", char quote = '"') {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += " a" + std::to_string(i) + eq + quote + value + quote;
  return out;
}

// A band file whose one row (band 7 over 0-9) carries `extra` attributes
// beside its three.
std::string BandFile(const std::string& extra, const std::string& before = "") {
  return before + "<bandConfig><bandInfoList><item band=\"7\" minDownlink=\"0\" maxDownlink=\"9\"" + extra +
         "/></bandInfoList></bandConfig>";
}

TEST(CloudXmlLimits, AttributesAreCountedPerElementFromTheMarkup) {
  const size_t fill = kAttributeLimit - 3;  // the row's own three make 64
  struct Case {
    const char* name;
    std::string content;
    bool parsed;
  } cases[] = {
      {"64 attributes", BandFile(Attrs(fill)), true},
      {"65 attributes", BandFile(Attrs(fill + 1)), false},
      {"65 with spaces around '='", BandFile(Attrs(fill + 1, "1", " = ")), false},
      {"64 whose values hold '=', '>' and the other quote", BandFile(Attrs(fill, "a=b>'c'=")), true},
      {"64 in single quotes holding '\"='", BandFile(Attrs(fill, "\"=\"", "=", '\'')), true},
      {"'=' in a declaration, comment, CDATA and other markup",
       BandFile(Attrs(fill),
                "<?xml version=\"1.0\" a=" + std::string(100, '=') + "?><!DOCTYPE d [" + std::string(100, '=') +
                    "]><!-- " + std::string(100, '=') + " -- > --><x><![CDATA[<y " + Attrs(100) + ">]]></x>"),
       true},
      {"65 on another element", "<bandConfig" + Attrs(kAttributeLimit + 1) + ">" + BandFile("") + "</bandConfig>",
       false},
      {"64 on each of two elements", "<r" + Attrs(kAttributeLimit) + "><q" + Attrs(kAttributeLimit) + "/></r>", true},
      {"65 on an end tag, which tinyxml2 reads too",
       "<bandConfig><bandInfoList><item band=\"7\" minDownlink=\"0\" maxDownlink=\"9\"></item" +
           Attrs(kAttributeLimit + 1) + "></bandInfoList></bandConfig>",
       false},
      {"a quoted '>' on an end tag hides no element from the count",
       "<r><a></a q=\"><!--\"><b" + Attrs(kAttributeLimit + 1) + "/><!-- --></r>", false},
  };
  for (const Case& c : cases) {
    kvtest::ResetHost();
    kvtest::CloudRoot cloud;
    std::string path = cloud.WriteCloud("quarry/BandInfo.xml", c.content);
    kvtest::LogCapture log;
    KvrDecodeBandInfoXml();
    std::string refusal =
        kvtest::Fmt("KvrDecodeBandInfoXml: %s has an element with more than 64 attributes", path.c_str());
    EXPECT_EQ(log.Has(ANDROID_LOG_ERROR, refusal), !c.parsed) << c.name;
    EXPECT_EQ(log.Has(ANDROID_LOG_ERROR, "KvrDecodeBandInfoXml, Load BandInfo File failed\n"), !c.parsed) << c.name;
  }
}

TEST(CloudXmlLimits, SizeLimitIsFourMebibytes) {
  const std::string head = "<bandConfig><bandInfoList><item band=\"7\" minDownlink=\"0\" maxDownlink=\"9\"/>";
  const std::string tail = "</bandInfoList></bandConfig>";
  for (size_t size : {kSizeLimit + 1, kSizeLimit}) {  // refused first: the table keeps a load
    kvtest::ResetHost();
    kvtest::CloudRoot cloud;
    std::string path =
        cloud.WriteCloud("quarry/BandInfo.xml", head + std::string(size - head.size() - tail.size(), ' ') + tail);
    kvtest::LogCapture log;
    KvrDecodeBandInfoXml();
    bool parsed = size <= kSizeLimit;
    EXPECT_EQ(Lookup(5), parsed ? Bands{7} : Bands{1}) << size;
    std::string refusal = kvtest::Fmt("KvrDecodeBandInfoXml: %s is %zu bytes, above the limit of %zu", path.c_str(),
                                      size, kSizeLimit);
    EXPECT_EQ(log.Has(ANDROID_LOG_ERROR, refusal), !parsed) << size;
  }
}

// Every node that tinyxml2 builds is counted, and only those: a file of
// exactly the limit is parsed, one node more is refused. Each file holds a
// band row of its own (six nodes with its two parents) and units of one
// shape, topped up with "<a/>" to the count.
TEST(CloudXmlLimits, NodesAreCountedAsTinyxml2BuildsThem) {
  struct Case {
    const char* unit;
    size_t nodes;
  } cases[] = {
      {"<a/>", 1},
      {"<a></a>", 1},  // an end tag leaves no node
      {"<a>\n< /a>", 1},  // also with white space before its '/' (found by fuzzing)
      {"x<a/>", 2},
      {" \n\t<a/>", 1},  // white space between markup is no text node
      {"&amp; <a/>", 2},
      {"<a b=\"1\" c='2'/>", 3},
      {"<a b=\"=\"/>", 2},
      {"<!---->", 1},
      {"<![CDATA[<a>]]>", 1},
      {"<!x>", 1},
  };
  constexpr size_t kRowNodes = 6;
  int band = 10;
  for (const Case& c : cases) {
    ++band;
    for (size_t nodes : {kNodeLimit + 1, kNodeLimit}) {  // refused first: the table keeps the last load
      std::string xml = "<r><bandInfoList><item band=\"" + std::to_string(band) +
                        "\" minDownlink=\"0\" maxDownlink=\"9\"/></bandInfoList>";
      size_t units = (nodes - kRowNodes) / c.nodes;
      for (size_t i = 0; i < units; ++i) xml += c.unit;
      for (size_t i = kRowNodes + units * c.nodes; i < nodes; ++i) xml += "<a/>";
      xml += "</r>";
      kvtest::CloudRoot cloud;
      std::string path = cloud.WriteCloud("quarry/BandInfo.xml", xml);
      kvtest::LogCapture log;
      KvrDecodeBandInfoXml();
      bool parsed = nodes <= kNodeLimit;
      EXPECT_EQ(Lookup(5), parsed ? Bands{band} : Bands{band - 1 > 10 ? band - 1 : 1}) << c.unit << " " << nodes;
      EXPECT_EQ(log.Has(ANDROID_LOG_ERROR, kvtest::Fmt("KvrDecodeBandInfoXml: %s has more than %zu nodes", path.c_str(),
                                                       kNodeLimit)),
                !parsed)
          << c.unit << " " << nodes;
    }
  }
}

// tinyxml2 reads nothing after an end tag outside every element, nor after a
// NUL byte, so nothing there counts: a table followed by such a tag and more nodes than the limit
// loads as tinyxml2 builds it (the pass had refused it, counting what
// tinyxml2 never builds). The tag's own attributes are still read, and
// limited.
TEST(CloudXmlLimits, NothingTinyxml2LeavesUnreadIsCounted) {
  std::string rest;
  for (size_t i = 0; i <= kNodeLimit; ++i) rest += "<a/>";
  const std::string table =
      "<r><bandInfoList><item band=\"7\" minDownlink=\"0\" maxDownlink=\"9\"/></bandInfoList></r>";
  struct Case {
    std::string stray;
    bool parsed;
  } const cases[] = {// refused first: the table keeps the last load
                     {"</x" + Attrs(kAttributeLimit + 1) + ">", false},
                     {"</r>", true},
                     {"</x" + Attrs(kAttributeLimit) + ">", true},
                     // tinyxml2 reads the bytes as a terminated text
                     {std::string(1, '\0'), true}};
  for (const Case& c : cases) {
    kvtest::ResetHost();
    kvtest::CloudRoot cloud;
    cloud.WriteCloud("quarry/BandInfo.xml", table + c.stray + rest);
    kvtest::LogCapture log;
    KvrDecodeBandInfoXml();
    EXPECT_EQ(Lookup(5), c.parsed ? Bands{7} : Bands{1}) << c.stray.substr(0, 8);
    EXPECT_EQ(log.HasFragment("has an element with more than"), !c.parsed) << c.stray.substr(0, 8);
    EXPECT_FALSE(log.HasFragment("nodes")) << c.stray.substr(0, 8);
  }
}

// A refused file is one that cannot be loaded: each decoder goes on as it
// does for a file tinyxml2 cannot parse, and its values stay. Each file
// would change them if it were parsed.
TEST(CloudXmlLimits, EachDecoderTakesItsLoadFailurePath) {
  const std::string many = Attrs(kAttributeLimit);
  struct Decoder {
    const char* caller;
    const char* rel;
    std::string content;
    std::function<void(const kvtest::LogCapture&)> decodeAndCheck;
  } decoders[] = {
      {"KvrDecodeConfigXml", "brook/ril_feature_config.xml", "<r><config switch=\"9\"" + many + "/></r>",
       [](const kvtest::LogCapture& log) {
         KvrDecodeConfigXml();
         int value = 0;
         KvrGetCallSelfcureConfigInt("switch", &value);
         EXPECT_EQ(value, 1);
         EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrDecodeConfigXml, docXml.LoadFile failed\n"));
         EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrDecodeConfigXml, configInfo is NULL\n"));
       }},
      {"KvrDecodeBandInfoXml", "quarry/BandInfo.xml", BandFile(many),
       [](const kvtest::LogCapture& log) {
         KvrDecodeBandInfoXml();
         EXPECT_EQ(Lookup(5), Bands{1});
         EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrDecodeBandInfoXml, configBandInfo is NULL\n"));
       }},
      {"KvrCloudPropXmlDecode", "quarry/chipset_prop.xml",
       "<c><ParaList><param group=\"p\"" + many + "><prism group=\"default\">1</prism></param></ParaList></c>",
       [](const kvtest::LogCapture& log) {
         EXPECT_EQ(KvrCloudPropXmlDecode(), 0);
         EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrCloudPropXmlDecode, docXml.LoadFile failed\n"));
         EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrCloudPropXmlDecode, config is NULL\n"));
       }},
  };
  for (const Decoder& d : decoders) {
    kvtest::ResetHost();
    kvtest::CloudRoot cloud;
    std::string path = cloud.WriteCloud(d.rel, d.content);
    kvtest::LogCapture log;
    d.decodeAndCheck(log);
    EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR,
                        kvtest::Fmt("%s: %s has an element with more than 64 attributes", d.caller, path.c_str())))
        << d.caller;
  }
}

// The refusal is fast: the attributes are counted before tinyxml2, whose
// duplicate check is quadratic in them, sees the file. Parsing this element
// of 80,000 attributes takes tens of seconds; the bound only has to tell the
// two apart, also under the sanitizers and an emulator.
TEST(CloudXmlLimits, ManyAttributesAreRefusedAtOnce) {
  kvtest::ResetHost();
  kvtest::CloudRoot cloud;
  cloud.WriteCloud("quarry/BandInfo.xml", BandFile(Attrs(80000)));
  kvtest::LogCapture log;
  auto start = std::chrono::steady_clock::now();
  KvrDecodeBandInfoXml();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_EQ(Lookup(5), Bands{1});
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrDecodeBandInfoXml, configBandInfo is NULL\n"));
}

}  // namespace
