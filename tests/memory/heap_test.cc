// Decodes and look-ups leave nothing on the heap beyond the state they keep,
// and a decode needs little more heap than tinyxml2's document of its file.
#include <android/log.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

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

size_t ParsePeak(const std::string& path) {
  return MeasureRepeat([&] {
           tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
           ASSERT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
         })
      .peak;
}

std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// What a decode keeps beside the document: a few small buffers and one
// container node or string per item, all freed or kept in the tables.
constexpr size_t kDecodeSlack = 64 * 1024;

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
                    Repeat("<failcause code=\"8\"><plmnlist><item plmn=\"1\"/></plmnlist></failcause>", 500) +
                    "</smsRetry></r>";
  std::string path = cloud_.WriteCloud("brook/ril_feature_config.xml", xml);
  std::string band = cloud_.WriteCloud(
      "quarry/BandInfo.xml", "<b><bandInfoList>" + Repeat("<item band=\"3\" minDownlink=\"1\" maxDownlink=\"2\"/>", 2000) +
                                 "</bandInfoList></b>");
  Heap heap = MeasureRepeat([] { KvrDecodeConfigXml(); });
  EXPECT_EQ(heap.blocksLeft, 0);
  // The band file is decoded first, in a document of its own.
  EXPECT_LE(heap.peak, std::max(ParsePeak(path), ParsePeak(band)) + kDecodeSlack);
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
  EXPECT_LE(heap.peak, ParsePeak(path) + kDecodeSlack);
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
// takes less heap than a copy of the file, which tinyxml2 would make first.
TEST_F(HeapTest, TooManyAttributesAreRefusedWithoutParsing) {
  std::string attrs;
  for (int i = 0; i < 80000; ++i) attrs += " a" + std::to_string(i) + "=\"1\"";
  std::string xml = "<b><bandInfoList><item" + attrs + "/></bandInfoList></b>";
  cloud_.WriteCloud("quarry/BandInfo.xml", xml);
  Heap heap = MeasureRepeat([] { KvrDecodeBandInfoXml(); });
  EXPECT_EQ(heap.blocksLeft, 0);
  EXPECT_LT(heap.peak, kDecodeSlack);
  EXPECT_GT(xml.size(), 10 * kDecodeSlack);
}

}  // namespace
