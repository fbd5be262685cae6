// Decodes and look-ups leave nothing on the heap beyond the state they keep;
// a decode needs little more heap than its file, read once, and tinyxml2's
// document of it, and no file takes a decode beyond the bound the README
// states.
#include <android/log.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HeapCounter.h"
#include "HostEnv.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrFrame.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"
#include "OnsBuilder.h"

namespace {

using Heap = kvheap::RepeatUse;
using kvheap::MeasureRepeat;

// What a decode keeps beside the document: a few small buffers and one
// container node or string per item, all freed or kept in the tables.
constexpr size_t kDecodeSlack = 64 * 1024;

size_t ParsePeak(const std::string& path) {
  return MeasureRepeat([&] {
           tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
           ASSERT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
         })
      .peak;
}

// What a decode of the file may take: its bytes, read once (and copied by
// tinyxml2 as it parses them), tinyxml2's document of them, and slack.
size_t ReadAndParsePeak(const std::string& path) {
  return std::filesystem::file_size(path) + ParsePeak(path) + kDecodeSlack;
}

std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}


// Each case runs in a process of its own, so the host starts clean. Log
// lines are formatted as usual but dropped, since keeping them would take
// heap of its own.
class HeapTest : public ::testing::Test {
 protected:
  HeapTest() {
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
    __android_log_set_logger([](const struct __android_logger_data*, const char*) {});
  }
  kvtest::CloudRoot cloud_;
};

TEST_F(HeapTest, FeatureDecodeLeavesNothingAndNeedsLittleBeyondTheDocument) {
  std::string xml = "<r><config switch=\"1\"><plmnlist>" + Repeat("<item plmn=\"46000\"/>", 2000) +
                    "</plmnlist></config><smsRetry smsRetrySwitch=\"1\">" +
                    Repeat("<failcause code=\"######\"><plmnlist><item plmn=\"1\"/></plmnlist></failcause>", 500) +
                    "</smsRetry></r>";
  std::string path = cloud_.WriteCloud("brook/ril_feature_config.xml", xml);
  std::string band = cloud_.WriteCloud(
      "quarry/BandInfo.xml", "<b><bandInfoList>" + Repeat("<item band=\"3\" minDownlink=\"1\" maxDownlink=\"2\"/>", 2000) +
                                 "</bandInfoList></b>");
  Heap heap = MeasureRepeat([] { KvrDecodeConfigXml(); });
  EXPECT_EQ(heap.blocksLeft, 0);
  // The band file is decoded first, in a document of its own.
  EXPECT_LE(heap.peak, std::max(ReadAndParsePeak(path), ReadAndParsePeak(band)));
  EXPECT_EQ(KvrGetCallConfigPlmnArray().size(), 2000u);
}

// The band table is sized to its rows: 1,025 rows would take room for 2,048
// if it grew row by row.
TEST_F(HeapTest, BandTableKeepsNoSpareCapacity) {
  cloud_.WriteCloud("quarry/BandInfo.xml", "<b><bandInfoList>" +
                                               Repeat("<item band=\"3\" minDownlink=\"1\" maxDownlink=\"2\"/>", 1025) +
                                               "</bandInfoList></b>");
  size_t before = kvheap::LiveBytes();
  KvrDecodeBandInfoXml();
  size_t after = kvheap::LiveBytes();
  std::vector<int> bands;
  KvrGetBandInfoByArfcn(1, bands);
  EXPECT_EQ(bands.size(), 1025u);
  EXPECT_LE(after, before + 1025 * sizeof(BandInfo));
}

TEST_F(HeapTest, ChipsetDecodeLeavesNothingAndNeedsLittleBeyondTheDocument) {
  std::string path = cloud_.WriteCloud(
      "quarry/chipset_prop.xml", "<c><ParaList>" +
                                     Repeat("<param group=\"p\"><prism group=\"default\">1</prism>"
                                            "<prism group=\"x\"><product group=\"default\">2</product></prism></param>",
                                            2000) +
                                     "</ParaList></c>");
  Heap heap = MeasureRepeat([] { EXPECT_EQ(KvrCloudPropXmlDecode(), 1); });
  EXPECT_EQ(heap.blocksLeft, 0);
  EXPECT_LE(heap.peak, ReadAndParsePeak(path));
}

TEST_F(HeapTest, CommandFileReadLeavesNothingOnRepeat) {
  std::string bytes = {static_cast<char>(0xF2), 1, 13, 0};
  for (int i = 0; i < 500; ++i) {
    bytes += {4, 3, 0, 1, static_cast<char>(i & 0xFF), static_cast<char>(i >> 8), 3, 4, 0};
    bytes += "AT^X";
  }
  kvtest::TempDir dir;
  std::string path = dir.Write("phycomcfg.bin", bytes);
  Heap heap = MeasureRepeat([&] { EXPECT_EQ(GetFileData(path.c_str()), 0); });
  EXPECT_EQ(heap.blocksLeft, 0);
}

TEST_F(HeapTest, OperatorLookupFreesTheDatabase) {
  kvtest::TempDir cfg;
  std::string record = onstest::OnsBin({{1, 1, "S", "L"}});
  std::string db = Repeat(std::string(264, '\0'), 1000) + record;
  cfg.Write("ons/ons.bin", db);
  kvtest::SetCfgDirs({cfg.path()});
  char longName[512];
  char shortName[512];
  // Nothing in the file matches, so every call reads the whole file.
  Heap miss = MeasureRepeat([&] { KvrLookupUECustomizedOns("99999", longName, shortName); });
  EXPECT_EQ(miss.blocksLeft, 0);
  EXPECT_GE(miss.peak, db.size());
  Heap found = MeasureRepeat([&] { KvrLookupUECustomizedOns("00101", longName, shortName); });
  EXPECT_EQ(found.blocksLeft, 0);
  EXPECT_STREQ(longName, "L");
}

// Whole-file reads are bounded by their size limits, not by the file: a
// 300 MiB sparse file costs no more heap than a file at the limit.
TEST_F(HeapTest, WholeFileReadsStayWithinTheirLimits) {
  constexpr size_t kHuge = 300u * 1024 * 1024;
  struct Reader {
    const char* name;
    size_t limit;
    std::function<void(const std::string&)> read;
  } readers[] = {
      {"GetFileData", 1024 * 1024, [](const std::string& path) { (void)GetFileData(path.c_str()); }},
      {"KvGetCloudData", 5 * 1024 * 1024 - 1, [](const std::string& path) { std::free(KvGetCloudData(path.c_str())); }},
  };
  kvtest::TempDir dir;
  for (const Reader& r : readers) {
    for (size_t size : {r.limit, kHuge}) {
      std::string path = dir.Write("file", std::string(1, static_cast<char>(0xF2)));
      std::filesystem::resize_file(path, size);
      Heap heap = MeasureRepeat([&] { r.read(path); });
      EXPECT_EQ(heap.blocksLeft, 0) << r.name << " " << size;
      EXPECT_LE(heap.peak, r.limit + kDecodeSlack) << r.name << " " << size;
    }
  }
}

// An element with too many attributes is found without parsing: the decode
// takes the file's bytes, read once, and nothing of a document (which would
// take a copy of them and 80 bytes an attribute).
TEST_F(HeapTest, TooManyAttributesAreRefusedWithoutParsing) {
  std::string attrs;
  for (int i = 0; i < 80000; ++i) attrs += " a" + std::to_string(i) + "=\"1\"";
  std::string xml = "<b><bandInfoList><item" + attrs + "/></bandInfoList></b>";
  cloud_.WriteCloud("quarry/BandInfo.xml", xml);
  Heap heap = MeasureRepeat([] { KvrDecodeBandInfoXml(); });
  EXPECT_EQ(heap.blocksLeft, 0);
  EXPECT_LT(heap.peak, xml.size() + kDecodeSlack);
  EXPECT_GT(xml.size(), 10 * kDecodeSlack);
}

// The bound the README states: no decode takes more heap than this beyond
// what the library held before it, whatever its file.
constexpr size_t kDecodeBound = 48 * 1024 * 1024;
constexpr size_t kSizeLimit = 4 * 1024 * 1024;
constexpr size_t kNodeLimit = 256 * 1024;

// The highest heap above what was in use before the call, over a first call
// and two repeats: a repeat decodes with the tables of the one before in
// place, which a decode keeps until it can commit its own.
size_t PeakOfThree(const std::function<void()>& call) {
  size_t worst = 0;
  for (int i = 0; i < 3; ++i) {
    size_t before = kvheap::LiveBytes();
    kvheap::ResetPeak();
    call();
    worst = std::max(worst, kvheap::PeakBytes() - before);
  }
  return worst;
}

// The worst shapes of each file: the most expensive nodes tinyxml2 builds,
// and the items each decoder stores most of.
struct Shape {
  const char* name;
  const char* rel;
  void (*decode)();
  std::string head, unit, tail;
  size_t frameNodes;  // nodes of head and tail
  size_t unitNodes;
};

// head, units while the file holds at most `nodes` nodes and `size` bytes,
// one comment filling it up to `size` bytes, tail. A run of '#' in the unit
// becomes the unit's number, as many digits wide, so that names and codes
// differ from unit to unit.
std::string Fill(const Shape& shape, size_t nodes, size_t size) {
  const std::string open = "<!--";
  const std::string close = "-->";
  const size_t frame = shape.head.size() + open.size() + close.size() + shape.tail.size();
  const size_t digits = static_cast<size_t>(std::count(shape.unit.begin(), shape.unit.end(), '#'));
  const size_t at = shape.unit.find('#');
  std::string xml = shape.head;
  std::string unit = shape.unit;
  for (size_t n = shape.frameNodes + 1, i = 0; n + shape.unitNodes <= nodes && xml.size() + unit.size() + frame <= size;
       n += shape.unitNodes, ++i) {
    if (digits > 0) {
      std::string number = std::to_string(i);
      unit.replace(at, digits, std::string(digits - number.size(), '0') + number);
    }
    xml += unit;
  }
  if (xml.size() + frame < size) xml += open + std::string(size - xml.size() - frame, ' ') + close;
  return xml + shape.tail;
}

void DecodeChipset() { KvrCloudPropXmlDecode(); }

const Shape kShapes[] = {
    {"EmptyElements", "quarry/BandInfo.xml", KvrDecodeBandInfoXml, "<r>", "<a/>", "</r>", 1, 1},
    {"TextsBetweenElements", "quarry/BandInfo.xml", KvrDecodeBandInfoXml, "<r>", "x<a/>", "</r>", 1, 2},
    {"BandRows", "quarry/BandInfo.xml", KvrDecodeBandInfoXml, "<r><bandInfoList>",
     "<item band=\"1\" minDownlink=\"1\" maxDownlink=\"2\"/>", "</bandInfoList></r>", 2, 4},
    {"PlmnItems", "brook/ril_feature_config.xml", KvrDecodeConfigXml, "<r><config><plmnlist>",
     "<item plmn=\"46000\"/>", "</plmnlist></config></r>", 3, 2},
    {"LongPlmnItems", "brook/ril_feature_config.xml", KvrDecodeConfigXml, "<r><config><plmnlist>",
     "<item plmn=\"4600012345678901\"/>", "</plmnlist></config></r>", 3, 2},
    {"NormalisedPlmnItems", "brook/ril_feature_config.xml", KvrDecodeConfigXml,
     "<r><FacNotSuppAsNoNwFeature><plmnlist>", "<item plmn=\"460001\"/>", "</plmnlist></FacNotSuppAsNoNwFeature></r>",
     3, 2},
    {"SignalKeys", "brook/ril_feature_config.xml", KvrDecodeConfigXml, "<r><signalSmooth>",
     "<item k######=\"1\"/>", "</signalSmooth></r>", 2, 2},
    {"LongSignalKeys", "brook/ril_feature_config.xml", KvrDecodeConfigXml, "<r><signalSmooth>",
     "<item k###############=\"1\"/>", "</signalSmooth></r>", 2, 2},
    {"SmsRetryRules", "brook/ril_feature_config.xml", KvrDecodeConfigXml, "<r><smsRetry>",
     "<failcause code=\"######\"><plmnlist><item plmn=\"1\"/></plmnlist></failcause>", "</smsRetry></r>", 2, 5},
    {"ChipsetParameters", "quarry/chipset_prop.xml", DecodeChipset, "<c><ParaList>",
     "<param group=\"p######\"><prism group=\"default\">1</prism></param>", "</ParaList></c>", 2, 5},
    {"LongChipsetParameters", "quarry/chipset_prop.xml", DecodeChipset, "<c><ParaList>",
     "<param group=\"p###############\"><prism group=\"default\">0123456789abcdef</prism></param>",
     "</ParaList></c>", 2, 5},
};

// Names the case in test lists by its shape alone.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class DecodeBound : public HeapTest, public ::testing::WithParamInterface<Shape> {};

// A file of the shape at its limits (as many nodes and bytes as are
// accepted) decodes within the bound; so do files of as many units as 4 and
// 16 MiB hold, which are refused (for their nodes, for their size) unless
// the units are too long to reach the node limit in 4 MiB.
TEST_P(DecodeBound, AtAndBeyondTheLimits) {
  const Shape& shape = GetParam();
  for (size_t filled : {size_t{0}, kSizeLimit, 4 * kSizeLimit}) {
    std::string xml = filled == 0 ? Fill(shape, kNodeLimit, kSizeLimit) : Fill(shape, SIZE_MAX, filled);
    cloud_.WriteCloud(shape.rel, xml);
    size_t peak = PeakOfThree(shape.decode);
    EXPECT_LE(peak, kDecodeBound) << xml.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DecodeBound, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

}  // namespace
