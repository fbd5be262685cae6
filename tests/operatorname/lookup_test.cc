#include <android/log.h>
#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrOperatorName.h"
#include "LogCapture.h"
#include "OnsBuilder.h"

namespace {

using onstest::OnsBin;
using onstest::Record;

constexpr size_t kOutSize = 512;
const char* const kFound = "custom ons has been found in ons.bin";
const char* const kTrySystem = "fopen ons.bin failed! Try system path.";
const char* const kAllFailed = "fopen ons.bin failed in all paths!!";
const char* const kSizeExceeded = "file size exceed max size!!";

struct Names {
  std::string longOns;
  std::string shortOns;
  bool operator==(const Names& o) const { return longOns == o.longOns && shortOns == o.shortOns; }
};

std::ostream& operator<<(std::ostream& os, const Names& n) { return os << "{" << n.longOns << ", " << n.shortOns << "}"; }

const Names kNone{"", ""};

Names Lookup(const char* mccMnc) {
  char longOns[kOutSize];
  char shortOns[kOutSize];
  std::memset(longOns, 'x', sizeof(longOns));
  std::memset(shortOns, 'x', sizeof(shortOns));
  KvrLookupUECustomizedOns(mccMnc, longOns, shortOns);
  return {longOns, shortOns};
}

// The info lines that name the database file a lookup opened.
std::string FoundLine(const std::string& path) { return kvtest::Fmt("ons.bin file path is %s", path.c_str()); }
std::string GcfLine(const std::string& path) { return kvtest::Fmt("Success get gcf ONS bin: %s", path.c_str()); }

class OnsLookup : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::ResetHost(); }

  // A configuration directory holding ons/ons.bin, listed in slot 0.
  std::string UseDatabase(const std::string& content) {
    std::string path = dir_.Write("ons/ons.bin", content);
    kvtest::SetCfgDirs({dir_.path()});
    return path;
  }

  kvtest::TempDir dir_;
};

TEST_F(OnsLookup, NullArgumentLeavesTheBuffers) {
  kvtest::LogCapture log;
  char longOns[kOutSize] = "keep-long";
  char shortOns[kOutSize] = "keep-short";
  KvrLookupUECustomizedOns(nullptr, longOns, shortOns);
  KvrLookupUECustomizedOns("46000", nullptr, shortOns);
  KvrLookupUECustomizedOns("46000", longOns, nullptr);
  EXPECT_STREQ(longOns, "keep-long");
  EXPECT_STREQ(shortOns, "keep-short");
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, "Invalid input, retrun"), 3);
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST_F(OnsLookup, FiveAndSixDigitCodesFindTheSameRecord) {
  std::string path = UseDatabase(OnsBin({{1, 1, "Short", "Long"}}));
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("00101"), (Names{"Long", "Short"}));
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{FoundLine(path),
                                                   "lookup operator success, longOnsPtr is: Long",
                                                   "lookup operator success, Add to buffer..", kFound}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, FoundLine(path)));
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "lookup operator success, Add to buffer.."));
  EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, kFound));
  EXPECT_EQ(Lookup("001001"), (Names{"Long", "Short"}));
}

TEST_F(OnsLookup, OtherQueryLengthsFindNothingAndClearTheOutputs) {
  UseDatabase(OnsBin({{1, 1, "S", "L"}, {460, 1, "S2", "L2"}}));
  for (const char* query : {"0011", "0010010", "", "4600", "4600100"}) {
    char longOns[kOutSize];
    char shortOns[kOutSize];
    std::memset(longOns, 'x', sizeof(longOns));
    std::memset(shortOns, 'x', sizeof(shortOns));
    kvtest::LogCapture log;
    KvrLookupUECustomizedOns(query, longOns, shortOns);
    EXPECT_EQ(std::string(longOns, kOutSize), std::string(kOutSize, '\0')) << query;
    EXPECT_EQ(std::string(shortOns, kOutSize), std::string(kOutSize, '\0')) << query;
    EXPECT_FALSE(log.Has(ANDROID_LOG_INFO, kFound)) << query;
  }
}

TEST_F(OnsLookup, FirstRecordWithTheCodeWins) {
  UseDatabase(OnsBin({{460, 0, "s0", "l0"}, {460, 1, "first", "First"}, {460, 1, "second", "Second"}}));
  EXPECT_EQ(Lookup("46001"), (Names{"First", "first"}));
}

TEST_F(OnsLookup, RepeatedQueryIsAnsweredFromTheBuffer) {
  UseDatabase(OnsBin({{262, 2, "Kv", "Kv Net"}}));
  EXPECT_EQ(Lookup("26202"), (Names{"Kv Net", "Kv"}));
  // Neither the directory list nor any file is needed any more: a lookup that
  // reached them would log either an open or the fall-back message.
  std::filesystem::remove_all(dir_.path());
  unsetenv("KVRIL_CFG_DIRS");
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("26202"), (Names{"Kv Net", "Kv"}));
  EXPECT_EQ(Lookup("262002"), (Names{"Kv Net", "Kv"}));
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"lookup operator success, longOnsPtr is: Kv Net", kFound,
                                                   "lookup operator success, longOnsPtr is: Kv Net", kFound}));
  // A miss does go to the files.
  EXPECT_EQ(Lookup("26203"), kNone);
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, kTrySystem));
}

TEST_F(OnsLookup, EleventhFindOverwritesTheOldestSlot) {
  std::vector<Record> records;
  for (int i = 0; i < 11; ++i) records.push_back({100 + i, 1, "s" + std::to_string(i), "l" + std::to_string(i)});
  UseDatabase(OnsBin(records));
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(Lookup(std::to_string(100 + i).append("01").c_str()).longOns, "l" + std::to_string(i));
  }
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("10101").longOns, "l1");  // slot 1 still holds it
  EXPECT_FALSE(log.HasFragment("ons.bin file path is"));
  EXPECT_EQ(Lookup("10001").longOns, "l0");  // slot 0 was overwritten
  EXPECT_TRUE(log.HasFragment("ons.bin file path is"));
}

TEST_F(OnsLookup, AllZeroCodeMatchesAnUnfilledSlot) {
  UseDatabase(OnsBin({{0, 0, "zero", "Zero"}}));
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("00000"), kNone);
  EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, kFound));
  EXPECT_FALSE(log.HasFragment("ons.bin file path is"));
}

TEST_F(OnsLookup, FileSizeLimits) {
  const size_t kMax = 5 * 1024 * 1024;
  std::vector<Record> records(kMax / onstest::kRecordSize, Record{200, 1, "no", "no"});
  ASSERT_EQ(records.size(), 19859u);
  records.back() = {999, 99, "last", "Last"};
  std::string full = OnsBin(records);
  std::string tail(kMax - full.size(), '\x7f');
  ASSERT_EQ(tail.size(), 104u);

  struct Case {
    std::string content;
    bool sizeMessage;
    Names names;
  } cases[] = {
      {"", true, kNone},
      {full + tail + "x", true, kNone},
      {"x", false, kNone},                     // no whole record: silent
      {std::string(263, '9'), false, kNone},
      {full + tail, false, {"Last", "last"}},  // the last 104 bytes are ignored
  };
  for (const Case& c : cases) {
    UseDatabase(c.content);
    kvtest::LogCapture log;
    EXPECT_EQ(Lookup("99999"), c.names) << c.content.size();
    EXPECT_EQ(log.Has(ANDROID_LOG_ERROR, kSizeExceeded), c.sizeMessage) << c.content.size();
    if (c.names == kNone) {
      EXPECT_EQ(log.Lines().size(), c.sizeMessage ? 2u : 1u) << c.content.size();  // the open [, the size]
    }
  }
}

TEST_F(OnsLookup, UnterminatedNameIsNotCopied) {
  std::string name127(127, 'n');
  std::string name128(128, 'm');
  UseDatabase(OnsBin({{310, 410, name128, name127}, {234, 15, "\xC3\xA9\xFF", "\x80 net"}}));
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("310410"), (Names{name127, ""}));
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, "LookupOperatorByMccMnc, strncpy_s fail!\n"), 1);
  EXPECT_EQ(Lookup("23415"), (Names{"\x80 net", "\xC3\xA9\xFF"}));  // bytes copied as they are
}

TEST_F(OnsLookup, RecordWhoseCodeDoesNotFitIsLoggedUntilTheMatch) {
  UseDatabase(OnsBin({{12345678, 1, "a", "A"}, {1, 1, "b", "B"}, {INT32_MIN, 0, "c", "C"}}));
  const std::string kFail = "LookupOperatorByMccMnc, snprintf_s fail\n";
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("00101"), (Names{"B", "b"}));
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, kFail), 1);
  log.Clear();
  EXPECT_EQ(Lookup("99999"), kNone);
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, kFail), 2);
}

// A large database is searched once in file order: the answer, and a log
// line for each record before it whose code cannot be composed.
TEST_F(OnsLookup, LargeDatabaseAnswersAsOneSearch) {
  const std::string kFail = "LookupOperatorByMccMnc, snprintf_s fail\n";
  struct Case {
    size_t match;                // index of the record with the queried code; none when past the end
    std::vector<size_t> unfit;   // records whose code cannot be composed
    int failLines;
  } cases[] = {
      {6000, {10, 7000}, 1},    // damage before the match is logged
      {8999, {10, 5000}, 2},    // the match near the end
      {9999, {10, 8500}, 2},    // no match: every damaged record is logged
      {4500, {4700, 8900}, 0},  // damage only after the match is never looked at
      {4095, {}, 0},            // no damage
      {4096, {4095}, 1},        // damage right before the match
  };
  int mnc = 0;
  for (const Case& c : cases) {
    // A code of its own per case, so that no case is answered from the buffer.
    ++mnc;
    std::vector<Record> records;
    for (int i = 0; i < 9000; ++i) records.push_back({200 + i / 100, i % 100, "s", "l"});
    for (size_t i : c.unfit) records[i].mcc = 123456789;
    if (c.match < records.size()) records[c.match] = {1, mnc, "short", "long"};
    UseDatabase(OnsBin(records));
    kvtest::LogCapture log;
    bool found = c.match < records.size();
    EXPECT_EQ(Lookup(kvtest::Fmt("001%02d", mnc).c_str()), found ? (Names{"long", "short"}) : kNone) << c.match;
    EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, kFail), c.failLines) << c.match;
    EXPECT_EQ(log.Has(ANDROID_LOG_INFO, kFound), found) << c.match;
  }
}

TEST_F(OnsLookup, GcfVariantOnlyWhenThePropertyIsExactlyTrue) {
  const char* values[] = {"true", nullptr, "True", "false", "1", "true "};
  for (int i = 0; i < 6; ++i) {
    // A code of its own per case, so that no earlier find is in the buffer.
    int32_t mcc = 300 + i;
    std::string query = std::to_string(mcc) + "01";
    std::string gcf = dir_.Write("ons/ons-gcf.bin", OnsBin({{mcc, 1, "gcf", "GCF"}}));
    std::string plain = UseDatabase(OnsBin({{mcc, 1, "plain", "Plain"}}));
    kvhost_property_reset();
    if (values[i] != nullptr) kvtest::SetProp("ro.odm.enable.gcf_ons", values[i]);
    bool gcfOn = values[i] != nullptr && std::strcmp(values[i], "true") == 0;
    kvtest::LogCapture log;
    EXPECT_EQ(Lookup(query.c_str()), gcfOn ? (Names{"GCF", "gcf"}) : (Names{"Plain", "plain"})) << i;
    EXPECT_EQ(log.Has(ANDROID_LOG_INFO, GcfLine(gcf)), gcfOn) << i;
    EXPECT_EQ(log.Has(ANDROID_LOG_INFO, FoundLine(plain)), !gcfOn) << i;
  }
}

TEST_F(OnsLookup, MissingGcfVariantFallsBackToThePlainFile) {
  std::string plain = UseDatabase(OnsBin({{1, 1, "plain", "Plain"}}));
  kvtest::SetProp("ro.odm.enable.gcf_ons", "true");
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("00101"), (Names{"Plain", "plain"}));
  EXPECT_EQ(log.Texts().front(), FoundLine(plain));
}

// Slot 31 is tried first, but every directory with one suffix before any
// directory with the next suffix.
TEST_F(OnsLookup, SearchOrderOfDirectoriesAndSuffixes) {
  kvtest::TempDir low;
  kvtest::TempDir high;
  auto listBoth = [&] {
    std::vector<std::string> slots(32);
    slots[0] = low.path();
    slots[31] = high.path();
    kvtest::SetCfgDirs(slots);
  };
  struct Case {
    const char* lowFile;   // nullptr: none
    const char* highFile;  // nullptr: none
    const char* winner;
  } cases[] = {
      {"ons/ons.bin", "ons/ons.bin", "high"},
      {"ons/ons.bin", "carrier/network/ons/ons.bin", "low"},
      {"carrier/network/ons/ons.bin", "global/ons.bin", "low"},
      {"global/ons.bin", "global/ons.bin", "high"},
      {nullptr, "global/ons.bin", "high"},
  };
  int32_t mnc = 10;
  for (const Case& c : cases) {
    std::filesystem::remove_all(low.path());
    std::filesystem::remove_all(high.path());
    low.MakeDir("");
    high.MakeDir("");
    ++mnc;  // a code of its own per case
    if (c.lowFile != nullptr) low.Write(c.lowFile, OnsBin({{460, mnc, "low", "low"}}));
    if (c.highFile != nullptr) high.Write(c.highFile, OnsBin({{460, mnc, "high", "high"}}));
    listBoth();
    EXPECT_EQ(Lookup(("460" + std::to_string(mnc)).c_str()).longOns, c.winner) << c.lowFile << " " << c.highFile;
  }
}

TEST_F(OnsLookup, SystemFileIsTheFallback) {
  kvtest::DeviceRoot device;
  device.Write("system/ons.bin", OnsBin({{505, 1, "sys", "System"}, {505, 2, "sys", "System"}}));
  struct Case {
    bool listDirs;
    const char* query;  // a code of its own per case, so that it is not in the buffer
  } cases[] = {{false, "50501"}, {true, "505002"}};
  for (const Case& c : cases) {
    if (c.listDirs) {
      kvtest::SetCfgDirs({dir_.path()});  // listed, but holds no database
    } else {
      unsetenv("KVRIL_CFG_DIRS");
    }
    kvtest::LogCapture log;
    EXPECT_EQ(Lookup(c.query), (Names{"System", "sys"}));
    EXPECT_EQ(log.Texts().front(), kTrySystem);
    EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, kTrySystem));
    EXPECT_FALSE(log.HasFragment("ons.bin file path is"));
    EXPECT_FALSE(log.Has(ANDROID_LOG_ERROR, kAllFailed));
  }
}

TEST_F(OnsLookup, NoFileAnywhere) {
  kvtest::DeviceRoot device;  // without system/ons.bin
  kvtest::SetCfgDirs({dir_.path()});
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("46000"), kNone);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{kTrySystem, kAllFailed}));
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, kAllFailed), 1);
}

// A path is composed into 128 bytes: 127 characters fit, 128 do not, and a
// directory too long for one suffix is given up for that suffix.
TEST_F(OnsLookup, OverlongPathsAreNeverShortened) {
  const std::string base = dir_.path() + "/";
  ASSERT_LT(base.size(), 100u);
  const size_t kFitsPlain = 127 - std::strlen("/ons/ons.bin");
  std::string leaf(kFitsPlain - base.size(), 'd');
  std::string fits = base + leaf;
  std::string fitsFile = dir_.Write(leaf + "/ons/ons.bin", OnsBin({{1, 1, "fits", "Fits"}}));
  ASSERT_EQ(fitsFile.size(), 127u);

  kvtest::SetCfgDirs({fits});
  kvtest::SetProp("ro.odm.enable.gcf_ons", "true");
  {
    kvtest::LogCapture log;
    EXPECT_EQ(Lookup("00101"), (Names{"Fits", "fits"}));
    // "ons/ons-gcf.bin" is longer than "ons/ons.bin": only the GCF path fails.
    EXPECT_EQ(log.Texts().front(), "GetGcfOnsCfgFile, snprintf_s fail!!");
    EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "GetGcfOnsCfgFile, snprintf_s fail!!"));
    EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, FoundLine(fitsFile)));
  }

  kvhost_property_reset();
  kvtest::TempDir other;
  other.Write("ons/ons.bin", OnsBin({{1, 2, "other", "Other"}}));
  kvtest::SetCfgDirs({other.path(), fits + "e"});  // the long one, in slot 1, is tried first
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("00102"), kNone);
  const std::string kFail = "GetFileFpFromCfgDirList, snprintf_s fail!!";
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{kFail, kFail, kFail, kTrySystem, kAllFailed}));
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, kFail), 3);
}

// Whatever the file system reports for a directory opened as the database,
// the lookup ends with an error and empty outputs.
// What is not a regular file is passed over like a file that is missing.
TEST_F(OnsLookup, DirectoryInPlaceOfTheFileIsPassedOver) {
  kvtest::TempDir higher;
  std::string notAFile = higher.MakeDir("ons/ons.bin");
  std::string path = dir_.Write("ons/ons.bin", OnsBin({{460, 0, "CM", "China Mobile"}}));
  kvtest::SetCfgDirs({dir_.path(), higher.path()});
  kvtest::LogCapture log;
  EXPECT_EQ(Lookup("46000"), (Names{"China Mobile", "CM"}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, kvtest::Fmt("GetFileFpFromCfgDirList: %s is not a regular file", notAFile.c_str())));
  EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, FoundLine(path)));
}

}  // namespace
