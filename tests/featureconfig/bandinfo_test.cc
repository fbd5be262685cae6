// The band table: built-in rows, lookups by downlink channel number, and the
// replacement of the table from the band file.
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrFeatureConfig.h"
#include "LogCapture.h"

namespace {

using Bands = std::vector<int>;
using Strings = std::vector<std::string>;

constexpr char kBandFile[] = "quarry/BandInfo.xml";

// Both stale entries must vanish even when no row matches, so an expected empty list also proves
// that the look-up clears its output.
Bands Lookup(uint32_t arfcn) {
  Bands bands = {-7, -7};  // stale contents must go
  KvrGetBandInfoByArfcn(arfcn, bands);
  return bands;
}

std::string BandList(const std::string& items) {
  return "<bandConfig><bandInfoList>" + items + "</bandInfoList></bandConfig>";
}

TEST(BandInfo, BuiltInRowsWithInclusiveBounds) {
  // Neighbouring channels pin the bounds: 38249 still gives band 38 and 38250 already 39, while
  // 653333 gives band 78 and 653334 belongs to no row.
  const std::vector<std::pair<uint32_t, Bands>> cases = {
      {300, {1}},    {0, {1}},       {1200, {3}},    {1949, {3}},  {600, {}},      {38249, {38}},    {38250, {39}},
      {40000, {41}}, {500000, {41}}, {653333, {78}}, {653334, {}}, {693334, {79}}, {4294967295u, {}}};
  for (const auto& [arfcn, expected] : cases) EXPECT_EQ(Lookup(arfcn), expected) << arfcn;
}

// Files that name no band list leave the table as it was; the log says why.
TEST(BandInfo, UnusableFilesKeepTheTable) {
  kvtest::ResetHost();
  const Strings kLoadFailed = {"KvrDecodeBandInfoXml, Load BandInfo File failed\n",
                               "KvrDecodeBandInfoXml, configBandInfo is NULL\n"};
  // A complete row for channels 0 to 9, buried under 1000 levels of lists; the depth alone must
  // get the file refused.
  std::string deep = "<item band=\"7\" minDownlink=\"0\" maxDownlink=\"9\"/>";
  for (int i = 0; i < 1000; ++i) deep = "<bandInfoList>" + deep + "</bandInfoList>";
  struct Case {
    const char* name;
    bool present;
    std::string content;
    Strings errors;
  } cases[] = {
      {"no file", false, "", {"KvrDecodeBandInfoXml: cota->found != 1"}},
      {"empty", true, "", kLoadFailed},
      {"truncated", true, "<bandConfig><bandInfoList><item band=\"7\" minDownlink=\"0\" max", kLoadFailed},
      {"binary", true, std::string("\x01\xff\xfe<\x00\x80>", 7), kLoadFailed},
      {"nested too deep", true, "<bandConfig>" + deep + "</bandConfig>", kLoadFailed},
      {"no list",
       true,
       "<bandConfig><bandinfolist><item band=\"7\" minDownlink=\"0\" maxDownlink=\"9\"/></bandinfolist>"
       "</bandConfig>",
       {"UpdateBandInfo, No Band Info exist.\n"}},
  };
  for (const Case& c : cases) {
    // Scoped to the pass, so the decode after the loop finds no cloud root.
    kvtest::CloudRoot root;
    if (c.present) root.WriteCloud(kBandFile, c.content);
    kvtest::LogCapture log;
    KvrDecodeBandInfoXml();
    Strings errors;
    // Lines of other priorities are left out, so the comparison covers the error lines alone,
    // complete and in order.
    for (const kvtest::LogLine& line : log.Lines()) {
      if (line.priority == ANDROID_LOG_ERROR) errors.push_back(line.text);
    }
    EXPECT_EQ(errors, c.errors) << c.name;
    // Both channels come from built-in rows; had the band 7 row for 0 to 9 been taken, it would
    // have replaced the table and both look-ups would be empty.
    EXPECT_EQ(Lookup(300), Bands{1}) << c.name;
    EXPECT_EQ(Lookup(693334), Bands{79}) << c.name;
  }
  kvtest::LogCapture log;
  KvrDecodeBandInfoXml();  // no cloud root at all
  EXPECT_EQ(log.Texts(), Strings{"KvrDecodeBandInfoXml: cota == nullptr"});
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrDecodeBandInfoXml: cota == nullptr"));
}

TEST(BandInfo, FileReplacesTheWholeTableInFileOrder) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  std::string path = root.WriteCloud(
      kBandFile,
      BandList("<note band=\"99\" minDownlink=\"0\" maxDownlink=\"100\"/>"  // before the first item: not a row
               "<item band=\"7\" minDownlink=\"2750\" maxDownlink=\"3449\"/>"
               "<item band=\"38\" minDownlink=\"2750\" maxDownlink=\"3449\"/>"
               "<item band=\"5\" minDownlink=\"2750\"/>"                          // lacks maxDownlink
               "<row band=\"66\" minDownlink=\" +3000x\" maxDownlink=\"3000\"/>"  // any name after the first item
               "<item band=\"9\" minDownlink=\"5000\" maxDownlink=\"4000\"/>"     // never matches
               "<item band=\"abc\" minDownlink=\"-1\" maxDownlink=\"-1\"/>"
               "<item band=\"\" minDownlink=\"\" maxDownlink=\"\"/>"));  // empty texts read as 0
  kvtest::LogCapture log;
  KvrDecodeBandInfoXml();
  EXPECT_EQ(log.Texts(), Strings{"xmlFilePath is: " + path});
  EXPECT_EQ(log.Lines()[0].priority, ANDROID_LOG_DEBUG);
  // Both rows cover 2750 to 3449 and the answer keeps file order; band 5, without an upper bound,
  // was dropped.
  EXPECT_EQ(Lookup(2750), (Bands{7, 38}));
  // The text " +3000x" reads as 3000, which makes a row of one channel that adds band 66 here.
  EXPECT_EQ(Lookup(3000), (Bands{7, 38, 66}));
  // Channel 50 lies within the note's 0 to 100, so a result would mean that the skipped element
  // was read.
  EXPECT_EQ(Lookup(50), Bands{});
  EXPECT_EQ(Lookup(0), Bands{0});
  EXPECT_EQ(Lookup(300), Bands{});  // built-in rows are gone
  EXPECT_EQ(Lookup(4500), Bands{});
  // The bounds of -1 compare unsigned as 4294967295, so that row matches just the top channel, and
  // "abc" reads as band 0.
  EXPECT_EQ(Lookup(4294967295u), Bands{0});
  EXPECT_EQ(Lookup(4294967294u), Bands{});
}

TEST(BandInfo, ListWithoutRowsEmptiesTheTable) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  // The second list has items, but the first lacks maxDownlink and the second lacks band, so
  // neither makes a row.
  for (const char* items : {"", "<item band=\"1\" minDownlink=\"0\"/><item minDownlink=\"0\" maxDownlink=\"9\"/>"}) {
    // Each pass first loads a known row, so the emptiness checked below must come from the second
    // decode.
    root.WriteCloud(kBandFile, BandList("<item band=\"3\" minDownlink=\"0\" maxDownlink=\"9\"/>"));
    KvrDecodeBandInfoXml();
    ASSERT_EQ(Lookup(5), Bands{3});
    root.WriteCloud(kBandFile, BandList(items));
    KvrDecodeBandInfoXml();
    for (uint32_t arfcn : {0u, 5u, 300u, 500000u}) EXPECT_EQ(Lookup(arfcn), Bands{}) << items;
  }
}

TEST(BandInfo, LoadedTableSurvivesAFileWithoutList) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  root.WriteCloud(kBandFile, BandList("<item band=\"3\" minDownlink=\"0\" maxDownlink=\"9\"/>"));
  KvrDecodeBandInfoXml();
  root.WriteCloud(kBandFile, "<bandConfig/>");
  KvrDecodeBandInfoXml();
  // The row loaded earlier stays and the built-in ones do not come back, as the empty 300 shows.
  EXPECT_EQ(Lookup(5), Bands{3});
  EXPECT_EQ(Lookup(300), Bands{});
}

// Numbers beyond the int range keep their low 32 bits, as atoi: a
// maxDownlink of "4294967295" is -1, the largest bound compared unsigned.
TEST(BandInfo, OutOfRangeNumbersKeepTheirLow32Bits) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  // 4294967303 is 2^32 + 7, so it reads as band 7; -2147483649 wraps to 2147483647. The text of
  // twenty nines is clamped to the largest 64-bit long, whose low 32 bits are all ones, so the
  // second row covers 4294967295 alone.
  root.WriteCloud(kBandFile,
                  BandList("<item band=\"4294967303\" minDownlink=\"3000000000\" maxDownlink=\"4294967295\"/>"
                           "<item band=\"-2147483649\" minDownlink=\"99999999999999999999\" maxDownlink=\"-1\"/>"));
  KvrDecodeBandInfoXml();
  EXPECT_EQ(Lookup(2999999999u), Bands{});
  EXPECT_EQ(Lookup(3000000000u), Bands{7});
  EXPECT_EQ(Lookup(4294967295u), (Bands{7, 2147483647}));
}

}  // namespace
